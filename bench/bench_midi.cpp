// A MIDI file against an MP3 of the same length (3 minutes), played by the player in the same run:
// the time from Play to the first sound, and the CPU the process uses while the track plays.
// Prints figures and judges nothing (the goals: first sound within 100 ms, CPU at most twice the
// MP3's).
//
// First sound: the engine's pcm output writes what it would play to a file as soon as it has it;
// the time is from Play until the first audible sample (above -40 dB) is in the file. CPU: the
// process's user and system time over a stretch of real-time playing to the null output, as a
// share of one core. Read ahead: how many seconds of sound the engine holds beyond the play
// position after a few seconds of playing (libmpv's demuxer-cache-duration), which shows that the
// MIDI file is rendered as it plays and not whole before.
//
//   bench_midi [ROUNDS]
#include "platform/engine/EngineSource.h"
#include "platform/engine/MidiStream.h"
#include "platform/engine/MpvMediaPlayer.h"
#include "tests/support/MediaFixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <mpv/client.h>
#include <mpv/stream_cb.h>

#include <algorithm>
#include <clocale>
#include <cstdio>

#include <sys/resource.h>

namespace {

constexpr int kSeconds = 180;
constexpr int kCpuSeconds = 15;

QByteArray VariableLength(quint32 value)
{
    QByteArray bytes(1, char(value & 0x7F));
    while (value >>= 7)
        bytes.prepend(char(0x80 | (value & 0x7F)));
    return bytes;
}

QByteArray Track(const QByteArray& events)
{
    const QByteArray body = events + QByteArray("\x00\xFF\x2F\x00", 4);
    QByteArray chunk("MTrk");
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.append(char(body.size() >> shift));
    return chunk + body;
}

// Three minutes at 120 quarters a minute: a melody in eighths on a piano, chords held a bar long
// on strings, and a drum on every quarter; some ten voices sound at once.
QByteArray ThreeMinuteSong()
{
    constexpr int division = 480;
    constexpr int bars = kSeconds / 2;
    QByteArray melody = VariableLength(0) + QByteArray("\xFF\x51\x03\x07\xA1\x20", 6) + VariableLength(0) + QByteArray("\xC0\x00", 2);
    QByteArray chords = VariableLength(0) + QByteArray("\xC1\x30", 2);
    QByteArray drums;
    const char scale[] = {60, 62, 64, 65, 67, 69, 71, 72};
    for (int bar = 0; bar < bars; ++bar) {
        for (int eighth = 0; eighth < 8; ++eighth) {
            const char note = scale[(bar + eighth * 3) % 8];
            melody += VariableLength(0) + QByteArray("\x90", 1) + note + char(0x60);
            melody += VariableLength(division / 2) + QByteArray("\x80", 1) + note + char(0x40);
        }
        const char root = char(48 + bar % 5);
        for (int i = 0; i < 3; ++i)
            chords += VariableLength(0) + QByteArray("\x91", 1) + char(root + 4 * i) + char(0x50);
        chords += VariableLength(4 * division) + QByteArray("\x81", 1) + root + char(0x40);
        chords += VariableLength(0) + QByteArray("\x81", 1) + char(root + 4) + char(0x40);
        chords += VariableLength(0) + QByteArray("\x81", 1) + char(root + 8) + char(0x40);
        for (int quarter = 0; quarter < 4; ++quarter) {
            drums += VariableLength(0) + QByteArray("\x99", 1) + char(quarter % 2 ? 38 : 36) + char(0x70);
            drums += VariableLength(division) + QByteArray("\x89", 1) + char(quarter % 2 ? 38 : 36) + char(0x40);
        }
    }
    const char header[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 3, char(division >> 8), char(division & 0xFF)};
    return QByteArray(header, sizeof header) + Track(melody) + Track(chords) + Track(drums);
}

bool HasAudibleSample(const QString& wav)
{
    QFile file(wav);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    for (qsizetype i = 44; i + 1 < bytes.size(); i += 2) {
        if (std::abs(int(qFromLittleEndian<qint16>(bytes.constData() + i))) > 328)
            return true;
    }
    return false;
}

double CpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void RunEventLoopFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

double Median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds from Play to the first audible sample written.
double FirstSoundMs(const QString& file, const QString& folder)
{
    const QString heard = folder + QStringLiteral("/heard.wav");
    QFile::remove(heard);
    MpvMediaPlayer player({{"ao", "pcm"}, {"ao-pcm-file", heard.toUtf8()}, {"ao-pcm-waveheader", "no"},
                           {"audio-format", "s16"}, {"vo", "null"}});
    player.FileName = file;
    player.Open();
    QElapsedTimer clock;
    clock.start();
    player.Play();
    while (!HasAudibleSample(heard) && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return clock.nsecsElapsed() / 1e6;
}

// The process's CPU, in percent of one core, over kCpuSeconds of playing in real time.
double CpuWhilePlaying(const QString& file)
{
    MpvMediaPlayer player({{"ao", "null"}, {"vo", "null"}});
    player.FileName = file;
    player.Open();
    player.Play();
    RunEventLoopFor(1000); // past the start
    const double before = CpuSeconds();
    QElapsedTimer clock;
    clock.start();
    RunEventLoopFor(kCpuSeconds * 1000);
    return 100.0 * (CpuSeconds() - before) / (clock.nsecsElapsed() / 1e9);
}

// Seconds of sound the engine has read beyond the play position after 3 s of playing the MIDI
// file, with the player's stream protocol on a bare engine.
double ReadAheadSeconds(const QString& file)
{
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle* mpv = mpv_create();
    mpv_set_option_string(mpv, "ao", "null");
    mpv_set_option_string(mpv, "vo", "null");
    mpv_initialize(mpv);
    mpv_stream_cb_add_ro(mpv, MidiStream::kProtocol, nullptr, MidiStream::Open);
    EngineSource source = EngineSourceFor(file);
    const char* command[] = {"loadfile", source.Url.constData(), nullptr};
    if (mpv_command(mpv, command) >= 0)
        source.HandedOver();
    RunEventLoopFor(3000);
    double seconds = -1;
    mpv_get_property(mpv, "demuxer-cache-duration", MPV_FORMAT_DOUBLE, &seconds);
    mpv_terminate_destroy(mpv);
    return seconds;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir folder;
    const QString midi = MediaFixtures::WriteFile(folder.path(), "song.mid", ThreeMinuteSong());
    const QString mp3 = MediaFixtures::Tone(folder.path(), "song.mp3", 440, kSeconds);
    if (midi.isEmpty() || mp3.isEmpty())
        return 1;

    for (const auto& [name, file] : {std::pair {"MIDI", midi}, std::pair {"MP3", mp3}}) {
        QList<double> times;
        for (int i = 0; i < rounds; ++i)
            times.append(FirstSoundMs(file, folder.path()));
        std::printf("%-5s Play to first sound: median %7.1f ms  min %7.1f  max %7.1f  (%d rounds)\n", name,
                    Median(times), *std::min_element(times.begin(), times.end()),
                    *std::max_element(times.begin(), times.end()), rounds);
    }
    for (const auto& [name, file] : {std::pair {"MIDI", midi}, std::pair {"MP3", mp3}})
        std::printf("%-5s CPU while playing: %5.1f %% of one core (over %d s)\n", name, CpuWhilePlaying(file), kCpuSeconds);
    std::printf("MIDI  read ahead of the play position after 3 s: %.1f s of %d s\n", ReadAheadSeconds(midi), kSeconds);
    return 0;
}
