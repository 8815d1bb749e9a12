// How long the track's information waits for its file to be read: the probe's read of a tagged
// MP3 of about 5 MB (or of the files given), the first read with the loading of libavformat, then
// the median of repeated reads (the file in the page cache), and the same read asked through the
// probe with its answer back on the asking thread.
//
//   bench_track_probe [FILE...]
#include "bench/BenchFigures.h"
#include "platform/engine/FfmpegTrackProbe.h"
#include "tests/support/MediaFixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRounds = 50;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    QStringList files;
    for (int i = 1; i < argc; ++i)
        files << QString::fromLocal8Bit(argv[i]);
    if (files.isEmpty()) // 64 kbit/s mono, 11 minutes: 5.2 MB
        files << MediaFixtures::TaggedTone(folder.path(), "five-megabytes.mp3", 655, {"title=Песня", "artist=Группа"});

    const std::atomic<bool> cancelled = false;
    FfmpegTrackProbe probe;
    for (const QString& file : files) {
        std::vector<double> reads, answers;
        const Figures first = Measure([&] { FfmpegTrackProbe::Read(file, cancelled); });
        for (int round = 0; round < kRounds; ++round) {
            reads.push_back(Measure([&] { FfmpegTrackProbe::Read(file, cancelled); }).milliseconds);
            QElapsedTimer clock;
            clock.start();
            bool answered = false;
            probe.Probe(file, [&](const TrackFacts&) { answered = true; });
            while (!answered)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            answers.push_back(clock.nsecsElapsed() / 1e6);
        }
        std::printf("%s (%.1f MB): first read %.2f ms; then read %.2f ms, asked and answered %.2f ms (medians of %d)\n",
                    qPrintable(QFileInfo(file).fileName()), QFileInfo(file).size() / 1048576.0, first.milliseconds,
                    Median(reads), Median(answers), kRounds);
    }
    return 0;
}
