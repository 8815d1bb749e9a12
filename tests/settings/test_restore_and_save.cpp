// The restore at the first activation and the save at close, on real files in a private settings
// folder: the first run, the modes and their controls, the last-run playlist with autoplay, values
// written in place, and the bad inputs a user's folder can hold.
#include "platform/files/BackgroundFileLookups.h"
#include "platform/files/IniFile.h"
#include "platform/files/MoveAside.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/RerunAsNobody.h"
#include "tests/support/TestMain.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowInput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <functional>
#include <tuple>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Prepare = std::function<void(WindowFixture&)>;
// What the user does in a run, given the folder of the files that stayed and the drive's.
using Use = std::function<void(WindowFixture&, const QString& music, const QString& drive)>;

QString SettingsFile(const WindowFixture& fixture)
{
    return fixture.SettingsFolder() + "/mpsett.ini";
}

QString LastRunPlaylist(const WindowFixture& fixture)
{
    return fixture.SettingsFolder() + "/mptemp.m3u";
}

// The file's bytes, or "<folder>" for a folder in its place.
QByteArray Contents(const QString& path)
{
    if (QFileInfo(path).isDir())
        return "<folder>";
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<cannot open " + path.toUtf8() + ">";
    return file.readAll();
}

// Prepares the settings folder with these files before the window is built.
Prepare WithFiles(const QByteArray& settings, const QByteArray& lastRun = {})
{
    return [=](WindowFixture& fixture) {
        if (!settings.isNull())
            MediaFixtures::WriteFileAt(SettingsFile(fixture), settings);
        if (!lastRun.isNull())
            MediaFixtures::WriteFileAt(LastRunPlaylist(fixture), lastRun);
    };
}

Prepare WithFolderInPlaceOf(const QString& name)
{
    return [=](WindowFixture& fixture) { QVERIFY(QDir().mkpath(fixture.SettingsFolder() + '/' + name)); };
}

const QByteArray kFirstRunSettings =
    "[Form]\r\nleft=0\r\ntop=0\r\n[MP]\r\nrandom=0\r\npovtor=0\r\nlist=0\r\nautoplay=0\r\n";

} // namespace

Q_DECLARE_METATYPE(Prepare)
Q_DECLARE_METATYPE(Use)

class RestoreAndSaveTest : public QObject {
    Q_OBJECT

private slots:
    void firstRunThenCloseWritesTheDefaults();
    void restoresModesAndTheirControls_data();
    void restoresModesAndTheirControls();
    void autoplayPlaysTheFirstOfThreeRestoredFiles();
    void autoplayWithoutPlaylistOnlyDisablesTheBar();
    void autoplayErrorIsShownAndThePlayerStillOpens();
    void emptyLastRunPlaylistRestoresNothing();
    void entriesOfAnAbsentDriveAreKeptInTheirPlaces_data();
    void entriesOfAnAbsentDriveAreKeptInTheirPlaces();
    void entriesComeBackWhenTheirDriveDoes_data();
    void entriesComeBackWhenTheirDriveDoes();
    void returningEntriesAreLookedForAwayFromTheWindow();
    void engineStartsAheadOnlyForALastRunPlaylist_data();
    void engineStartsAheadOnlyForALastRunPlaylist();
    void closeWritesTheCurrentValuesInPlace();
    void restoreRunsOnceHoweverOftenTheWindowIsActivated();
    void unreadableSettingsAreMovedAsideAndWrittenAnew_data();
    void unreadableSettingsAreMovedAsideAndWrittenAnew();
    void overlongDialogFolderCostsOneBoxAtMost();
    void garbageSettingsGiveDefaultsAndAreKept();
    void settingsFolderThatCannotBeCreated();
    void settingsFolderGoneWhileRunningIsMadeAgain_data();
    void secondWindowKeepsTheFirstWindowsList_data();
    void secondWindowKeepsTheFirstWindowsList();
    void settingsFolderGoneWhileRunningIsMadeAgain();
    void unreadableLastRunPlaylistIsReportedAndMovedAside_data();
    void unreadableLastRunPlaylistIsReportedAndMovedAside();
    void filesMovedAsideNeverReplaceEachOther();
    void temporaryFilesOfKilledSavesAreRemovedAtStart();
};

void RestoreAndSaveTest::firstRunThenCloseWritesTheDefaults()
{
    WindowFixture fixture([](WindowFixture& f) { f.volume.Volume = 0x20008000; });
    TForm1& window = *fixture.window;
    window.FormActivate();
    QCOMPARE(window.pos(), QPoint(0, 0));
    QVERIFY(window.Panel3->isHidden());
    QCOMPARE(window.ListBox1->Count(), 0);

    window.FormClose();
    // The design's six keys, then the level the user left in a section of the player's own.
    QCOMPARE(Contents(SettingsFile(fixture)), kFirstRunSettings + "[Brovex]\r\nvolume=32768\r\n");
    QVERIFY(QFileInfo::exists(LastRunPlaylist(fixture)));
    QCOMPARE(Contents(LastRunPlaylist(fixture)), QByteArray());
    // The start level goes back on both channels.
    QCOMPARE(fixture.volume.SetVolumeCalls.last(), 0x80008000u);
    QCOMPARE(window.Label2->Caption(), "------");
    QVERIFY2(fixture.dialogs.Errors.isEmpty(), qPrintable(fixture.dialogs.Errors.join('\n')));
}

