// How long a track takes to start: the window's PlayCurrent (open the selected entry, wait until
// the engine has loaded it, start it) against bare libmpv doing the least it can for the same
// file (loadfile, then wait for FILE_LOADED). Prints figures and judges nothing; the sound goes to
// the desktop's default output, as in the program (bench_playback.sh gives it a silent one).
//
//   bench_playback FILE [ROUNDS]
#include "PrivateSettings.h"

#include "app/TForm1.h"
#include "platform/controls/TApplication.h"
#include "platform/core/NativePath.h"
#include "platform/dialogs/QtDialogs.h"
#include "platform/engine/FfmpegTrackProbe.h"
#include "platform/engine/MpvMediaPlayer.h"
#include "platform/engine/MpvOutputVolume.h"
#include "platform/files/BackgroundExistenceCheck.h"
#include "tests/support/WindowInput.h"
#include "tests/support/FakeFileLookups.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <mpv/client.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <functional>
#include <stdexcept>

namespace {

constexpr int kPlayBetweenRoundsMs = 300;

double Median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void Report(const char* what, const QList<double>& milliseconds)
{
    std::printf("%-44s median %7.2f ms   min %7.2f ms   max %7.2f ms   (%lld rounds)\n", what,
                Median(milliseconds), *std::min_element(milliseconds.begin(), milliseconds.end()),
                *std::max_element(milliseconds.begin(), milliseconds.end()),
                static_cast<long long>(milliseconds.size()));
}

// The window's event loop runs for a while, as the program's would: the track plays.
void RunEventLoopFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// How long startTrack takes, round after round, with the track playing in between. The first
// round starts the engine and is not counted.
QList<double> TimeRounds(int rounds, const std::function<void()>& startTrack, const std::function<void()>& letPlay)
{
    QList<double> times;
    for (int round = -1; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        startTrack();
        if (round >= 0)
            times.append(clock.nsecsElapsed() / 1e6);
        letPlay();
    }
    return times;
}

// libmpv with its defaults, loading the file again and again.
QList<double> BareLoadTimes(const QString& file, int rounds)
{
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle* mpv = mpv_create();
    if (!mpv || mpv_initialize(mpv) < 0)
        throw std::runtime_error("libmpv could not be started");
    const QByteArray path = PathToNative(file);
    const auto load = [&] {
        const char* command[] = {"loadfile", path.constData(), nullptr};
        mpv_command(mpv, command);
        for (;;) {
            const mpv_event* event = mpv_wait_event(mpv, 10);
            if (event->event_id == MPV_EVENT_FILE_LOADED)
                return;
            if (event->event_id == MPV_EVENT_END_FILE
                && static_cast<const mpv_event_end_file*>(event->data)->reason == MPV_END_FILE_REASON_ERROR)
                throw std::runtime_error("libmpv could not load the file");
        }
    };
    const auto letPlay = [&] {
        QThread::msleep(kPlayBetweenRoundsMs);
        while (mpv_wait_event(mpv, 0)->event_id != MPV_EVENT_NONE) {
        }
    };
    const QList<double> times = TimeRounds(rounds, load, letPlay);
    mpv_terminate_destroy(mpv);
    return times;
}

// The player alone: Open, then Play.
QList<double> OpenAndPlayTimes(const QString& file, int rounds)
{
    MpvMediaPlayer player;
    player.FileName = file;
    return TimeRounds(rounds, [&] { player.Open(); player.Play(); }, [] { RunEventLoopFor(kPlayBetweenRoundsMs); });
}

// The window, built as the program builds it, with the file as its one playlist entry.
QList<double> PlayCurrentTimes(const QString& file, int rounds)
{
    QtDialogs dialogs;
    MpvMediaPlayer player;
    MpvOutputVolume volume(player);
    FfmpegTrackProbe probe;
    BackgroundExistenceCheck existence;
    // The disk is looked at on this thread, as the figures have always counted it.
    FakeFileLookups lookups;
    TForm1 window({player, volume, dialogs, probe, existence, lookups});
    AddEntries(window, {file});
    return TimeRounds(rounds, [&] { window.PlayCurrent(); }, [] { RunEventLoopFor(kPlayBetweenRoundsMs); });
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PrivateSettings settings;
    TApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: bench_playback FILE [ROUNDS]\n");
        return 2;
    }
    const QString file = QFileInfo(arguments[1]).absoluteFilePath();
    const int rounds = arguments.size() > 2 ? std::max(1, arguments[2].toInt()) : 20;

    try {
        std::printf("Starting a track: %s\n", qPrintable(file));
        const QList<double> bare = BareLoadTimes(file, rounds);
        const QList<double> player = OpenAndPlayTimes(file, rounds);
        const QList<double> window = PlayCurrentTimes(file, rounds);
        Report("bare libmpv, loadfile to FILE_LOADED", bare);
        Report("the player's Open and Play", player);
        Report("PlayCurrent, to the return of Play", window);
        std::printf("ratio of medians (goal: at most 1.2)             %.2f\n", Median(window) / Median(bare));
    } catch (const std::exception& error) { // a PlatformError from the player too
        std::fprintf(stderr, "bench_playback: %s\n", error.what());
        return 1;
    }
    return 0;
}
