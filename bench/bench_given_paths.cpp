// Many paths given at once, as a file manager hands a launch (or --enqueue) a selection of
// thousands of files: how long the window takes to take them, appended (--enqueue) and opened in
// place of the playlist, against the floor of checking each path once. Prints figures and judges
// nothing.
//
//   bench_given_paths [PATHS...]     (5000 20000 100000 by default)
#include "BenchFigures.h"
#include "PrivateSettings.h"

#include "app/TForm1.h"
#include "platform/controls/TApplication.h"
#include "platform/core/NativePath.h"
#include "platform/core/PlatformError.h"
#include "platform/engine/FfmpegTrackProbe.h"
#include "platform/engine/MpvMediaPlayer.h"
#include "platform/engine/MpvOutputVolume.h"
#include "platform/files/BackgroundExistenceCheck.h"
#include "tests/support/FakeDialogs.h"
#include "tests/support/FakeFileLookups.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void Print(const char* what, const Figures& figures)
{
    std::printf("  %-46s %9.1f ms   resident +%7.1f MB\n", what, figures.milliseconds,
                figures.residentAdded / 1048576.0);
}

void Run(int count, MpvMediaPlayer& mediaPlayer, MpvOutputVolume& volume)
{
    QTemporaryDir folder;
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        paths.append(folder.path() + QStringLiteral("/track %1 - Some Artist - A Song Title.mp3").arg(i));
        close(open(PathToNative(paths.last()).constData(), O_WRONLY | O_CREAT, 0644));
    }
    std::printf("%d paths:\n", count);

    const Figures floor = Measure([&] {
        struct stat status;
        for (const QString& path : paths)
            stat(PathToNative(path).constData(), &status);
    });
    Print("floor: look at each path once", floor);

    for (const bool enqueue : {true, false}) {
        FakeDialogs dialogs;
        FfmpegTrackProbe probe;
        BackgroundExistenceCheck existence;
        // The disk is looked at on this thread, as the figures have always counted it.
        FakeFileLookups lookups;
        TForm1 window({mediaPlayer, volume, dialogs, probe, existence, lookups});
        window.show();
        window.FormActivate();
        QApplication::processEvents();
        const Figures given = Measure([&] {
            // The files are empty: opening the first is refused, which ends the operation as the
            // window's error box would.
            try {
                window.OpenFiles(paths, enqueue);
            } catch (const PlatformError&) {
            }
            QApplication::processEvents();
        });
        Print(enqueue ? "--enqueue: appended" : "opened in place of the playlist", given);
        std::printf("  %d entries; %.1f x the floor's time\n", window.ListBox1->Count(),
                    given.milliseconds / floor.milliseconds);
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    PrivateSettings settings;
    TApplication application(argc, argv);
    MpvMediaPlayer mediaPlayer;
    MpvOutputVolume volume(mediaPlayer);
    const std::vector<int> sizes = SizesFromArguments(argc, argv, {5000, 20000, 100000});
    for (int count : sizes)
        Run(count, mediaPlayer, volume);
    return 0;
}
