#include "platform/core/NativePath.h"
#include "platform/files/FileSearch.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <ctime>
#include <functional>
#include <limits>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The processor time this thread spent on the work, in nanoseconds, the least of `runs` runs: the
// work's own cost, whatever else the machine runs meanwhile.
qint64 LeastThreadTime(int runs, const std::function<void()>& work)
{
    qint64 least = std::numeric_limits<qint64>::max();
    for (int run = 0; run < runs; ++run) {
        timespec start {}, end {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
        work();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
        least = std::min<qint64>(least, (end.tv_sec - start.tv_sec) * 1000000000 + (end.tv_nsec - start.tv_nsec));
    }
    return least;
}

} // namespace

// One folder with every kind of entry a search meets, created through the system's own calls so
// that names which are not valid UTF-8 are possible.
class FileSearchTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    QByteArray m_native;

    QByteArray At(const QByteArray& relative) const { return m_native + '/' + relative; }
    void MakeFile(const QByteArray& relative)
    {
        const int descriptor = open(At(relative).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY2(descriptor >= 0, At(relative).constData());
        close(descriptor);
    }
    void MakeFolder(const QByteArray& relative) { QCOMPARE(mkdir(At(relative).constData(), 0755), 0); }

    // Full pattern for a row: the fixture folder, "/", the row's text.
    QString Pattern(const QByteArray& relative) const { return PathFromNative(At(relative)); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        m_native = PathToNative(m_folder.path());
        for (const char* name : {"Song.MP3", "Track1.mp3", "track2.mp3", "track10.mp3", ".hidden.mp3",
                                 "notes.txt", "Песня.MP3", "🎵.mp3", "bad\xff name.mp3"})
            MakeFile(name);
        MakeFolder("Album.mp3");
        MakeFile("Album.mp3/inner.mp3");
        QCOMPARE(mkfifo(At("pipe.mp3").constData(), 0644), 0);
        QCOMPARE(symlink("no-such-target", At("gone.mp3").constData()), 0);
        // A folder whose name holds a "*", and one its "*" would match if it were expanded.
        MakeFolder("a*b");
        MakeFile("a*b/x.mp3");
        MakeFolder("aXb");
        MakeFile("aXb/y.mp3");
        MakeFolder("numbered");
        for (const char* name : {"numbered/track10.mp3", "numbered/track002.mp3", "numbered/track1.mp3"})
            MakeFile(name);
    }

    // Qt cannot name a file that is not valid UTF-8, so the temporary folder could not remove it.
    void cleanupTestCase() { QCOMPARE(unlink(At("bad\xff name.mp3").constData()), 0); }

    void findsWhatThePatternNames_data()
    {
        QTest::addColumn<QByteArray>("relative");
        QTest::addColumn<QList<QByteArray>>("expected");
        const QList<QByteArray> allMp3 = {".hidden.mp3", "Album.mp3", "bad\xff name.mp3", "gone.mp3",
                                          "pipe.mp3", "Song.MP3", "Track1.mp3", "track2.mp3",
                                          "track10.mp3", "Песня.MP3", "🎵.mp3"};

        // Literal names: one lstat, so anything that exists counts, in its exact case.
        QTest::newRow("literal file") << QByteArray("Song.MP3") << QList<QByteArray>{"Song.MP3"};
        QTest::newRow("literal in other case") << QByteArray("song.mp3") << QList<QByteArray>{};
        QTest::newRow("literal hidden") << QByteArray(".hidden.mp3") << QList<QByteArray>{".hidden.mp3"};
        QTest::newRow("literal folder") << QByteArray("Album.mp3") << QList<QByteArray>{"Album.mp3"};
        QTest::newRow("literal in subfolder") << QByteArray("Album.mp3/inner.mp3")
                                              << QList<QByteArray>{"inner.mp3"};
        QTest::newRow("literal fifo") << QByteArray("pipe.mp3") << QList<QByteArray>{"pipe.mp3"};
        QTest::newRow("literal dangling link") << QByteArray("gone.mp3") << QList<QByteArray>{"gone.mp3"};
        QTest::newRow("literal invalid UTF-8") << QByteArray("bad\xff name.mp3")
                                               << QList<QByteArray>{"bad\xff name.mp3"};
        QTest::newRow("literal missing") << QByteArray("missing.mp3") << QList<QByteArray>{};
        QTest::newRow("trailing slash names nothing") << QByteArray("Album.mp3/") << QList<QByteArray>{};

        // Masks: one listing of one folder, case-insensitive, natural order.
        QTest::newRow("*.mp3: every kind, one folder only") << QByteArray("*.mp3") << allMp3;
        QTest::newRow("*.MP3 same as *.mp3") << QByteArray("*.MP3") << allMp3;
        QTest::newRow("* lists all but . and ..")
            << QByteArray("*")
            << QList<QByteArray>{".hidden.mp3", "a*b", "Album.mp3", "aXb", "bad\xff name.mp3", "gone.mp3",
                                 "notes.txt", "numbered", "pipe.mp3", "Song.MP3", "Track1.mp3", "track2.mp3",
                                 "track10.mp3", "Песня.MP3", "🎵.mp3"};
        QTest::newRow("? is one character") << QByteArray("TRACK?.mp3")
                                            << QList<QByteArray>{"Track1.mp3", "track2.mp3"};
        QTest::newRow("? is never none") << QByteArray("notes.tx?t") << QList<QByteArray>{};
        QTest::newRow("* inside a name") << QByteArray("t*k*0.MP3") << QList<QByteArray>{"track10.mp3"};
        QTest::newRow("? matches an invalid byte") << QByteArray("bad? name.*")
                                                   << QList<QByteArray>{"bad\xff name.mp3"};
        QTest::newRow("? is one character beyond 16 bits") << QByteArray("?.mp3") << QList<QByteArray>{"🎵.mp3"};
        QTest::newRow("Cyrillic without case") << QByteArray("пЕСНЯ.*") << QList<QByteArray>{"Песня.MP3"};
        QTest::newRow("no match") << QByteArray("*.wav") << QList<QByteArray>{};
        QTest::newRow("mask in a subfolder") << QByteArray("Album.mp3/*.MP3")
                                             << QList<QByteArray>{"inner.mp3"};
        QTest::newRow("leading zeros of a number do not count") << QByteArray("numbered/*")
                                                                << QList<QByteArray>{"track1.mp3", "track002.mp3", "track10.mp3"};

        // The folder part is never expanded.
        QTest::newRow("* in folder part is literal") << QByteArray("a*b/*.mp3") << QList<QByteArray>{"x.mp3"};
        QTest::newRow("? in folder part is literal") << QByteArray("a?b/*.mp3") << QList<QByteArray>{};
        QTest::newRow("literal under * folder") << QByteArray("*/inner.mp3") << QList<QByteArray>{};
        QTest::newRow("folder missing") << QByteArray("missing/*.mp3") << QList<QByteArray>{};
        QTest::newRow("folder is a file") << QByteArray("notes.txt/*") << QList<QByteArray>{};
    }

    void findsWhatThePatternNames()
    {
        QFETCH(QByteArray, relative);
        QFETCH(QList<QByteArray>, expected);
        QList<QByteArray> found;
        for (const QString& name : FindFiles(Pattern(relative)))
            found.append(PathToNative(name));
        QCOMPARE(found, expected);
        QCOMPARE(FileExists(Pattern(relative)), !expected.isEmpty());
        QCOMPARE(FilesExist({Pattern(relative)}), QList<bool>{!expected.isEmpty()});
    }

    // Many patterns at once, as a playlist's lines are asked: each answer is FileExists's for its
    // pattern, whatever else shares its folder or its mask, and in the patterns' order.
    void manyPatternsAreAnsweredAsEachAlone()
    {
        const QStringList patterns = {
            Pattern("*.MP3"),        Pattern("notes.txt"),    Pattern("*.flac"),
            Pattern("*.mp3"),        Pattern("missing.mp3"),  Pattern("numbered/track1?.mp3"),
            Pattern("numbered/*"),   Pattern("*.mp3"),        Pattern("missing/*"),
            Pattern("numbered/x*"),  Pattern("?"),            Pattern(""),
            Pattern("ПЕСНЯ.*"),      Pattern("🎵?mp3"),       Pattern("песня.mp"),
            // Masks that begin with "*": filed by their ending, or by a run between wildcards.
            Pattern("*3"),           Pattern("*ОТЕ*"),        Pattern("*?"),
            Pattern("*.m?3"),        Pattern("*есн*"),        Pattern("*zz*.mp3"),
            Pattern("*ack1?.*"),     Pattern("numbered/*1?.mp3"), Pattern("*nothing*"),
        };
        QList<bool> each;
        for (const QString& pattern : patterns)
            each.append(FileExists(pattern));
        QCOMPARE(FilesExist(patterns), each);
        QVERIFY(each.contains(true) && each.contains(false));
    }

    // Masks that share their ending but differ in a run between wildcards are told apart by that
    // run: each name is tried against the few masks whose run it holds, not against every mask
    // ending as it does. So 2,000 such lines over 20,000 names cost a few listings of the folder
    // (the bound is far above that, far below the hundreds of listings of trying every mask).
    void masksThatShareTheirEndingCostAboutOneListing()
    {
        QTemporaryDir big;
        QVERIFY(big.isValid());
        const QByteArray native = PathToNative(big.path());
        for (int i = 0; i < 20000; ++i) {
            const QByteArray path = native + "/track " + QByteArray::number(i) + " - Some Artist - A Song Title.mp3";
            const int descriptor = open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            QVERIFY(descriptor >= 0);
            close(descriptor);
        }
        QStringList patterns;
        for (int i = 0; i < 2000; ++i)
            patterns.append(big.path() + QStringLiteral("/*x%1?mp3").arg(i));

        const qint64 listing = LeastThreadTime(5, [&] {
            DIR* folder = opendir(native.constData());
            while (readdir(folder)) {
            }
            closedir(folder);
        });
        QList<bool> found;
        const qint64 search = LeastThreadTime(3, [&] { found = FilesExist(patterns, Entries::RegularFiles); });
        QVERIFY(!found.contains(true));
        QVERIFY2(search < 40 * listing, qPrintable(QStringLiteral("the search took %1 listings of the folder").arg(double(search) / listing)));
    }

    void patternWithoutFolderSearchesTheCurrentFolder()
    {
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_folder.path()));
        const QStringList masked = FindFiles(QStringLiteral("NOTES.*"));
        const bool literal = FileExists(QStringLiteral("notes.txt"));
        QVERIFY(QDir::setCurrent(previous));
        QCOMPARE(masked, QStringList{QStringLiteral("notes.txt")});
        QVERIFY(literal);
    }

    void emptyPatternFindsNothing()
    {
        QVERIFY(!FileExists(QString()));
        QVERIFY(FindFiles(QString()).isEmpty());
    }
};

PLAYER_TEST_MAIN(FileSearchTest)
#include "test_file_search.moc"
