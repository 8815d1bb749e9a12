// What the engine is handed for a file of the playlist: a local file as itself, a MIDI file as the
// stream FluidSynth renders, a CD track file as the disc's track; and the files it is never handed,
// each with its reason.
#include "platform/core/NativePath.h"
#include "platform/core/PlatformError.h"
#include "platform/engine/CdTrack.h"
#include "platform/engine/EngineSource.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <future>
#include <thread>

#include <fcntl.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// One note of a piano, as a MIDI file of one track.
const QByteArray kOneNote = QByteArray("MThd\0\0\0\6\0\0\0\1\0\x60", 14)
    + QByteArray("MTrk\0\0\0\x0C", 8) + QByteArray("\0\x90\x3C\x40\x60\x80\x3C\x40\0\xFF\x2F\0", 12);

// A CD track file ("RIFF" … "CDDA") for track 3.
QByteArray CdTrackFile()
{
    QByteArray bytes = QByteArray("RIFF\x24\0\0\0CDDAfmt \x18\0\0\0\1\0", 22) + char(3) + QByteArray(1, '\0');
    bytes.resize(CdTrack::kFileSize, '\x07');
    return bytes;
}

// A file made in the test's folder; gives the path to look at.
using MakeFile = std::function<QString(const QString& folder)>;

MakeFile Written(const QString& name, const QByteArray& content)
{
    return [=](const QString& folder) { return MediaFixtures::WriteFile(folder, name, content); };
}

} // namespace

class EngineSourceTest : public QObject {
    Q_OBJECT

private slots:
    void refusedFiles_data()
    {
        QTest::addColumn<MakeFile>("make");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no name") << MakeFile([](const QString&) { return QString(); }) << "не задано имя файла";
        QTest::newRow("missing") << MakeFile([](const QString& folder) { return folder + "/gone.mp3"; })
                                 << "файл не существует";
        QTest::newRow("below a file") << MakeFile([](const QString& folder) {
            return MediaFixtures::WriteFile(folder, "plain.mp3", "x") + "/inner.mp3";
        }) << "файл не существует";
        QTest::newRow("folder") << MakeFile([](const QString& folder) {
            QDir(folder).mkdir("album.mp3");
            return folder + "/album.mp3";
        }) << "это каталог, а не файл";
        QTest::newRow("pipe") << MakeFile([](const QString& folder) {
            const QString path = folder + "/pipe.mp3";
            return mkfifo(PathToNative(path).constData(), 0600) == 0 ? path : QString();
        }) << "это не обычный файл";
        QTest::newRow("empty") << Written("empty.mp3", {}) << "файл пустой";
    }

    void refusedFiles()
    {
        QFETCH(MakeFile, make);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        const QString refusal = ErrorOf([&] { EngineSourceFor(make(folder.path())); });
        QVERIFY2(refusal.startsWith(reason), qPrintable(refusal));
    }

