#include "platform/engine/EngineSource.h"

#include "platform/core/NativePath.h"
#include "platform/engine/CdTrack.h"
#include "platform/engine/MidiFile.h"
#include "platform/engine/MidiStream.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

QString AbsoluteEnginePath(const QString& path)
{
    if (path.isEmpty() || path.startsWith(u'/'))
        return path;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (error)
        return path;
    return PathFromNative(QByteArray::fromStdString(folder.native())) + u'/' + path;
}

QString ReasonNotToOpen(const QString& path)
{
    const QByteArray nativePath = PathToNative(path);
    if (path.isEmpty())
        return QStringLiteral("не задано имя файла");
    if (!path.startsWith(u'/'))
        return QStringLiteral("текущий каталог не найден");
    struct stat status {};
    if (nativePath.contains('\0') || stat(nativePath.constData(), &status) != 0) {
        const int error = nativePath.contains('\0') ? ENOENT : errno;
        return error == ENOENT || error == ENOTDIR ? QStringLiteral("файл не существует")
                                                   : QString::fromLocal8Bit(std::strerror(error));
    }
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("это каталог, а не файл");
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("это не обычный файл, а канал, сокет или устройство");
    // The file may have gone since stat() looked at it: the reason is the one this check met.
    if (access(nativePath.constData(), R_OK) != 0) {
        const int error = errno;
        if (error == EACCES)
            return QStringLiteral("нет прав на его чтение");
        return error == ENOENT || error == ENOTDIR ? QStringLiteral("файл не существует")
                                                   : QString::fromLocal8Bit(std::strerror(error));
    }
    if (status.st_size == 0)
        return QStringLiteral("файл пустой");
    return {};
}

EngineSource EngineSourceFor(const QString& absolutePath)
{
    const QByteArray nativePath = PathToNative(absolutePath);
    // Read by the path's own bytes: a name that is not UTF-8 is found all the same.
    QByteArray head(CdTrack::kFileSize + 1, '\0');
    std::ifstream file(nativePath.constData(), std::ios::binary);
    file.read(head.data(), head.size());
    head.resize(file.gcount());
    if (LooksLikeMidi(head))
        return {MidiStream::UrlFor(nativePath), {}, true};
    // A CD track plays as the only track the engine sees.
    if (absolutePath.endsWith(QLatin1String(".cda"), Qt::CaseInsensitive) || head.mid(8, 4) == "CDDA") {
        const QByteArray track = QByteArray::number(CdTrack::TrackNumberIn(head));
        CdTrack::CheckAudioDisc();
        return {"cdda://", "cdrom-device=" + QByteArray(CdTrack::kDrive) + ",cdda-span-a=" + track + ",cdda-span-b=" + track, false};
    }
    return {nativePath, {}, false};
}