void RestoreAndSaveTest::restoresModesAndTheirControls_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<Repeat>("repeatMode");
    QTest::addColumn<int>("checkedRadio");
    QTest::addColumn<bool>("random");
    QTest::addColumn<bool>("fullPaths");
    QTest::addColumn<bool>("autoPlay");
    QTest::addColumn<QPoint>("position");

    QTest::newRow("povtor 10: no repeat") << QByteArray("[MP]\npovtor=10\n") << Repeat::None << 3 << false << false << false << QPoint(0, 0);
    QTest::newRow("povtor 1: repeat the track") << QByteArray("[MP]\npovtor=1\n") << Repeat::Track << 1 << false << false << false << QPoint(0, 0);
    QTest::newRow("povtor 0: repeat the list") << QByteArray("[MP]\npovtor=0\n") << Repeat::List << 2 << false << false << false << QPoint(0, 0);
    QTest::newRow("povtor 5 stays 5 on repeat the list") << QByteArray("[MP]\npovtor=5\n") << static_cast<Repeat>(5) << 2 << false << false << false << QPoint(0, 0);
    QTest::newRow("povtor -7 stays -7 on repeat the list") << QByteArray("[MP]\npovtor=-7\n") << static_cast<Repeat>(-7) << 2 << false << false << false << QPoint(0, 0);
    QTest::newRow("random 2 is true") << QByteArray("[MP]\nrandom=2\n") << Repeat::List << 2 << true << false << false << QPoint(0, 0);
    QTest::newRow("random yes is the default") << QByteArray("[MP]\nrandom=yes\n") << Repeat::List << 2 << false << false << false << QPoint(0, 0);
    QTest::newRow("list 1 shows the full paths") << QByteArray("[MP]\nlist=1\n") << Repeat::List << 2 << false << true << false << QPoint(0, 0);
    QTest::newRow("autoplay -1 is true") << QByteArray("[MP]\nautoplay=-1\n") << Repeat::List << 2 << false << false << true << QPoint(0, 0);
    QTest::newRow("everything, mixed case, blanks and hex")
        << QByteArray("[form]\r\nLEFT = 0x10\r\nTop=$20\r\n[mp]\r\nRandom=1\r\nPOVTOR= 10\r\nList=1\r\nautoPlay=1\r\n")
        << Repeat::None << 3 << true << true << true << QPoint(16, 32);
    QTest::newRow("a position on the screen is applied exactly")
        << QByteArray("[Form]\nleft=-7\ntop=301\n") << Repeat::List << 2 << false << false << false << QPoint(-7, 301);
}

void RestoreAndSaveTest::restoresModesAndTheirControls()
{
    QFETCH(QByteArray, settings);
    QFETCH(Repeat, repeatMode);
    QFETCH(int, checkedRadio);
    QFETCH(bool, random);
    QFETCH(bool, fullPaths);
    QFETCH(bool, autoPlay);
    QFETCH(QPoint, position);

    WindowFixture fixture(WithFiles(settings));
    TForm1& window = *fixture.window;
    window.FormActivate();

    QCOMPARE(window.RepeatMode, repeatMode);
    const QList<QRadioButton*> radios {window.RadioButton1, window.RadioButton2, window.RadioButton3};
    for (int i = 0; i < radios.size(); ++i)
        QCOMPARE(radios[i]->isChecked(), i + 1 == checkedRadio);
    QCOMPARE(window.RandomOrder, random);
    QCOMPARE(window.Image9->PictureName(), random ? "RND1" : "RND11");
    QCOMPARE(window.ShowFullPaths, fullPaths);
    QCOMPARE(window.ListBox1->isHidden(), !fullPaths);
    QCOMPARE(window.ListBox2->isHidden(), fullPaths);
    QCOMPARE(window.Image10->PictureName(), fullPaths ? "P" : "N");
    QCOMPARE(window.AutoPlay, autoPlay);
    QCOMPARE(window.pos(), position);
    QVERIFY(window.Panel3->isHidden());

    // The close writes the repeat mode back as read, a value the buttons never set included, so
    // that the next run finds it again.
    window.FormClose();
    QCOMPARE(TIniFile(SettingsFile(fixture)).ReadInteger("MP", "povtor", -1), static_cast<int>(repeatMode));
    QVERIFY2(fixture.dialogs.Errors.isEmpty(), qPrintable(fixture.dialogs.Errors.join('\n')));
}

void RestoreAndSaveTest::autoplayPlaysTheFirstOfThreeRestoredFiles()
{
    QTemporaryDir music;
    for (const char* name : {"b.ogg", "c d.wav"})
        MediaFixtures::WriteFileAt(music.filePath(name), "media");
    const QByteArray folder = music.path().toUtf8();
    WindowFixture fixture(WithFiles("[MP]\r\nautoplay=1\r\n",
                                    "#EXTM3U\r\n#EXTINF:3,first\r\na.mp3\r\n" + folder + "/b.ogg\n"
                                    + folder + "/missing.mp3\r" + folder + "/c d.wav\r\n"));
    MediaFixtures::WriteFileAt(fixture.SettingsFolder() + "/a.mp3", "media");
    TForm1& window = *fixture.window;
    window.FormActivate();

    const QString first = fixture.SettingsFolder() + "/a.mp3";
    QCOMPARE(window.ListBox1->Items(), (QStringList {first, folder + "/b.ogg", folder + "/c d.wav"}));
    QCOMPARE(window.ListBox2->Items(), (QStringList {"a.mp3", "b.ogg", "c d.wav"}));
    QCOMPARE(window.ListBox3->Count(), 0);
    QCOMPARE(window.ListBox1->ItemIndex(), 0);
    QCOMPARE(window.ListBox2->ItemIndex(), 0);
    QCOMPARE(fixture.player.Calls, (QStringList {"Open " + first, "Play"}));
    QCOMPARE(window.Label1->Caption(), "Песен:"); // the restore leaves the count alone
    QVERIFY(window.Panel3->isHidden());

    // The close stops the track before it saves, and writes the playlist as full paths; the
    // missing file's line stays in its place.
    window.FormClose();
    QCOMPARE(fixture.player.Calls.last(), "Stop");
    QCOMPARE(Contents(LastRunPlaylist(fixture)),
             first.toUtf8() + "\r\n" + folder + "/b.ogg\r\n" + folder + "/missing.mp3\r\n" + folder
                 + "/c d.wav\r\n");
    QVERIFY(Contents(SettingsFile(fixture)).contains("autoplay=1\r\n"));
}

