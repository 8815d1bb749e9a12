#include "platform/engine/EngineSource.h"

#include "platform/core/NativePath.h"
#include "platform/core/PlatformError.h"
#include "platform/engine/CdTrack.h"
#include "platform/engine/MidiFile.h"
#include "platform/engine/MidiStream.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The reason for a failed look at the file, from its errno.
QString ReasonFor(int error)
{
    if (error == EACCES)
        return QStringLiteral("нет прав на его чтение");
    return error == ENOENT || error == ENOTDIR ? QStringLiteral("файл не существует")
                                               : QString::fromLocal8Bit(std::strerror(error));
}

// Why a file of this kind and size is not handed to the engine; empty when it is.
QString ReasonNotToPlay(const struct stat& status)
{
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("это каталог, а не файл");
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("это не обычный файл, а канал, сокет или устройство");
    if (status.st_size == 0)
        return QStringLiteral("файл пустой");
    return {};
}

// A file's display name as a value of the engine's option list: "%<bytes>%" before it, so that
// commas and any other bytes in it are taken as they are.
QByteArray OptionValue(const QByteArray& value)
{
    return '%' + QByteArray::number(value.size()) + '%' + value;
}

} // namespace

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

EngineSource EngineSourceFor(const QString& path)
{
    const QByteArray nativePath = PathToNative(path);
    if (path.isEmpty())
        throw PlatformError(QStringLiteral("не задано имя файла"));
    if (!path.startsWith(u'/'))
        throw PlatformError(QStringLiteral("текущий каталог не найден"));
    if (nativePath.contains('\0'))
        throw PlatformError(ReasonFor(ENOENT));
    // Read permission is asked for the real user, as a check of the open would ask for root.
    if (access(nativePath.constData(), R_OK) != 0)
        throw PlatformError(ReasonFor(errno));
    // What counts is what the one descriptor holds, whatever the path names by now. O_NONBLOCK
    // returns at once where a pipe or a device would wait.
    EngineSource source;
    source.m_file.Reset(open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (source.m_file.Get() < 0)
        throw PlatformError(ReasonFor(errno));
    struct stat status {};
    if (fstat(source.m_file.Get(), &status) != 0)
        throw PlatformError(ReasonFor(errno));
    if (const QString reason = ReasonNotToPlay(status); !reason.isEmpty())
        throw PlatformError(reason);
    QByteArray head(CdTrack::kFileSize + 1, '\0');
    const ssize_t headSize = pread(source.m_file.Get(), head.data(), head.size(), 0);
    head.resize(std::max<ssize_t>(headSize, 0));

    // Without its name the engine would name the file by its URL (a descriptor's number), to the
    // sound server and in its video window's title.
    const QByteArray title = "force-media-title=" + OptionValue(nativePath.mid(nativePath.lastIndexOf('/') + 1));
    if (LooksLikeMidi(head)) {
        source.Url = MidiStream::UrlFor(source.m_file.Get());
        source.FileOptions = title;
        source.Midi = true;
        return source;
    }
    // A CD track plays as the only track the engine sees, from the drive or image chosen; the file
    // itself is not handed on.
    if (path.endsWith(QLatin1String(".cda"), Qt::CaseInsensitive) || head.mid(8, 4) == "CDDA") {
        source.m_file.Close();
        const int track = CdTrack::TrackNumberIn(head);
        const QString drive = CdTrack::Drive();
        CdTrack::CheckAudioTrack(drive, track);
        const QByteArray span = QByteArray::number(track);
        source.Url = "cdda://";
        source.FileOptions = title + ",cdrom-device=" + OptionValue(PathToNative(drive)) + ",cdda-span-a=" + span
            + ",cdda-span-b=" + span;
        return source;
    }
    source.Url = "fdclose://" + QByteArray::number(source.m_file.Get());
    source.FileOptions = title;
    return source;
}
