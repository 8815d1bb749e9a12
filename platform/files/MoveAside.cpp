/*
 * Builds the new name by adding to the end of the path, so the entry stays in its folder, and
 * tries numbered names until a free one turns up.
 */
#include "platform/files/MoveAside.h"

#include "platform/core/NativePath.h"
#include "platform/files/SafeFile.h"

#include <QDateTime>

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>

namespace {

// lstat looks at the link itself, so even a dangling link counts as a taken name.
bool NameIsTaken(const QString& path)
{
    struct stat status;
    return lstat(PathToNative(path).constData(), &status) == 0;
}

} // namespace

QString MoveAside(const QString& path, const QString& label)
{
    const QString stem = QStringLiteral("%1.%2-%3").arg(
        path, label, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString target = stem;
    for (int number = 2; NameIsTaken(target); ++number)
        target = stem + QStringLiteral("-%1").arg(number);
    if (std::rename(PathToNative(path).constData(), PathToNative(target).constData()) != 0) {
        // Saved at once, because building the message could change errno.
        const int errorNumber = errno;
        throw FileError(QStringLiteral("Не удаётся отложить %1 в сторону").arg(path), errorNumber);
    }
    return target;
}