void RestoreAndSaveTest::autoplayWithoutPlaylistOnlyDisablesTheBar()
{
    WindowFixture fixture(WithFiles("[MP]\nautoplay=1\n"));
    TForm1& window = *fixture.window;
    window.FormActivate();
    QVERIFY(!window.Panel1->isEnabled());
    QVERIFY(fixture.player.Calls.isEmpty());
    QVERIFY(window.Panel3->isHidden());
}

void RestoreAndSaveTest::autoplayErrorIsShownAndThePlayerStillOpens()
{
    WindowFixture fixture(WithFiles("[MP]\nautoplay=1\n", "broken.mp3\nfine.mp3\n"));
    const QString broken = fixture.SettingsFolder() + "/broken.mp3";
    MediaFixtures::WriteFileAt(broken, "media");
    MediaFixtures::WriteFileAt(fixture.SettingsFolder() + "/fine.mp3", "media");
    fixture.player.FailingFiles.insert(broken);
    TForm1& window = *fixture.window;
    window.FormActivate();

    QCOMPARE(fixture.dialogs.Errors.size(), 1);
    QVERIFY2(fixture.dialogs.Errors[0].contains(broken), qPrintable(fixture.dialogs.Errors[0]));
    QVERIFY(window.Panel3->isHidden());
    QCOMPARE(window.ListBox1->Count(), 2);
}

void RestoreAndSaveTest::emptyLastRunPlaylistRestoresNothing()
{
    WindowFixture fixture(WithFiles({}, ""));
    TForm1& window = *fixture.window;
    window.FormActivate();
    QCOMPARE(window.ListBox1->Count(), 0);
    QCOMPARE(window.ListBox2->Count(), 0);
    QCOMPARE(window.ListBox1->ItemIndex(), -1);
    QCOMPARE(window.ListBox2->ItemIndex(), -1);
    QVERIFY(fixture.dialogs.Errors.isEmpty());
}

void RestoreAndSaveTest::entriesOfAnAbsentDriveAreKeptInTheirPlaces_data()
{
    QTest::addColumn<Use>("use");
    // The last-run playlist written at close, as names: a.mp3 is in the music folder, the others
    // on the drive.
    QTest::addColumn<QStringList>("written");

    QTest::newRow("closed as it was") << Use([](WindowFixture&, const QString&, const QString&) {})
                                      << QStringList {"b.mp3", "a.mp3", "c.mp3", "d.mp3"};
    QTest::newRow("a file added") << Use([](WindowFixture& f, const QString& music, const QString&) {
        f.dialogs.OpenAnswers.push_back(QStringList {music + "/e.mp3"});
        f.window->Image13Click();
    }) << QStringList {"b.mp3", "a.mp3", "c.mp3", "d.mp3", "e.mp3"};
    QTest::newRow("the list cleared") << Use([](WindowFixture& f, const QString&, const QString&) {
        f.window->Image14Click();
    }) << QStringList {};
    QTest::newRow("another list opened") << Use([](WindowFixture& f, const QString& music, const QString&) {
        f.dialogs.OpenAnswers.push_back(QStringList {music + "/e.mp3"});
        f.window->Im1Click();
    }) << QStringList {"e.mp3"};
    // The drive is back and its folder added: its files are shown, and written once, as shown.
    QTest::newRow("the drive back and added") << Use([](WindowFixture& f, const QString&, const QString& drive) {
        QVERIFY(QDir().rename(drive + "-away", drive));
        f.dialogs.DirectoryAnswers.push_back(drive);
        f.window->Image12Click();
    }) << QStringList {"a.mp3", "b.mp3", "c.mp3", "d.mp3"};
}

