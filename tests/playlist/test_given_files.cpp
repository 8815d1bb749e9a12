// Files given to the program (its command line, or a later launch) reach the window as the
// buttons' operations: they open over the restored playlist and the first plays, or with enqueue
// they are appended; folders are added as a folder is; bad paths end as the same dialog input
// would, with at most one error box.
#include "platform/core/NativePath.h"
#include "platform/core/PlatformError.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestMain.h"
#include "tests/support/WindowFixture.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <unistd.h>

class GivenFilesTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_root;
    QString Path(const QString& relative) const { return m_root.path() + QLatin1Char('/') + relative; }

    // A window whose last run left the playlist restored.mp3, other.mp3, with autoplay on.
    static void PrepareLastRun(WindowFixture& fixture, const QString& root)
    {
        const QString settings = fixture.SettingsFolder();
        MediaFixtures::WriteFileAt(settings + "/mpsett.ini", "[MP]\r\nautoplay=1\r\n");
        MediaFixtures::WriteFileAt(settings + "/mptemp.m3u", PathToNative(root + "/restored.mp3\r\n" + root + "/other.mp3\r\n"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        for (const char* name : {"restored.mp3", "other.mp3", "a.mp3", "b.wav", "album/2.mp3", "album/1.mp3",
                                 "album/cover.jpg", "lists/far.mp3", "caf\xe9.mp3"})
            MediaFixtures::WriteFileAt(Path(PathFromNative(name)), "media");
        MediaFixtures::WriteFileAt(Path("lists/list.m3u"), "far.mp3\r\n../a.mp3\r\nmissing.mp3\r\n");
        QVERIFY(QDir(m_root.path()).mkpath("empty"));
        // A folder with a playlist that cannot be read: a folder named as a playlist.
        MediaFixtures::WriteFileAt(Path("unreadable/1.mp3"), "media");
        QVERIFY(QDir(m_root.path()).mkpath("unreadable/list.m3u"));
    }

    // Qt cannot name a file that is not valid UTF-8, so the temporary folder could not remove it.
    void cleanupTestCase() { QCOMPARE(unlink((PathToNative(m_root.path()) + "/caf\xe9.mp3").constData()), 0); }

    // Given before the window has restored its last playlist: they wait for the restore. Opened,
    // they replace the restored list and the first plays, without the restored list starting
    // first; enqueued, they follow the restored list, which autoplay starts as on any start.
    void givenBeforeTheRestore_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<bool>("enqueue");
        QTest::addColumn<QStringList>("playlist");
        QTest::addColumn<QString>("firstOpened");
        QTest::addColumn<QString>("count");
        const QStringList files {"a.mp3", "b.wav"};
        QTest::newRow("open") << files << false << QStringList {"a.mp3", "b.wav"} << "a.mp3" << "Песен:\n2";
        QTest::newRow("enqueue") << files << true << QStringList {"restored.mp3", "other.mp3", "a.mp3", "b.wav"}
                                 << "restored.mp3" << "Песен: 4";
        QTest::newRow("open a folder") << QStringList {"album"} << false << QStringList {"album/1.mp3", "album/2.mp3"}
                                       << "album/1.mp3" << "Песен:\n2";
    }

    void givenBeforeTheRestore()
    {
        QFETCH(QStringList, given);
        QFETCH(bool, enqueue);
        QFETCH(QStringList, playlist);
        QFETCH(QString, firstOpened);
        QFETCH(QString, count);
        const QString root = m_root.path();
        WindowFixture fixture([&](WindowFixture& f) { PrepareLastRun(f, root); });
        TForm1& window = *fixture.window;
        QStringList paths;
        for (const QString& name : given)
            paths.append(Path(name));
        window.OpenFiles(paths, enqueue);
        QCOMPARE(window.ListBox1->Count(), 0);

        window.show();
        QTRY_VERIFY(!window.Panel3->isVisible());
        QStringList expected;
        for (const QString& name : playlist)
            expected.append(Path(name));
        QCOMPARE(window.ListBox1->Items(), expected);
        QCOMPARE(window.ListBox2->Count(), playlist.size());
        QCOMPARE(fixture.player.Calls, (QStringList {"Open " + Path(firstOpened), "Play"}));
        QCOMPARE(window.Label1->Caption(), count);
        QVERIFY(fixture.dialogs.Errors.isEmpty());
    }

    // Given while the window runs, over a playlist of one entry: what the list holds after, what the
    // player was told and how many error boxes came.
    // Thousands of paths at once (a file manager's selection of a whole collection): files and
    // folders alike reach the lists as one change, laid out and selected once. Row by
    // row, each laying the whole list out again, 100,000 paths took minutes.
    void manyPathsAreOneChangeOfTheLists_data()
    {
        QTest::addColumn<bool>("enqueue");
        QTest::newRow("open") << false;
        QTest::newRow("enqueue") << true;
    }

    void manyPathsAreOneChangeOfTheLists()
    {
        QFETCH(bool, enqueue);
        WindowFixture fixture;
        TForm1& window = *fixture.window;
        window.show();
        QTRY_VERIFY(!window.Panel3->isVisible());
        QStringList paths;
        for (int i = 0; i < 3000; ++i)
            paths.append(Path(i % 2 ? "a.mp3" : "b.wav"));
        paths.insert(1500, Path("album"));

        QSignalSpy pathRows(window.ListBox1->model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy nameRows(window.ListBox2->model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy selections(window.ListBox1->selectionModel(), &QItemSelectionModel::selectionChanged);
        window.OpenFiles(paths, enqueue);

        QCOMPARE(window.ListBox1->Count(), 3002);
        QCOMPARE(window.ListBox2->Count(), 3002);
        QCOMPARE(window.ListBox2->Item(1500), "1.mp3");
        QCOMPARE(pathRows.size(), 1);
        QCOMPARE(nameRows.size(), 1);
        QVERIFY2(selections.size() <= 3, qPrintable(QString::number(selections.size())));
    }

    void givenWhileRunning_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<bool>("enqueue");
        QTest::addColumn<QStringList>("playlist");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("errors");
        QTest::newRow("a playlist from another folder reads against its own")
            << QStringList {"b.wav", "lists/list.m3u"} << false << QStringList {"b.wav", "lists/far.mp3", "lists/../a.mp3"}
            << QStringList {"Open b.wav", "Play"} << 0;
        QTest::newRow("a folder adds its media files, by the folder masks")
            << QStringList {"album", "a.mp3"} << false << QStringList {"album/1.mp3", "album/2.mp3", "a.mp3"}
            << QStringList {"Open album/1.mp3", "Play"} << 0;
        QTest::newRow("a folder alone")
            << QStringList {"album"} << false << QStringList {"album/1.mp3", "album/2.mp3"}
            << QStringList {"Open album/1.mp3", "Play"} << 0;
        QTest::newRow("enqueued: appended, nothing plays")
            << QStringList {"album", "b.wav"} << true << QStringList {"other.mp3", "album/1.mp3", "album/2.mp3", "b.wav"}
            << QStringList {} << 0;
        QTest::newRow("a name that is not UTF-8 keeps its bytes")
            << QStringList {"caf\xef\xbf\xbd"} << false << QStringList {"caf\xef\xbf\xbd"} << QStringList {"Open caf\xef\xbf\xbd", "Play"} << 0;
        QTest::newRow("a missing file is taken, and playing it fails in one box")
            << QStringList {"gone.mp3"} << false << QStringList {"gone.mp3"} << QStringList {"Open gone.mp3"} << 1;
        QTest::newRow("a folder without media empties the list, and nothing plays")
            << QStringList {"empty"} << false << QStringList {} << QStringList {} << 0;
        QTest::newRow("a playlist that cannot be read: one box, the list stays parallel")
            << QStringList {"a.mp3", "missing.m3u"} << false << QStringList {"a.mp3"} << QStringList {} << 1;
        QTest::newRow("a folder whose playlist cannot be read: one box, what was read stays")
            << QStringList {"unreadable"} << false << QStringList {"unreadable/1.mp3"} << QStringList {} << 1;
    }

    void givenWhileRunning()
    {
        QFETCH(QStringList, given);
        QFETCH(bool, enqueue);
        QFETCH(QStringList, playlist);
        QFETCH(QStringList, calls);
        QFETCH(int, errors);
        // "\xef\xbf\xbd" in a row stands for the byte 0xE9, which a table of text cannot hold.
        const auto resolve = [&](const QString& name) {
            QString path = Path(name);
            path.replace(QStringLiteral("\uFFFD"), PathFromNative("\xe9.mp3"));
            return path;
        };
        WindowFixture fixture;
        fixture.player.FailingFiles = {Path("gone.mp3")};
        TForm1& window = *fixture.window;
        window.show();
        QTRY_VERIFY(!window.Panel3->isVisible());
        window.OpenFiles({Path("other.mp3")}, true);

        QStringList paths;
        for (const QString& name : given)
            paths.append(resolve(name));
        try {
            window.OpenFiles(paths, enqueue);
        } catch (const PlatformError& error) {
            fixture.dialogs.ShowError(error.Message()); // as the program's error box shows it
        }

        QStringList expected;
        for (const QString& name : playlist)
            expected.append(resolve(name));
        QCOMPARE(window.ListBox1->Items(), expected);
        QCOMPARE(window.ListBox2->Count(), window.ListBox1->Count());
        QCOMPARE(window.ListBox3->Count(), 0);
        QStringList expectedCalls;
        for (const QString& call : calls)
            expectedCalls.append(call.startsWith("Open ") ? "Open " + resolve(call.mid(5)) : call);
        QCOMPARE(fixture.player.Calls, expectedCalls);
        QCOMPARE(fixture.dialogs.Errors.size(), errors);
        // The count, as the dialogs write it: on two lines after opening, on one after adding;
        // also when a playlist among the files could not be read.
        const QString count = QString::number(window.ListBox1->Count());
        QCOMPARE(window.Label1->Caption(), enqueue ? "Песен: " + count : "Песен:\n" + count);
    }

    // Our own ways in keep the current entry: files enqueued while an entry plays or is paused go
    // to the end, and that entry stays selected and goes on as it was ("Добавить файл" selects the
    // first entry instead).
    void enqueuedKeepTheCurrentEntry_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::newRow("playing") << false;
        QTest::newRow("paused") << true;
    }

    void enqueuedKeepTheCurrentEntry()
    {
        QFETCH(bool, paused);
        WindowFixture fixture;
        TForm1& window = *fixture.window;
        window.show();
        QTRY_VERIFY(!window.Panel3->isVisible());
        window.OpenFiles({Path("other.mp3"), Path("a.mp3")}, true);
        window.PlayEntry(1);
        if (paused)
            window.Pause();
        const TMPModes mode = window.MediaPlayer1.Mode();
        fixture.player.Calls.clear();

        window.OpenFiles({Path("album"), Path("b.wav")}, true);
        QCOMPARE(window.ListBox1->Count(), 5);
        QCOMPARE(window.ListBox1->ItemIndex(), 1);
        QCOMPARE(window.ListBox2->ItemIndex(), 1);
        QCOMPARE(window.MediaPlayer1.FileName, Path("a.mp3"));
        QCOMPARE(window.MediaPlayer1.Mode(), mode);
        QVERIFY(fixture.player.Calls.isEmpty());
    }
};

PLAYER_TEST_MAIN(GivenFilesTest)
#include "test_given_files.moc"
