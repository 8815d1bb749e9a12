// Loading and saving a big playlist: an M3U of ENTRIES lines naming existing files goes through
// the window's LoadPlaylistFile and the transfer into both views, against the floor of reading
// the same file and testing each line's existence in a plain loop. Then scrolling the full list,
// saving it against writing the same bytes plainly, and reading a 256 MB file of megabyte-long
// lines of binary garbage. Then 2,000 wildcard lines over the same folder against the floor of
// listing that folder once and reading the file. Prints figures and judges nothing.
//
//   bench_playlist [ENTRIES]        (100000 by default)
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
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>
#include <cstdio>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void Print(const char* what, const Figures& figures, int entries)
{
    std::printf("%-52s %9.1f ms   resident +%7.1f MB (%6.0f bytes/entry)\n", what, figures.milliseconds,
                figures.residentAdded / 1048576.0, double(figures.residentAdded) / entries);
}

QByteArray ReadPlainly(const QByteArray& path)
{
    QByteArray contents;
    const int file = open(path.constData(), O_RDONLY);
    char buffer[65536];
    ssize_t count;
    while ((count = read(file, buffer, sizeof buffer)) > 0)
        contents.append(buffer, count);
    close(file);
    return contents;
}

// The floor: the whole file read, split at line ends, and every line that is not a comment
// tested with one lstat.
int CountExistingLinesPlainly(const QByteArray& path)
{
    const QByteArray contents = ReadPlainly(path);
    int existing = 0;
    struct stat status;
    for (QByteArray line : contents.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty() && line[0] != '#' && lstat(line.constData(), &status) == 0)
            ++existing;
    }
    return existing;
}

// The floor of a playlist of wildcard lines over one folder: the file read, and the folder listed
// once.
int ListFolderAndReadPlainly(const QByteArray& folder, const QByteArray& path)
{
    const QByteArray contents = ReadPlainly(path);
    int names = 0;
    DIR* directory = opendir(folder.constData());
    while (readdir(directory))
        ++names;
    closedir(directory);
    return names + int(contents.size() > 0);
}

// The run of median time.
Figures Median(std::vector<Figures> runs)
{
    std::sort(runs.begin(), runs.end(), [](const Figures& a, const Figures& b) { return a.milliseconds < b.milliseconds; });
    return runs[runs.size() / 2];
}

void WritePlainly(const QByteArray& path, const QByteArray& contents, bool sync)
{
    const int file = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (write(file, contents.constData(), size_t(contents.size())) != contents.size())
        std::perror("write");
    if (sync)
        fsync(file);
    close(file);
}

} // namespace

