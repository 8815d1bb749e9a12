#pragma once

#include <QString>

// The folder the program was started in, with its bytes kept (see NativePath.h); empty when it
// cannot be told (it was removed, for instance).
QString WorkingDirectory();
