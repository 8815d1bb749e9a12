#pragma once

#include "platform/core/Descriptor.h"

#include <QByteArray>
#include <QString>

// What the engine is handed for a file of the playlist. The file is opened once, by one descriptor
// that never blocks the open (a pipe put in the file's place would otherwise hold it until a
// writer came), and checked by that descriptor: only a readable, non-empty regular file goes
// through. The engine then reads that same open file, never the path again, so nothing swapped in
// at the path meanwhile reaches it. The engine itself would also take a folder as a playlist and
// read a relative name as a protocol. Two kinds of file are not played as they are: a MIDI file
// becomes the sound FluidSynth renders from it, and a CD track file (".cda") becomes that track of
// the disc in the drive chosen (CdTrack::Drive), or of the CD image chosen in its place.
class EngineSource {
public:
    QByteArray Url;          // what the engine loads; it names the open file, which the engine closes
    QByteArray FileOptions;  // the engine's options for this file alone, as "name=value,…"
    bool Midi = false;       // Url is of the MIDI stream protocol, which the engine must know first

    // The engine has taken the URL: the open file it names (returned; -1 for none) is the
    // engine's to close from the moment it opens the URL. Until then it is the caller's.
    int HandedOver() { return m_file.Release(); }

private:
    friend EngineSource EngineSourceFor(const QString& absolutePath);
    Descriptor m_file;       // the open file the URL names, closed here until handed over
};

// The path as an absolute one, against the current folder; unchanged when it is absolute or empty,
// or when the current folder cannot be found.
QString AbsoluteEnginePath(const QString& path);

// Opens the file at an absolute path and says what the engine loads for it. Throws PlatformError
// saying in plain words why it cannot be played: no such file, not a regular file, empty or
// unreadable; a broken MIDI file, no SoundFont, no audio CD, a track the CD does not have.
EngineSource EngineSourceFor(const QString& absolutePath);
