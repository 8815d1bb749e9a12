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

// The engine's URL for the MIDI file open at a descriptor, after checking that it can be played.
// The stream reads the file by that descriptor and closes it. Throws PlatformError saying why not:
// the file is broken, or no SoundFont is installed.
QByteArray UrlFor(int fd);

// The protocol's open function for mpv_stream_cb_add_ro.
int Open(void* userData, char* uri, mpv_stream_cb_info* info);

} // namespace MidiStream
