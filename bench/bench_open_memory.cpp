// Resident memory over many opens with the real engine: the player opens and plays a little of
// each of a few kinds of file in turn (WAV, MP3, a video, MIDI), and prints its resident memory
// and the heap it holds in use every OPENS/5 opens. A figure that keeps climbing after the first
// round is memory kept per open; resident memory that swings while the heap stays flat is the
// allocator's and the libraries' caches, not memory kept.
// Sound and picture go nowhere, unless "desktop" is given: then to the desktop's outputs (a sound
// server and an X display), as in the program.
//
//   bench_open_memory [OPENS [desktop]]     (250 opens by default)
#include "bench/BenchFigures.h"
#include "platform/engine/MpvMediaPlayer.h"
#include "tests/support/MediaFixtures.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

constexpr char kMidiSong[] = "MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\x0C\0\x90\x3C\x40\x60\x80\x3C\x40\0\xFF\x2F\0";

void RunEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const int opens = argc > 1 ? std::max(5, atoi(argv[1])) : 250;
    QTemporaryDir folder;
    const QStringList files = {
        MediaFixtures::Tone(folder.path(), "tone.wav", 440, 3),
        MediaFixtures::Tone(folder.path(), "tone.mp3", 440, 3),
        MediaFixtures::Video(folder.path(), "clip.avi", 2),
        MediaFixtures::WriteFile(folder.path(), "song.mid", QByteArray(kMidiSong, sizeof kMidiSong - 1)),
    };
    const bool desktop = argc > 2 && QByteArray(argv[2]) == "desktop";
    MpvMediaPlayer player(desktop ? MpvOptions() : MpvOptions {{"ao", "null"}, {"vo", "null"}});
    for (int i = 1; i <= opens; ++i) {
        player.FileName = files[i % files.size()];
        player.Open();
        player.Play();
        RunEventLoopFor(20);
        if (i == 1 || i % std::max(1, opens / 5) == 0)
            std::printf("after %4d opens: resident %6.1f MB, heap in use %6.1f MB\n", i, ResidentBytes() / 1048576.0,
                        HeapInUseBytes() / 1048576.0);
    }
    return 0;
}
