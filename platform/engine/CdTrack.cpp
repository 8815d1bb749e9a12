#include "platform/engine/CdTrack.h"

#include "platform/core/Descriptor.h"
#include "platform/core/NativePath.h"
#include "platform/core/PlatformError.h"

#include <QList>

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A cue sheet is text of a few lines a track: anything longer is not one.
constexpr int kLongestCueSheet = 64 * 1024;

QString g_chosenDrive;

quint32 LittleEndian(const QByteArray& bytes, int at, int count)
{
    quint32 value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | quint8(bytes[at + i]);
    return value;
}

// The file at the path, opened without waiting (a drive without a disc, a pipe), or -1.
Descriptor OpenedWithoutWaiting(const QByteArray& path)
{
    return Descriptor(open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
}

// The tracks of sound on the disc in a CD drive; none when it has no disc or is not a CD drive.
QList<int> AudioTracksOfDisc(int drive)
{
    QList<int> tracks;
    cdrom_tochdr contents {};
    if (ioctl(drive, CDROM_DRIVE_STATUS, CDSL_CURRENT) != CDS_DISC_OK || ioctl(drive, CDROMREADTOCHDR, &contents) != 0)
        return tracks;
    for (int track = contents.cdth_trk0; track <= contents.cdth_trk1; ++track) {
        cdrom_tocentry entry {};
        entry.cdte_track = quint8(track);
        entry.cdte_format = CDROM_LBA;
        if (ioctl(drive, CDROMREADTOCENTRY, &entry) == 0 && (entry.cdte_ctrl & CDROM_DATA_TRACK) == 0)
            tracks.append(track);
    }
    return tracks;
}

// Whether a file an image's cue sheet names is there to be read: a regular file with something in it.
bool IsReadableFile(const QByteArray& path)
{
    const Descriptor file = OpenedWithoutWaiting(path);
    struct stat status {};
    return file.Get() >= 0 && fstat(file.Get(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0;
}

// The tracks of sound of a CD image, from its cue sheet: its "TRACK nn AUDIO" lines. None when
// it is no cue sheet or a file it names (each "FILE", taken beside the sheet unless absolute)
// cannot be read, since the engine could then read none of it.
QList<int> AudioTracksOfImage(int cueSheet, const QByteArray& cuePath)
{
    QByteArray text(kLongestCueSheet + 1, '\0');
    text.resize(std::max<ssize_t>(pread(cueSheet, text.data(), text.size(), 0), 0));
    if (text.size() > kLongestCueSheet)
        return {};
    const QByteArray folder = cuePath.left(cuePath.lastIndexOf('/') + 1);
    QList<int> tracks;
    bool fileNamed = false;
    for (const QByteArray& line : text.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        const QList<QByteArray> words = trimmed.simplified().split(' ');
        const QByteArray keyword = words.first().toUpper();
        if (keyword == "FILE") {
            // FILE "name with spaces" BINARY, or FILE name BINARY.
            const qsizetype open = trimmed.indexOf('"');
            const qsizetype close = trimmed.lastIndexOf('"');
            const QByteArray name = open >= 0 && close > open ? trimmed.mid(open + 1, close - open - 1)
                                                              : words.value(1);
            if (name.isEmpty() || !IsReadableFile(name.startsWith('/') ? name : folder + name))
                return {};
            fileNamed = true;
        } else if (keyword == "TRACK" && words.size() >= 3) {
            bool isNumber = false;
            const int track = words[1].toInt(&isNumber);
            if (!isNumber || !fileNamed)
                return {};
            if (words[2].toUpper() == "AUDIO")
                tracks.append(track);
        }
    }
    return tracks;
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

QString CdTrack::ChosenDrive()
{
    return g_chosenDrive;
}

void CdTrack::ChooseDrive(const QString& drive)
{
    g_chosenDrive = drive;
}

QString CdTrack::Drive()
{
    return g_chosenDrive.isEmpty() ? QString::fromLatin1(kDrive) : g_chosenDrive;
}

void CdTrack::CheckAudioTrack(const QString& drive, int track)
{
    // O_NONBLOCK opens a drive that has no disc, where a plain open would wait for one. A drive is
    // a block device; a regular file in its place is an image's cue sheet.
    const QByteArray path = PathToNative(drive);
    const Descriptor opened = path.contains('\0') ? Descriptor() : OpenedWithoutWaiting(path);
    struct stat status {};
    QList<int> tracks;
    if (opened.Get() >= 0 && fstat(opened.Get(), &status) == 0) {
        if (S_ISBLK(status.st_mode))
            tracks = AudioTracksOfDisc(opened.Get());
        else if (S_ISREG(status.st_mode))
            tracks = AudioTracksOfImage(opened.Get(), path);
    }
    if (tracks.isEmpty())
        throw PlatformError(QStringLiteral("в дисководе нет аудио CD"));
    if (!tracks.contains(track))
        throw PlatformError(QStringLiteral("на аудио CD нет дорожки %1").arg(track));
}
