#pragma once

#include <QByteArray>
#include <QString>

// A ".cda" file: the shortcut Windows shows for one track of an audio CD, a 44-byte RIFF "CDDA"
// file holding the track's number. Its sound is on the disc in the drive, read by the engine's
// "cdda://" protocol.
namespace CdTrack {

constexpr const char* kDrive = "/dev/cdrom";
constexpr int kFileSize = 44;

// The track number a .cda file holds. Throws PlatformError("not a CD track file") for anything
// that is not one.
int TrackNumberIn(const QByteArray& fileBytes);

// Whether the drive holds a disc with audio tracks. Throws PlatformError("there is no audio CD in
// the drive") when there is no drive, no disc, or a disc of data alone.
void CheckAudioDisc(const char* drive = kDrive);

} // namespace CdTrack
