// Adding a big folder: the window's "add a folder" (all 21 masks, both views filled) on folders
// of 10,000 and 100,000 media files, against the floor of listing the folder once per mask and
// sorting the names. Then how long the window takes to paint again. Prints figures and judges
// nothing.
//
//   bench_add_folder [FILES...]     (10000 100000 by default)
#include "BenchFigures.h"
#include "PrivateSettings.h"

#include "app/TForm1.h"
#include "platform/controls/TApplication.h"
#include "platform/core/NativePath.h"
#include "platform/engine/FfmpegTrackProbe.h"
#include "platform/engine/MpvMediaPlayer.h"
#include "platform/engine/MpvOutputVolume.h"
#include "platform/files/BackgroundExistenceCheck.h"
#include "tests/support/FakeDialogs.h"
#include "tests/support/FakeFileLookups.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

namespace {

void Print(const char* what, const Figures& figures)
{
    std::printf("  %-46s %9.1f ms   resident +%7.1f MB\n", what, figures.milliseconds,
                figures.residentAdded / 1048576.0);
}

constexpr std::array<const char*, 21> kSuffixes {".mp3", ".avi", ".wav", ".wma", ".mid", ".cda", ".m3u", ".mpg",
                                                 ".ogg", ".oga", ".opus", ".flac", ".m4a", ".aac", ".wv", ".ape",
                                                 ".mka", ".mp4", ".mkv", ".webm", ".m3u8"};

// The floor: one listing of the folder per mask, names kept when their suffix matches without
// regard to case, each mask's names sorted.
size_t ListPlainly(const QByteArray& folder)
{
    size_t total = 0;
    for (const char* suffix : kSuffixes) {
        const size_t suffixLength = std::char_traits<char>::length(suffix);
        std::vector<std::string> names;
        DIR* directory = opendir(folder.constData());
        while (const dirent* entry = readdir(directory)) {
            const size_t length = std::char_traits<char>::length(entry->d_name);
            if (length >= suffixLength && strcasecmp(entry->d_name + length - suffixLength, suffix) == 0)
                names.emplace_back(entry->d_name);
        }
        closedir(directory);
        std::sort(names.begin(), names.end());
        total += names.size();
    }
    return total;
}

void Run(int files, MpvMediaPlayer& mediaPlayer, MpvOutputVolume& volume)
{
    QTemporaryDir folder;
    const QByteArray native = PathToNative(folder.path());
    // The media kinds in turn, in mixed case, as a collection grown over the years holds them.
    constexpr std::array<const char*, 14> kMedia {".mp3", ".MP3", ".wav", ".avi", ".Mpg", ".wma", ".mid",
                                                  ".ogg", ".FLAC", ".opus", ".m4a", ".Ogg", ".mkv", ".flac"};
    for (int i = 0; i < files; ++i) {
        const QByteArray path = native + "/track " + QByteArray::number(i) + " - Some Artist - A Song Title"
                              + kMedia[size_t(i) % kMedia.size()];
        close(open(path.constData(), O_WRONLY | O_CREAT, 0644));
    }
    std::printf("%d files:\n", files);

    ListPlainly(native); // warms the caches for both runs
    size_t listed = 0;
    const Figures floor = Measure([&] { listed = ListPlainly(native); });
    Print("floor: list once per mask, sort the names", floor);

    FakeDialogs dialogs;
    dialogs.DirectoryAnswers = {folder.path()};
    FfmpegTrackProbe probe;
    BackgroundExistenceCheck existence;
    // The disk is looked at on this thread, as the figures have always counted it.
    FakeFileLookups lookups;
    TForm1 window({mediaPlayer, volume, dialogs, probe, existence, lookups});
    window.show();
    QApplication::processEvents();
    const Figures add = Measure([&] { window.Image12Click(); });
    Print("add the folder (both views filled)", add);
    for (const QString& error : dialogs.Errors)
        std::printf("error: %s\n", qPrintable(error));

    QElapsedTimer clock;
    clock.start();
    window.repaint();
    const double paint = clock.nsecsElapsed() / 1e6;
    std::printf("  %d entries (floor listed %zu); %.2f x the floor's time; %.0f bytes per entry;\n"
                "  the window painted again %.1f ms after the operation ended\n\n",
                window.ListBox1->Count(), listed, add.milliseconds / floor.milliseconds,
                double(add.residentAdded) / files, paint);
}

} // namespace

int main(int argc, char** argv)
{
    PrivateSettings settings;
    TApplication application(argc, argv);
    MpvMediaPlayer mediaPlayer;
    MpvOutputVolume volume(mediaPlayer);
    const std::vector<int> sizes = SizesFromArguments(argc, argv, {10000, 100000});
    for (int files : sizes)
        Run(files, mediaPlayer, volume);
    return 0;
}
