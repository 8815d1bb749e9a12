/*
 * Follows links to the file they lead to; a failed stat or anything but a regular file gives
 * nothing.
 */
#include "platform/files/FileSize.h"

#include "platform/core/NativePath.h"

#include <sys/stat.h>

std::optional<qint64> FileSizeOf(const QString& path)
{
    struct stat status {};
    if (stat(PathToNative(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return qint64(status.st_size);
}
