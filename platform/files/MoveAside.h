#pragma once

#include <QString>

// Renames a file (or a folder) that is in the way to "<path>.<label>-<date>-<time>", adding
// "-2", "-3" … when that name is taken, so that nothing the user had is overwritten. Returns the
// new path. Throws FileError("Не удаётся отложить <path> в сторону: <reason>") and then changes nothing.
QString MoveAside(const QString& path, const QString& label);
