#pragma once

#include <QByteArray>
#include <QString>

// What the engine is handed for a file of the playlist. The engine itself would take a folder as a
// playlist, block on a pipe or a device, and read a relative name as a protocol; and two kinds of
// file are not played as they are: a MIDI file becomes the sound FluidSynth renders from it, and a
// CD track file (".cda") becomes that track of the disc in the drive.
struct EngineSource {
    QByteArray Url;          // what the engine loads
    QByteArray FileOptions;  // the engine's options for this file alone, as "name=value,…"
    bool Midi = false;       // Url is of the MIDI stream protocol, which the engine must know first
};

// The path as an absolute one, against the current folder; unchanged when it is absolute or empty,
// or when the current folder cannot be found.
QString AbsoluteEnginePath(const QString& path);

// Why the file at an absolute path cannot be handed to the engine, in plain words; empty when it
// can. Only readable, non-empty regular files go through.
QString ReasonNotToOpen(const QString& absolutePath);

// What the engine loads for a file that ReasonNotToOpen let through. Throws PlatformError saying
// why a MIDI or CD track file cannot be played (a broken file, no SoundFont, no audio CD).
EngineSource EngineSourceFor(const QString& absolutePath);
