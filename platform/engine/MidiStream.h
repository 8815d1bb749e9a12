#pragma once

#include <QByteArray>
#include <QString>

struct mpv_stream_cb_info;

// MIDI files played through the media engine. The engine opens a URL of the stream protocol below
// as a WAV stream (16-bit stereo at 44.1 kHz) whose header gives the exact length from the file's
// tempo map; FluidSynth renders its samples as the engine reads them, with no audio driver of its
// own, so the sound goes through the same output, volume and pause as every other file. A seek
// turns the byte offset into a time, the time into a tick, and moves FluidSynth's player there.
namespace MidiStream {

constexpr const char* kProtocol = "brovex-midi";

// The SoundFont to play with from a folder: FluidR3_GM.sf2 when installed, else TimGM6mb.sf2;
// empty when neither is there.
QString SoundFontIn(const QString& folder = QStringLiteral("/usr/share/sounds/sf2"));

// The engine's URL for the MIDI file open at a descriptor. The stream reads the file by that
// descriptor and closes it, and reads it as a MIDI file then, on the engine's thread: a large file
// takes a while. Throws PlatformError when no MIDI file can be played at all (no SoundFont is
// installed, or no synthesizer).
QByteArray UrlFor(int fd);

// Why the engine could not open the stream of a URL, in plain words (the file is broken, for
// instance), taken once; empty when it opened. The engine itself only says that it failed.
QString TakeOpenFailure(const QByteArray& url);

// The protocol's open function for mpv_stream_cb_add_ro.
int Open(void* userData, char* uri, mpv_stream_cb_info* info);

} // namespace MidiStream
