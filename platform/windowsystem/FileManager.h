#pragma once

#include <QString>

// Shows a folder in the desktop's file manager. False when the desktop has none to show it in.
bool ShowFolderInFileManager(const QString& folder);
