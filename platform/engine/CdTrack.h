#pragma once

#include <QByteArray>
#include <QString>

// A ".cda" file: the shortcut Windows shows for one track of an audio CD, a 44-byte RIFF "CDDA"
// file holding the track's number. Its sound is on the disc in the drive, read by the engine's
// "cdda://" protocol. The drive is the system's, or one the user has chosen: another CD drive's
// device, or a CD image (a ".cue" sheet beside the ".bin" file of its sound), which the engine
// reads as a drive that always holds its disc.
namespace CdTrack {

constexpr const char* kDrive = "/dev/cdrom";
constexpr int kFileSize = 44;

// The track number a .cda file holds. Throws PlatformError("не файл дорожки CD") for anything
// that is not one.
int TrackNumberIn(const QByteArray& fileBytes);

// The drive the user has chosen for the whole program; empty while none is chosen.
QString ChosenDrive();
void ChooseDrive(const QString& drive);
// The drive CD tracks are read from: the chosen one, else kDrive.
QString Drive();

// Whether the drive (or the image) holds an audio CD with this track among its tracks of sound.
// Throws PlatformError("в дисководе нет аудио CD") when there is no drive, no disc, a disc of
// data alone, something that is not a CD drive, or an image that cannot be read; and one that
// names the track when the disc does not have it.
void CheckAudioTrack(const QString& drive, int track);

} // namespace CdTrack
