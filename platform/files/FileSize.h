#pragma once

#include <QString>

#include <optional>

// The size in bytes of the file at path, or nothing when there is no such file.
std::optional<qint64> FileSizeOf(const QString& path);