// Three of the four files of the last run are on a drive that is not mounted at the start: the
// list shows the one there, and the close does not lose the three others.
void RestoreAndSaveTest::entriesOfAnAbsentDriveAreKeptInTheirPlaces()
{
    QFETCH(Use, use);
    QFETCH(QStringList, written);

    QTemporaryDir files;
    const QString music = files.filePath("music");
    const QString drive = files.filePath("drive");
    const auto pathOf = [&](const QString& name) { return (name < "b" || name == "e.mp3" ? music : drive) + '/' + name; };
    for (const QString name : {"a.mp3", "e.mp3", "b.mp3", "c.mp3", "d.mp3"})
        MediaFixtures::WriteFileAt(pathOf(name), "media");
    QByteArray lastRun;
    for (const QString name : {"b.mp3", "a.mp3", "c.mp3", "d.mp3"})
        lastRun += pathOf(name).toUtf8() + "\r\n";
    QVERIFY(QDir().rename(drive, drive + "-away"));

    WindowFixture fixture(WithFiles(kFirstRunSettings, lastRun));
    TForm1& window = *fixture.window;
    window.FormActivate();
    QCOMPARE(window.ListBox1->Items(), QStringList {pathOf("a.mp3")});
    QCOMPARE(window.ListBox2->Items(), QStringList {"a.mp3"});

    use(fixture, music, drive);
    window.FormClose();
    QByteArray expected;
    for (const QString& name : written)
        expected += pathOf(name).toUtf8() + "\r\n";
    QCOMPARE(Contents(LastRunPlaylist(fixture)), expected);
    QVERIFY2(fixture.dialogs.Errors.isEmpty(), qPrintable(fixture.dialogs.Errors.join('\n')));

    // With the drive back, the next start shows every entry written.
    if (!QFileInfo::exists(drive))
        QVERIFY(QDir().rename(drive + "-away", drive));
    WindowFixture next(WithFiles(kFirstRunSettings, expected));
    next.window->FormActivate();
    QCOMPARE(next.window->ListBox2->Items(), written);
}

void RestoreAndSaveTest::entriesComeBackWhenTheirDriveDoes_data()
{
    // How the drive's files come back while the window runs: its folder renamed back; two folders
    // that were not there made one after the other, then the files in the inner one; or the drive
    // mounted on its folder, there and empty from the start.
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("playing");
    for (const QString way : {"renamed back", "two levels made", "mounted"}) {
        QTest::addRow("%s, stopped", qPrintable(way)) << way << false;
        QTest::addRow("%s, playing", qPrintable(way)) << way << true;
    }
}

// The last run's list is b a c f e d: a and e are in the music folder, f on a drive that stays
// away, the others on a drive that is away at the start and comes back while the window runs.
// Its entries come back to their places at once, as one change, the selection where it was (on
// the playing entry while one plays) and what plays next decided again; the close writes each
// entry once, f in its place.
void RestoreAndSaveTest::entriesComeBackWhenTheirDriveDoes()
{
    QFETCH(QString, way);
    QFETCH(bool, playing);

    QTemporaryDir files;
    const QString music = files.filePath("music");
    const QString drive = files.filePath(way == "two levels made" ? "usb/deep" : "drive");
    const QString away = files.filePath("drive-away");
    const auto pathOf = [&](const QString& name) {
        if (name == "a.mp3" || name == "e.mp3")
            return music + '/' + name;
        return (name == "f.mp3" ? files.filePath("other") : drive) + '/' + name;
    };
    for (const QString name : {"a.mp3", "e.mp3"})
        MediaFixtures::WriteFileAt(pathOf(name), "media");
    if (way != "two levels made") {
        for (const QString name : {"b.mp3", "c.mp3", "d.mp3"})
            MediaFixtures::WriteFileAt(away + '/' + name, "media");
    }
    if (way == "mounted")
        QVERIFY(QDir().mkdir(drive));
    bool mounted = false;
    const auto unmount = qScopeGuard([&] {
        if (mounted)
            ::umount2(qPrintable(drive), MNT_DETACH);
    });
    const QStringList lastRunNames {"b.mp3", "a.mp3", "c.mp3", "f.mp3", "e.mp3", "d.mp3"};
    QByteArray lastRun;
    for (const QString& name : lastRunNames)
        lastRun += pathOf(name).toUtf8() + "\r\n";

    BackgroundFileLookups lookups;
    WindowFixture fixture([&](WindowFixture& f) {
        f.lookupsUsed = &lookups;
        WithFiles(kFirstRunSettings, lastRun)(f);
    });
    TForm1& window = *fixture.window;
    window.FormActivate();
    QTRY_COMPARE(window.ListBox2->Items(), (QStringList {"a.mp3", "e.mp3"}));
    if (playing) {
        window.PlayEntry(1);
        QTRY_COMPARE(fixture.player.NextFile, pathOf("a.mp3"));
    }
    // The watch is set after the first look answers: give it the time.
    QTest::qWait(300);

    if (way == "renamed back") {
        QVERIFY(QDir().rename(away, drive));
    } else if (way == "two levels made") {
        QVERIFY(QDir().mkdir(QFileInfo(drive).path()));
        QTest::qWait(200);
        QVERIFY(QDir().mkdir(drive));
        QTest::qWait(200);
        for (const QString name : {"b.mp3", "c.mp3", "d.mp3"})
            MediaFixtures::WriteFileAt(drive + '/' + name, "media");
    } else {
        mounted = ::mount(qPrintable(away), qPrintable(drive), nullptr, MS_BIND, nullptr) == 0;
        if (!mounted)
            QSKIP("mounting needs the right to mount");
    }
    const QStringList returned {"b.mp3", "a.mp3", "c.mp3", "e.mp3", "d.mp3"};
    QTRY_COMPARE_WITH_TIMEOUT(window.ListBox2->Items(), returned, 10000);
    QCOMPARE(window.ListBox1->Items().size(), returned.size());
    QCOMPARE(window.ListBox1->Item(0), pathOf("b.mp3"));
    const int selected = playing ? 3 : 1;
    QCOMPARE(window.ListBox1->ItemIndex(), selected);
    QCOMPARE(window.ListBox2->ItemIndex(), selected);
    QTRY_COMPARE(fixture.player.NextFile, playing ? pathOf("d.mp3") : QString());
    if (playing)
        QCOMPARE(window.PlayingEntry(), 3);

    // One change: one undo takes every entry back out, and the selection back where it was.
    window.UndoListChange();
    QCOMPARE(window.ListBox2->Items(), (QStringList {"a.mp3", "e.mp3"}));
    QCOMPARE(window.ListBox1->ItemIndex(), playing ? 1 : 0);
    QTRY_COMPARE(fixture.player.NextFile, playing ? pathOf("a.mp3") : QString());
    // Taken back out, they are not awaited any more: a later change in a folder still watched (the
    // one nearest the drive that stays away) brings them in no more.
    MediaFixtures::WriteFileAt(files.filePath("later.txt"), "later");
    QTest::qWait(500);
    QCOMPARE(window.ListBox2->Items(), (QStringList {"a.mp3", "e.mp3"}));
    window.RedoListChange();
    QCOMPARE(window.ListBox2->Items(), returned);

    window.FormClose();
    QByteArray expected;
    for (const QString& name : lastRunNames)
        expected += pathOf(name).toUtf8() + "\r\n";
    QCOMPARE(Contents(LastRunPlaylist(fixture)), expected);
    QVERIFY2(fixture.dialogs.Errors.isEmpty(), qPrintable(fixture.dialogs.Errors.join('\n')));
}