    void whatTheEngineLoads_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("urlPrefix");
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<bool>("midi");
        QTest::newRow("a media file: itself, by its name") << "tone, live.mp3" << QByteArray("ID3 not decoded here")
                                                           << QByteArray("fdclose://")
                                                           << QByteArray("force-media-title=%14%tone, live.mp3") << false;
        QTest::newRow("a name that is not UTF-8: its bytes") << PathFromNative("t\xE9st.mp3") << QByteArray("x")
                                                             << QByteArray("fdclose://")
                                                             << QByteArray("force-media-title=%8%t\xE9st.mp3") << false;
        QTest::newRow("MIDI: the rendered stream") << "song.mid" << kOneNote << QByteArray("brovex-midi://")
                                                   << QByteArray("force-media-title=%8%song.mid") << true;
        QTest::newRow("MIDI under another name") << "song.mp3" << kOneNote << QByteArray("brovex-midi://")
                                                 << QByteArray("force-media-title=%8%song.mp3") << true;
    }

    void whatTheEngineLoads()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, urlPrefix);
        QFETCH(QByteArray, options);
        QFETCH(bool, midi);
        QTemporaryDir folder;
        const QString path = MediaFixtures::WriteFile(folder.path(), name, content);
        struct stat checked {};
        QCOMPARE(stat(PathToNative(path).constData(), &checked), 0);
        const EngineSource source = EngineSourceFor(path);
        QVERIFY2(source.Url.startsWith(urlPrefix), source.Url.constData());
        QCOMPARE(source.FileOptions, options);
        QCOMPARE(source.Midi, midi);
        // The URL names the open file that was checked, and it stays that file whatever is put at
        // its path afterwards: the path is never opened again.
        bool isNumber = false;
        const int fd = source.Url.mid(urlPrefix.size()).toInt(&isNumber);
        QVERIFY(isNumber);
        QCOMPARE(unlink(PathToNative(path).constData()), 0);
        QCOMPARE(mkfifo(PathToNative(path).constData(), 0600), 0);
        struct stat opened {};
        QCOMPARE(fstat(fd, &opened), 0);
        QCOMPARE(opened.st_ino, checked.st_ino);
        QVERIFY(S_ISREG(opened.st_mode));
        // Qt cannot name a file whose name is not UTF-8 to remove it with its folder.
        QCOMPARE(unlink(PathToNative(path).constData()), 0);
    }

    // A file swapped for a pipe after the player looked at it, and before it opens it, is refused
    // at once for what it is then: the open never waits for a writer. (Here the pipe is there from
    // the start; a writer comes after 3 s, to end a wait that should not happen.)
    void pipeAtTheOpenIsRefusedAtOnce()
    {
        QTemporaryDir folder;
        const QByteArray pipe = PathToNative(folder.filePath("swapped.mp3"));
        QCOMPARE(mkfifo(pipe.constData(), 0600), 0);
        std::promise<void> returned;
        std::thread rescue([&pipe, returnedFuture = returned.get_future()] {
            if (returnedFuture.wait_for(std::chrono::seconds(3)) == std::future_status::ready)
                return;
            if (const int writer = open(pipe.constData(), O_WRONLY | O_NONBLOCK); writer >= 0)
                close(writer);
        });
        QElapsedTimer clock;
        clock.start();
        const QString error = ErrorOf([&] { EngineSourceFor(PathFromNative(pipe)); });
        const qint64 elapsed = clock.elapsed();
        returned.set_value();
        rescue.join();
        QVERIFY2(elapsed < 1000, qPrintable(QStringLiteral("the open waited %1 ms").arg(elapsed)));
        QVERIFY2(error.startsWith("это не обычный файл"), qPrintable(error));
    }

    // A CD track file, by its name or by its content, is the disc's track; this machine has no
    // drive. A ".cda" file that is not one is refused for what it is.
    void cdTrackFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        QTest::newRow("by its name") << "Track03.cda" << CdTrackFile() << "в дисководе нет аудио CD";
        QTest::newRow("by its content") << "Track03.wav" << CdTrackFile() << "в дисководе нет аудио CD";
        QTest::newRow("a .cda that is not one") << "Track03.cda" << QByteArray("RIFF") << "это не файл дорожки CD";
    }

    void cdTrackFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        if (QFile::exists(CdTrack::kDrive))
            QSKIP("this machine has a CD drive");
        QTemporaryDir folder;
        try {
            EngineSourceFor(MediaFixtures::WriteFile(folder.path(), name, content));
            QFAIL("a CD track was handed over without a disc");
        } catch (const PlatformError& failure) {
            QCOMPARE(failure.Message(), error);
        }
    }

    // A relative name is taken against the current folder: the engine would read "av://…" as a
    // protocol.
    void relativeNamesBecomeAbsolute()
    {
        QCOMPARE(AbsoluteEnginePath(QStringLiteral("av://lavfi:sine")), QDir::currentPath() + "/av://lavfi:sine");
        QCOMPARE(AbsoluteEnginePath(QStringLiteral("/music/a.mp3")), QStringLiteral("/music/a.mp3"));
        QCOMPARE(AbsoluteEnginePath(QString()), QString());
    }
};

PLAYER_TEST_MAIN(EngineSourceTest)
#include "test_engine_source.moc"
