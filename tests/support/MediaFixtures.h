#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Real media files for the tests, made by ffmpeg in a given folder, and the broken files that a
// player meets. Each returns the new file's path. When a file cannot be made, the running test
// fails with ffmpeg's message and an empty path comes back; made in initTestCase, such a failure
// stops the test program before its tests run.
namespace MediaFixtures {

// A sine tone, at ffmpeg's default rate unless one is given, in one channel unless more are asked
// for (the same tone in each). The name's suffix chooses the format: .wav, .mp3, .ogg or .wma.
QString Tone(const QString& folder, const QString& name, int frequencyHz, double seconds, int sampleRate = 0, int channels = 1);

// A 440 Hz tone with tags, each as ffmpeg's -metadata takes it ("title=…"). The name's suffix
// chooses the format (and ffmpeg its usual codec and bit rate for it).
QString TaggedTone(const QString& folder, const QString& name, double seconds, const QStringList& tags);

// The samples [first, first + count) of a WAV file as a file of their own, cut exactly. The name's
// suffix chooses the format: .wav, .flac, .opus, .mp3 (LAME at 192 kbit/s, with its tag of encoder
// delay and padding, so that a decoder can give back exactly the samples cut).
QString Cut(const QString& wav, const QString& folder, const QString& name, qint64 first, qint64 count);

// A moving test picture (160x120) with a tone. The name's suffix chooses the format: .avi or .mpg.
QString Video(const QString& folder, const QString& name, double seconds);

// A file holding exactly these bytes: empty, text, random bytes, a playlist under a media name.
QString WriteFile(const QString& folder, const QString& name, const QByteArray& content);

// The same at a path, making the folders on the way that are missing.
QString WriteFileAt(const QString& path, const QByteArray& content);

// The first keptBytes bytes of source as a new file, like a download cut short.
QString Truncated(const QString& source, const QString& folder, const QString& name, qint64 keptBytes);

// A copy of a PCM WAV file (made by Tone) whose header says its sound is MP3: the engine opens
// it, and then cannot decode a single frame of it.
QString Undecodable(const QString& wav, const QString& folder, const QString& name);

// count bytes that look random but are the same on every run.
QByteArray RandomBytes(int count);

} // namespace MediaFixtures