// The window only asks whether the files are back: the look runs as a look at the disk, and the
// entries come when it answers. A whole list that was away comes back with its first entry current.
void RestoreAndSaveTest::returningEntriesAreLookedForAwayFromTheWindow()
{
    QTemporaryDir files;
    const QString drive = files.filePath("drive");
    MediaFixtures::WriteFileAt(drive + "/a.mp3", "media");
    MediaFixtures::WriteFileAt(drive + "/b.mp3", "media");
    QVERIFY(QDir().rename(drive, drive + "-away"));
    WindowFixture fixture(WithFiles(kFirstRunSettings, (drive + "/a.mp3\r\n" + drive + "/b.mp3\r\n").toUtf8()));
    TForm1& window = *fixture.window;
    window.FormActivate();
    QCOMPARE(window.ListBox1->Count(), 0);

    fixture.lookups.Hold = true;
    QVERIFY(QDir().rename(drive + "-away", drive));
    QTRY_COMPARE(fixture.lookups.Held(), 1);
    QCOMPARE(window.ListBox1->Count(), 0);
    fixture.lookups.AnswerAll();
    QCOMPARE(window.ListBox2->Items(), (QStringList {"a.mp3", "b.mp3"}));
    QCOMPARE(window.ListBox1->ItemIndex(), 0);
}

void RestoreAndSaveTest::closeWritesTheCurrentValuesInPlace()
{
    const QByteArray before = "; Brovex Player\r\n[form]\r\nLeft=10\r\nTOP = 20\r\n[Other]\r\nkeep=me\r\n"
                              "[MP]\r\npovtor=0\r\nextra=1\r\n";
    WindowFixture fixture(WithFiles(before));
    TForm1& window = *fixture.window;
    window.show();
    QTRY_VERIFY(window.Panel3->isHidden());
    QCOMPARE(window.pos(), QPoint(10, 20));

    // Changes during the run live in memory until the close; the user moves the window.
    window.move(33, 44);
    window.Image9Click();
    window.RadioButton3->click();
    window.ShowFullPaths = true;
    window.Image16Click();
    QCOMPARE(Contents(SettingsFile(fixture)), before);

    window.FormClose();
    QCOMPARE(Contents(SettingsFile(fixture)),
             QByteArray("; Brovex Player\r\n[form]\r\nLeft=33\r\nTOP=44\r\n[Other]\r\nkeep=me\r\n"
                        "[MP]\r\npovtor=10\r\nextra=1\r\nrandom=1\r\nlist=1\r\nautoplay=1\r\n"
                        "[Brovex]\r\nvolume=65535\r\n"));
}

void RestoreAndSaveTest::restoreRunsOnceHoweverOftenTheWindowIsActivated()
{
    WindowFixture fixture(WithFiles({}, "a.mp3\r\n"));
    MediaFixtures::WriteFileAt(fixture.SettingsFolder() + "/a.mp3", "media");
    TForm1& window = *fixture.window;
    QVERIFY(!window.Panel3->isHidden());

    window.show();
    QTRY_VERIFY(window.Panel3->isHidden());
    for (int i = 0; i < 3; ++i) {
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&window, &activate);
        window.hide();
        window.show();
    }
    QCoreApplication::processEvents();
    QCOMPARE(window.ListBox1->Count(), 1);

    // Closed once, however often it is asked: the playlist is saved, not doubled or emptied.
    QVERIFY(window.close());
    QVERIFY(window.close());
    QCOMPARE(Contents(LastRunPlaylist(fixture)), fixture.SettingsFolder().toUtf8() + "/a.mp3\r\n");
}

