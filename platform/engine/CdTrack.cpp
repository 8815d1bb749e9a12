#include "platform/engine/CdTrack.h"

#include "platform/core/PlatformError.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

quint32 LittleEndian(const QByteArray& bytes, int at, int count)
{
    quint32 value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | quint8(bytes[at + i]);
    return value;
}

} // namespace

int CdTrack::TrackNumberIn(const QByteArray& bytes)
{
    // RIFF, the size of what follows (36), "CDDA", a "fmt " chunk of 24 bytes whose first two
    // bytes are the format's version (1) and the next two the track's number (1 to 99).
    const bool isTrackFile = bytes.size() == kFileSize && bytes.startsWith("RIFF") && bytes.mid(8, 8) == "CDDAfmt "
        && LittleEndian(bytes, 4, 4) == kFileSize - 8;
    const quint32 track = isTrackFile ? LittleEndian(bytes, 22, 2) : 0;
    if (track < 1 || track > 99)
        throw PlatformError(QStringLiteral("это не файл дорожки CD"));
    return int(track);
}

void CdTrack::CheckAudioDisc(const char* drive)
{
    // O_NONBLOCK opens a drive that has no disc, where a plain open would wait for one.
    const int fd = open(drive, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    bool audio = false;
    if (fd >= 0) {
        const int disc = ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT) == CDS_DISC_OK ? ioctl(fd, CDROM_DISC_STATUS, 0) : -1;
        audio = disc == CDS_AUDIO || disc == CDS_MIXED;
        close(fd);
    }
    if (!audio)
        throw PlatformError(QStringLiteral("в дисководе нет аудио CD"));
}
