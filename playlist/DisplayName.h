#pragma once

#include <QString>

// The name a playlist entry shows: the text after the last "/" of its path, the whole text when
// it has none. Nothing else is removed; the extension stays.
QString DisplayName(const QString& path);