void RestoreAndSaveTest::unreadableSettingsAreMovedAsideAndWrittenAnew_data()
{
    QTest::addColumn<Prepare>("prepare");
    QTest::addColumn<QPoint>("position");

    QTest::newRow("a folder in place of the file") << WithFolderInPlaceOf("mpsett.ini") << QPoint(0, 0);
    // Only the first MiB is read: the keys found there count.
    QTest::newRow("a file of 2 MiB") << WithFiles("[Form]\r\nleft=7\r\n" + QByteArray(2 << 20, 'x')) << QPoint(7, 0);
    QTest::newRow("a pipe") << Prepare([](WindowFixture& f) {
        QVERIFY(QDir().mkpath(f.SettingsFolder()));
        QCOMPARE(mkfifo(QFile::encodeName(SettingsFile(f)).constData(), 0600), 0);
    }) << QPoint(0, 0);
    QTest::newRow("a link to a device") << Prepare([](WindowFixture& f) {
        QVERIFY(QDir().mkpath(f.SettingsFolder()));
        QVERIFY(QFile::link("/dev/zero", SettingsFile(f)));
    }) << QPoint(0, 0);
    QTest::newRow("a link that loops") << Prepare([](WindowFixture& f) {
        QVERIFY(QDir().mkpath(f.SettingsFolder()));
        QVERIFY(QFile::link(SettingsFile(f), SettingsFile(f)));
    }) << QPoint(0, 0);
}

// What is in the settings file's place is reported once at start and kept under another name; the
// close writes a new settings file, and the next run reads it without a word.
void RestoreAndSaveTest::unreadableSettingsAreMovedAsideAndWrittenAnew()
{
    QFETCH(Prepare, prepare);
    QFETCH(QPoint, position);

    WindowFixture fixture(prepare);
    TForm1& window = *fixture.window;
    const QFileInfo info(SettingsFile(fixture));
    const auto before = std::tuple(info.isSymLink(), info.isDir(), info.size());
    window.FormActivate();
    QCOMPARE(window.pos(), position);
    QCOMPARE(fixture.dialogs.Errors.size(), 1);
    QVERIFY2(fixture.dialogs.Errors[0].startsWith("Файл настроек " + SettingsFile(fixture) + " не удалось прочитать"),
             qPrintable(fixture.dialogs.Errors[0]));
    const QStringList aside = QDir(fixture.SettingsFolder())
                                  .entryList({"mpsett.ini.unreadable-*"}, QDir::AllEntries | QDir::System);
    QCOMPARE(aside.size(), 1);
    const QFileInfo kept(fixture.SettingsFolder() + '/' + aside[0]);
    QVERIFY(std::tuple(kept.isSymLink(), kept.isDir(), kept.size()) == before);

    window.RadioButton3->click();
    window.FormClose();
    QCOMPARE(fixture.dialogs.Errors.size(), 1);
    QVERIFY(!window.SaveFailedAtClose);
    QVERIFY(QFileInfo(SettingsFile(fixture)).isFile() && !QFileInfo(SettingsFile(fixture)).isSymLink());
    QCOMPARE(TIniFile(SettingsFile(fixture)).ReadInteger("MP", "povtor", 0), 10);

    WindowFixture nextRun([&](WindowFixture&) { qputenv("XDG_CONFIG_HOME", fixture.configHome.path().toUtf8()); });
    nextRun.window->FormActivate();
    QVERIFY(nextRun.dialogs.Errors.isEmpty());
    QCOMPARE(nextRun.window->RepeatMode, Repeat::None);
}

// A dialog folder of 1 MiB, whether found in the settings file or kept by the window: the file's
// start that finds it too big says so once, and no close writes such a file again.
void RestoreAndSaveTest::overlongDialogFolderCostsOneBoxAtMost()
{
    const QString overlong = "/" + QString((1 << 20) - 1, u'd');
    WindowFixture fixture(WithFiles("[Form]\r\nleft=7\r\n[Brovex]\r\nopenfolder=" + overlong.toUtf8() + "\r\n"));
    fixture.window->FormActivate();
    QCOMPARE(fixture.dialogs.Errors.size(), 1);
    QCOMPARE(fixture.window->OpenDialog1.Options.InitialDir, QString());
    fixture.window->SaveDialog1.Options.InitialDir = overlong;
    fixture.window->FormClose();
    QVERIFY(!fixture.window->SaveFailedAtClose);

    for (int run = 0; run < 2; ++run) {
        WindowFixture nextRun([&](WindowFixture&) { qputenv("XDG_CONFIG_HOME", fixture.configHome.path().toUtf8()); });
        nextRun.window->FormActivate();
        QVERIFY2(nextRun.dialogs.Errors.isEmpty(), qPrintable(nextRun.dialogs.Errors.join('\n')));
        QCOMPARE(nextRun.window->pos(), QPoint(7, 0));
        QCOMPARE(nextRun.window->SaveDialog1.Options.InitialDir, QString());
        nextRun.window->OpenDialog1.Options.InitialDir = overlong;
        nextRun.window->FormClose();
        QVERIFY(QFileInfo(SettingsFile(nextRun)).size() < 4096);
    }
}

void RestoreAndSaveTest::garbageSettingsGiveDefaultsAndAreKept()
{
    QByteArray garbage;
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 7919) % 256));
    WindowFixture fixture(WithFiles(garbage));
    TForm1& window = *fixture.window;
    window.FormActivate();
    QCOMPARE(window.pos(), QPoint(0, 0));
    QCOMPARE(window.RepeatMode, Repeat::List);
    QVERIFY(!window.AutoPlay);

    window.RadioButton3->click();
    window.FormClose();
    QVERIFY2(fixture.dialogs.Errors.isEmpty(), qPrintable(fixture.dialogs.Errors.join('\n')));
    QVERIFY(Contents(SettingsFile(fixture)).startsWith(garbage));
    QCOMPARE(TIniFile(SettingsFile(fixture)).ReadInteger("MP", "povtor", 0), 10);
}