int main(int argc, char** argv)
{
    PrivateSettings settings;
    TApplication application(argc, argv);
    const int entries = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;

    QTemporaryDir folder;
    const QString base = folder.path() + QLatin1Char('/');
    QByteArray playlist("#EXTM3U\r\n");
    qint64 pathBytes = 0;
    for (int i = 0; i < entries; ++i) {
        const QByteArray path = PathToNative(base) + QStringLiteral("track %1 - Some Artist - A Song Title.mp3")
                                                         .arg(i, 6, 10, QLatin1Char('0')).toUtf8();
        close(open(path.constData(), O_WRONLY | O_CREAT, 0644));
        playlist += path + "\r\n";
        pathBytes += path.size();
    }
    const QByteArray playlistPath = PathToNative(base) + "big.m3u";
    WritePlainly(playlistPath, playlist, false);
    std::printf("%d entries, %.1f MB playlist, path text %.0f bytes per entry\n\n", entries,
                playlist.size() / 1048576.0, double(pathBytes) / entries);

    CountExistingLinesPlainly(playlistPath); // warms the caches for both runs
    int found = 0;
    const Figures floor = Measure([&] { found = CountExistingLinesPlainly(playlistPath); });
    Print("floor: read the file, lstat every line", floor, entries);

    FakeDialogs dialogs; // no box may wait for a click in a run nobody watches
    MpvMediaPlayer mediaPlayer;
    MpvOutputVolume volume(mediaPlayer);
    FfmpegTrackProbe probe;
    BackgroundExistenceCheck existence;
    // The disk is looked at on this thread, as the figures have always counted it.
    FakeFileLookups lookups;
    TForm1 window({mediaPlayer, volume, dialogs, probe, existence, lookups});
    const Figures load = Measure([&] {
        window.LoadPlaylistFile(PathFromNative(playlistPath), base);
        window.MoveStagedEntriesToPlaylist();
    });
    Print("LoadPlaylistFile + transfer into both views", load, entries);
    std::printf("  %d of %d entries in both views (floor found %d); %.2f x the floor's time;\n"
                "  %.0f bytes per entry beyond the path text (%.0f beyond it held as UTF-16)\n\n",
                window.ListBox1->Count(), window.ListBox2->Count(), found, load.milliseconds / floor.milliseconds,
                double(load.residentAdded - pathBytes) / entries,
                double(load.residentAdded - 2 * pathBytes) / entries);

    // Scrolling: the name view jumps to random places and paints, as a fast drag of the
    // scroll bar does.
    window.show();
    QApplication::processEvents();
    QScrollBar* bar = window.ListBox2->verticalScrollBar();
    QList<double> frames;
    for (int frame = 0; frame < 300; ++frame) {
        QElapsedTimer clock;
        clock.start();
        bar->setValue(QRandomGenerator::global()->bounded(bar->maximum() + 1));
        window.ListBox2->viewport()->repaint();
        frames.append(clock.nsecsElapsed() / 1e6);
    }
    std::sort(frames.begin(), frames.end());
    std::printf("%-52s median %6.2f ms   max %6.2f ms (%lld frames)\n\n", "scrolling the name view: one frame",
                frames[frames.size() / 2], frames.last(), static_cast<long long>(frames.size()));

    const QByteArray saved = PathToNative(base) + "saved.m3u";
    const Figures save = Measure([&] { window.SavePlaylistFile(PathFromNative(saved)); });
    Print("SavePlaylistFile (temporary file, fsync, rename)", save, entries);
    const QByteArray sameBytes = ReadPlainly(saved);
    Print("floor: write the same bytes plainly", Measure([&] { WritePlainly(saved, sameBytes, false); }), entries);
    Print("floor: write the same bytes plainly, then fsync", Measure([&] { WritePlainly(saved, sameBytes, true); }),
          entries);

    // Bad input: 256 lines of a megabyte each, random bytes without a NUL, then one real entry.
    const QByteArray garbagePath = PathToNative(base) + "garbage.m3u";
    {
        QByteArray line(1 << 20, Qt::Uninitialized);
        const int file = open(garbagePath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (int i = 0; i < 256; ++i) {
            for (char& byte : line)
                byte = char(QRandomGenerator::global()->bounded(1, 256));
            line.replace('\r', 'r').replace('\n', 'n');
            if (write(file, line.constData(), size_t(line.size())) != line.size() || write(file, "\r\n", 2) != 2)
                std::perror("write");
        }
        const QByteArray entry = playlist.split('\n').at(1) + '\n';
        if (write(file, entry.constData(), size_t(entry.size())) != entry.size())
            std::perror("write");
        close(file);
    }
    window.ListBox3->Clear();
    const Figures garbage = Measure([&] { window.LoadPlaylistFile(PathFromNative(garbagePath), base); });
    std::printf("%-52s %9.1f ms   resident +%7.1f MB   entries found: %d\n",
                "LoadPlaylistFile: 256 MB of megabyte garbage lines", garbage.milliseconds,
                garbage.residentAdded / 1048576.0, window.ListBox3->Count());

    // 2,000 wildcard lines over the folder of ENTRIES files, each naming a different stretch of
    // it ("track 01234? - *.mp3"), as a playlist written by hand on another system may. The last
    // names a kind of file the folder does not hold, so the whole folder is read.
    const QByteArray wildcardPath = PathToNative(base) + "wildcards.m3u";
    QByteArray wildcards;
    constexpr int kWildcardLines = 2000;
    for (int i = 0; i < kWildcardLines; ++i) {
        const int index = int(qint64(i) * entries / kWildcardLines);
        const QString kind = i + 1 < kWildcardLines ? QStringLiteral("mp3") : QStringLiteral("ogg");
        wildcards += PathToNative(base) + QStringLiteral("TRACK %1? - *.%2").arg(index / 10, 5, 10, QLatin1Char('0')).arg(kind).toUtf8() + "\r\n";
    }
    WritePlainly(wildcardPath, wildcards, false);
    // Taken in turns, five times each, and the medians compared, so that a change in the
    // machine's load falls on both alike.
    std::vector<Figures> listings;
    std::vector<Figures> wildcardLoads;
    for (int run = 0; run < 5; ++run) {
        listings.push_back(Measure([&] { ListFolderAndReadPlainly(PathToNative(folder.path()), wildcardPath); }));
        window.ListBox3->Clear();
        wildcardLoads.push_back(Measure([&] { window.LoadPlaylistFile(PathFromNative(wildcardPath), base); }));
    }
    const Figures listing = Median(listings);
    const Figures wildcardLoad = Median(wildcardLoads);
    Print("floor: list the folder once, read the file (median)", listing, kWildcardLines);
    Print("LoadPlaylistFile: 2,000 wildcard lines (median)", wildcardLoad, kWildcardLines);
    std::printf("  %d of %d lines found; %.2f x the floor's time\n", window.ListBox3->Count(), kWildcardLines,
                wildcardLoad.milliseconds / listing.milliseconds);
    return 0;
}