void RestoreAndSaveTest::settingsFolderThatCannotBeCreated()
{
    WindowFixture fixture([](WindowFixture& f) {
        const QString blocker = f.configHome.filePath("not-a-folder");
        MediaFixtures::WriteFileAt(blocker, "");
        qputenv("XDG_CONFIG_HOME", blocker.toUtf8());
    });
    TForm1& window = *fixture.window;
    window.show();
    QTRY_VERIFY(window.Panel3->isHidden());
    QVERIFY(fixture.dialogs.Errors.isEmpty());

    QVERIFY(window.close());
    QVERIFY(!window.isVisible());
    // One box tells that neither file could be written, and why.
    QCOMPARE(fixture.dialogs.Errors.size(), 1);
    const QString& message = fixture.dialogs.Errors[0];
    QVERIFY2(message.contains(window.SystemDir) && message.contains("Not a directory")
                 && message.contains("не сохранены"), qPrintable(message));
    QCOMPARE(fixture.volume.SetVolumeCalls.last(), 0xFFFFFFFFu);
}

void RestoreAndSaveTest::settingsFolderGoneWhileRunningIsMadeAgain_data()
{
    QTest::addColumn<bool>("movedAway");
    QTest::newRow("removed") << false;
    QTest::newRow("moved away") << true;
}

// The user removes (or moves away) the settings folder while the player runs: the close makes it
// again, says so, and this run's list and settings are there for the next start.
void RestoreAndSaveTest::settingsFolderGoneWhileRunningIsMadeAgain()
{
    QFETCH(bool, movedAway);
    WindowFixture fixture(WithFiles(kFirstRunSettings, "/music/old.mp3\r\n"));
    TForm1& window = *fixture.window;
    window.FormActivate();
    AddEntries(window, {"/music/new.mp3"});
    window.RadioButton3->click();
    if (movedAway)
        QVERIFY(QDir().rename(fixture.SettingsFolder(), fixture.SettingsFolder() + "-old"));
    else
        QVERIFY(QDir(fixture.SettingsFolder()).removeRecursively());

    window.FormClose();
    QCOMPARE(fixture.dialogs.Errors.size(), 1);
    QVERIFY2(fixture.dialogs.Errors[0].contains(fixture.SettingsFolder() + " удалили или переместили, пока плеер работал: он создан заново"), qPrintable(fixture.dialogs.Errors[0]));
    QVERIFY(!window.SaveFailedAtClose);
    // The entry whose file was absent at the start keeps its place before this run's.
    QCOMPARE(Contents(LastRunPlaylist(fixture)), "/music/old.mp3\r\n/music/new.mp3\r\n");
    QCOMPARE(TIniFile(SettingsFile(fixture)).ReadInteger("MP", "povtor", 0), 10);
}

void RestoreAndSaveTest::secondWindowKeepsTheFirstWindowsList_data()
{
    QTest::addColumn<bool>("firstClosesFirst");
    QTest::newRow("the first window closes first") << true;
    QTest::newRow("the second window closes first") << false;
}

// A launch beside a player that did not answer in time opens a second window on the same settings
// folder. Whichever closes last, the first window's list and settings stay, the second says that
// it is a second window, and its own list is saved beside them.
void RestoreAndSaveTest::secondWindowKeepsTheFirstWindowsList()
{
    QFETCH(bool, firstClosesFirst);
    WindowFixture first(WithFiles(kFirstRunSettings, "/music/old.mp3\r\n"));
    first.window->FormActivate();
    AddEntries(*first.window, {"/music/first.mp3"});
    first.window->RadioButton3->click();

    WindowFixture second([&](WindowFixture&) { qputenv("XDG_CONFIG_HOME", first.configHome.path().toUtf8()); });
    second.window->FormActivate();
    QCOMPARE(second.dialogs.Messages.size(), 1);
    QVERIFY2(second.dialogs.Messages[0].contains("Плеер уже открыт в другом окне с каталогом настроек "
                                                 + first.SettingsFolder()), qPrintable(second.dialogs.Messages[0]));
    AddEntries(*second.window, {"/music/second.mp3"});
    second.window->RadioButton1->click();

    if (firstClosesFirst) {
        first.window->FormClose();
        second.window->FormClose();
    } else {
        second.window->FormClose();
        first.window->FormClose();
    }
    QVERIFY(first.dialogs.Errors.isEmpty());
    // Each list keeps the entry whose file was absent at the start, in its place.
    QCOMPARE(Contents(LastRunPlaylist(first)), "/music/old.mp3\r\n/music/first.mp3\r\n");
    QCOMPARE(TIniFile(SettingsFile(first)).ReadInteger("MP", "povtor", 0), 10);
    const QString secondList = first.SettingsFolder() + "/mptemp-window-2.m3u";
    QCOMPARE(Contents(secondList), "/music/old.mp3\r\n/music/second.mp3\r\n");
    QCOMPARE(second.dialogs.Errors.size(), 1);
    QVERIFY2(second.dialogs.Errors[0].contains(secondList), qPrintable(second.dialogs.Errors[0]));
    QVERIFY(!second.window->SaveFailedAtClose);
}

void RestoreAndSaveTest::unreadableLastRunPlaylistIsReportedAndMovedAside_data()
{
    QTest::addColumn<Prepare>("prepare");
    QTest::addColumn<QByteArray>("keptContents");

    QTest::newRow("a folder in its place") << WithFolderInPlaceOf("mptemp.m3u") << QByteArray("<folder>");
    QTest::newRow("a link to nowhere") << Prepare([](WindowFixture& f) {
        QVERIFY(QDir().mkpath(f.SettingsFolder()));
        QVERIFY(QFile::link(f.SettingsFolder() + "/gone.m3u", LastRunPlaylist(f)));
    }) << QByteArray();
    QTest::newRow("a file without read permission") << Prepare([](WindowFixture& f) {
        MediaFixtures::WriteFileAt(LastRunPlaylist(f), "/music/a.mp3\r\n");
        QVERIFY(QFile::setPermissions(LastRunPlaylist(f), QFileDevice::WriteOwner));
    }) << QByteArray("/music/a.mp3\r\n");
}

void RestoreAndSaveTest::unreadableLastRunPlaylistIsReportedAndMovedAside()
{
    QFETCH(Prepare, prepare);
    QFETCH(QByteArray, keptContents);
    // Root reads every file: the row without read permission runs as a user without root.
    if (geteuid() == 0 && QByteArray(QTest::currentDataTag()).contains("permission"))
        return RerunAsNobody(QStringLiteral("unreadableLastRunPlaylistIsReportedAndMovedAside:") + QTest::currentDataTag());

    WindowFixture fixture(prepare);
    TForm1& window = *fixture.window;
    window.FormActivate();
    QCOMPARE(fixture.dialogs.Errors.size(), 1);
    QVERIFY2(fixture.dialogs.Errors[0].contains(LastRunPlaylist(fixture)), qPrintable(fixture.dialogs.Errors[0]));
    QVERIFY(window.Panel3->isHidden());
    QCOMPARE(window.ListBox1->Count(), 0);

    AddEntries(window, {"/music/new.mp3"});
    window.FormClose();
    QCOMPARE(fixture.dialogs.Errors.size(), 1);
    QCOMPARE(Contents(LastRunPlaylist(fixture)), "/music/new.mp3\r\n");
    const QStringList aside = QDir(fixture.SettingsFolder())
                                  .entryList({"mptemp.m3u.unreadable-*"}, QDir::AllEntries | QDir::System);
    QCOMPARE(aside.size(), 1);
    const QString kept = fixture.SettingsFolder() + '/' + aside[0];
    QFile::setPermissions(kept, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (QFileInfo(kept).isSymLink())
        QCOMPARE(QFileInfo(kept).symLinkTarget(), fixture.SettingsFolder() + "/gone.m3u");
    else
        QCOMPARE(Contents(kept), keptContents);
}

void RestoreAndSaveTest::filesMovedAsideNeverReplaceEachOther()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("mptemp.m3u");
    QStringList moved;
    for (const QByteArray contents : {"first", "second", "third"}) {
        MediaFixtures::WriteFileAt(path, contents);
        moved.append(MoveAside(path, "unreadable"));
    }
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 3);
    QCOMPARE(Contents(moved[0]), "first");
    QCOMPARE(Contents(moved[1]), "second");
    QCOMPARE(Contents(moved[2]), "third");
    QVERIFY2(moved[0].startsWith(path + ".unreadable-"), qPrintable(moved[0]));
}

// A save killed half-way leaves its hidden temporary file; the next start removes those, and only
// those: names of another shape, folders and links stay.
void RestoreAndSaveTest::temporaryFilesOfKilledSavesAreRemovedAtStart()
{
    const QStringList leftovers {".mpsett.ini-a1B2c3D4.tmp", ".mptemp.m3u-ZZZZZZZZ.tmp"};
    const QStringList others {".mptemp.m3u-short.tmp", ".mptemp.m3u-a1B2c3D4.tmp.bak", "mptemp.m3u-a1B2c3D4.tmp",
                              ".other.m3u-a1B2c3D4.tmp", ".mpsett.ini-a1B2c3D!.tmp"};
    WindowFixture fixture([&](WindowFixture& f) {
        for (const QString& name : leftovers + others)
            MediaFixtures::WriteFileAt(f.SettingsFolder() + '/' + name, "half");
        QVERIFY(QDir().mkpath(f.SettingsFolder() + "/.mptemp.m3u-folder00.tmp"));
        QVERIFY(QFile::link(f.SettingsFolder() + "/.mpsett.ini-a1B2c3D!.tmp", f.SettingsFolder() + "/.mpsett.ini-link0000.tmp"));
    });
    fixture.window->FormActivate();
    QStringList expected = others + QStringList {".mptemp.m3u-folder00.tmp", ".mpsett.ini-link0000.tmp"};
    expected.sort();
    QCOMPARE(QDir(fixture.SettingsFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
             expected);
}

void RestoreAndSaveTest::engineStartsAheadOnlyForALastRunPlaylist_data()
{
    QTest::addColumn<Prepare>("prepare");
    QTest::addColumn<int>("startsAhead");
    QTest::newRow("first run") << Prepare() << 0;
    QTest::newRow("empty last-run playlist") << WithFiles(kFirstRunSettings, "") << 0;
    QTest::newRow("a track in the last-run playlist") << WithFiles(kFirstRunSettings, "/music/a.mp3\r\n") << 1;
}

// The engine is asked to start while the window is being built, before the restore, and only
// when there is a last run's playlist to restore.
void RestoreAndSaveTest::engineStartsAheadOnlyForALastRunPlaylist()
{
    QFETCH(Prepare, prepare);
    QFETCH(int, startsAhead);
    WindowFixture fixture(prepare);
    QCOMPARE(fixture.player.EngineStartsAhead, startsAhead);
    QCOMPARE(fixture.player.Calls, QStringList());
}

PLAYER_TEST_MAIN(RestoreAndSaveTest)
#include "test_restore_and_save.moc"
