// The file handed to the player ahead, to be joined to the end of the track without a gap, against
// the fake player: which file that is under each play mode, how the user's actions change it, and
// how the window follows when the player moves on to it, or when it cannot.
#include "skin/Ticker.h"
#include "tests/support/TestMain.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowInput.h"

namespace {

const QStringList kTracks {"/music/a.mp3", "/music/b.mp3", "/music/c.mp3"};

} // namespace

class GaplessTest : public QObject {
    Q_OBJECT

private slots:
    void nextFileFollowsTheEndOfTrackRule_data();
    void nextFileFollowsTheEndOfTrackRule();
    void userActionsDecideAgain();
    void windowFollowsTheJoinAsAfterNextTrack();
    void commandBeforeTheWindowFollowsActsOnTheEntryHeard_data();
    void commandBeforeTheWindowFollowsActsOnTheEntryHeard();
    void randomPickIsKeptUntilItPlays();
    void randomDrawCountsEntriesAddedWhileTheTrackPlays();
    void anyChangeOfTheRowsOrTheSelectionDecidesAgain_data();
    void anyChangeOfTheRowsOrTheSelectionDecidesAgain();
    void nothingIsJoinedWhileTheThumbIsHeld();
    void nextFileThatCannotBeOpenedFailsAsToday();
};

void GaplessTest::nextFileFollowsTheEndOfTrackRule_data()
{
    QTest::addColumn<Repeat>("repeatMode");
    QTest::addColumn<bool>("stopAfterThisTrack");
    QTest::addColumn<int>("playing");
    QTest::addColumn<QString>("nextFile");
    QTest::newRow("repeat the list: the entry after") << Repeat::List << false << 0 << kTracks[1];
    QTest::newRow("repeat the list, last entry: the first") << Repeat::List << false << 2 << kTracks[0];
    QTest::newRow("repeat the track: the same file") << Repeat::Track << false << 1 << kTracks[1];
    QTest::newRow("no repeat: nothing") << Repeat::None << false << 0 << QString();
    // "Stop after this track" comes before every repeat mode.
    QTest::newRow("stop after this track, repeat the list") << Repeat::List << true << 0 << QString();
    QTest::newRow("stop after this track, repeat the track") << Repeat::Track << true << 1 << QString();
    QTest::newRow("stop after this track, no repeat") << Repeat::None << true << 0 << QString();
}

void GaplessTest::nextFileFollowsTheEndOfTrackRule()
{
    QFETCH(Repeat, repeatMode);
    QFETCH(bool, stopAfterThisTrack);
    QFETCH(int, playing);
    QFETCH(QString, nextFile);
    WindowFixture fixture;
    TForm1& window = *fixture.window;
    AddEntries(window, kTracks);
    window.SetRepeatMode(repeatMode);
    window.PlayEntry(playing);
    if (stopAfterThisTrack)
        window.ToggleStopAfterCurrent();
    QCOMPARE(fixture.player.NextFile, nextFile);
}

// Every change that alters what follows the track hands the player the new file at once.
void GaplessTest::userActionsDecideAgain()
{
    WindowFixture fixture;
    TForm1& window = *fixture.window;
    FakeMediaPlayer& player = fixture.player;
    AddEntries(window, kTracks);
    window.PlayEntry(0);
    QCOMPARE(player.NextFile, kTracks[1]);

    // A click on another row: the end of the track goes on from there, as NextTrack does.
    window.ListBox2->SetItemIndex(1);
    window.ListBox2Click();
    QCOMPARE(player.NextFile, kTracks[2]);

    window.SetRepeatMode(Repeat::None);
    QCOMPARE(player.NextFile, QString());
    window.SetRepeatMode(Repeat::Track);
    QCOMPARE(player.NextFile, kTracks[0]);
    window.SetRepeatMode(Repeat::List);
    QCOMPARE(player.NextFile, kTracks[2]);

    // Files dropped after the last entry come before the wrap to the first.
    window.ListBox2->SetItemIndex(2);
    window.ListBox2Click();
    QCOMPARE(player.NextFile, kTracks[0]);
    QTemporaryDir folder;
    const QString dropped = folder.filePath("d.mp3");
    QFile file(dropped);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    window.WMDropFiles({dropped});
    QCOMPARE(player.NextFile, dropped);

    // Next plays another entry: what follows is decided for that one; clearing the list leaves
    // nothing to follow.
    window.Next();
    QCOMPARE(player.FileName, dropped);
    QCOMPARE(player.NextFile, kTracks[0]);
    window.ClearPlaylist();
    QCOMPARE(player.NextFile, QString());
}

// The player moves on by itself: within one tick the window shows the new entry as NextTrack
// would have, and the player gets the one after it; nothing is opened.
void GaplessTest::windowFollowsTheJoinAsAfterNextTrack()
{
    WindowFixture fixture;
    TForm1& window = *fixture.window;
    FakeMediaPlayer& player = fixture.player;
    AddEntries(window, kTracks);
    window.PlayEntry(0);
    player.Calls.clear();

    player.FinishMediaIntoNextFile();
    ClockBeat(window);
    QCOMPARE(player.Calls, QStringList());
    QCOMPARE(window.ListBox1->ItemIndex(), 1);
    QCOMPARE(window.ListBox2->ItemIndex(), 1);
    QCOMPARE(window.Label3->Caption(), QStringLiteral("Номер дорожки:\n2"));
    QCOMPARE(window.Label2->Caption(), kTracks[1]);
    QCOMPARE(window.Ticker.Text, QStringLiteral(" b.mp3   "));
    QCOMPARE(window.Ticker.Effect, EffectTypeOut);
    QCOMPARE(window.Image6->x(), 0);
    QCOMPARE(player.NextFile, kTracks[2]);

    // Repeating the track, the same entry goes on from its start.
    window.SetRepeatMode(Repeat::Track);
    player.SetPlayingPosition(100000);
    player.FinishMediaIntoNextFile();
    ClockBeat(window);
    QCOMPARE(player.Calls, QStringList());
    QCOMPARE(window.ListBox1->ItemIndex(), 1);
    QCOMPARE(player.FileName, kTracks[1]);
    QCOMPARE(player.NextFile, kTracks[1]);
    QCOMPARE(window.Image6->x(), 0);
}

// The player has moved on, and a command comes before the window has heard of it: the command acts
// on the entry heard, and what follows is decided from there.
enum class Command { RepeatTrack, StopAfterThisTrack, MoveHeardEntryLast, AddFiles };

void GaplessTest::commandBeforeTheWindowFollowsActsOnTheEntryHeard_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("trackNumber");
    QTest::addColumn<QString>("nextFile");
    QTest::newRow("repeat the track") << Command::RepeatTrack << "2" << kTracks[1];
    QTest::newRow("stop after this track") << Command::StopAfterThisTrack << "2" << QString();
    QTest::newRow("the entry heard moved last") << Command::MoveHeardEntryLast << "3" << kTracks[0];
    QTest::newRow("files added from outside") << Command::AddFiles << "2" << kTracks[2];
}

void GaplessTest::commandBeforeTheWindowFollowsActsOnTheEntryHeard()
{
    QFETCH(Command, command);
    QFETCH(QString, trackNumber);
    QFETCH(QString, nextFile);
    WindowFixture fixture;
    TForm1& window = *fixture.window;
    FakeMediaPlayer& player = fixture.player;
    AddEntries(window, kTracks);
    window.PlayEntry(0);
    player.FinishMediaIntoNextFile();
    QCOMPARE(player.FileName, kTracks[1]);

    QTemporaryDir folder;
    switch (command) {
    case Command::RepeatTrack:
        window.SetRepeatMode(Repeat::Track);
        break;
    case Command::StopAfterThisTrack:
        window.ToggleStopAfterCurrent();
        break;
    case Command::MoveHeardEntryLast:
        window.MoveEntry(1, 2);
        break;
    case Command::AddFiles: {
        const QString added = folder.filePath("d.mp3");
        QFile file(added);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        window.OpenGivenPaths({added}, true);
        break;
    }
    }
    ClockBeat(window);
    QCOMPARE(window.Label3->Caption(), QStringLiteral("Номер дорожки:\n") + trackNumber);
    QCOMPARE(window.ListBox1->Item(window.ListBox1->ItemIndex()), kTracks[1]);
    QCOMPARE(player.FileName, kTracks[1]);
    QCOMPARE(player.NextFile, nextFile);
}

// With random order, the entry handed ahead is the one that plays: by the end of the track and by
// Next alike.
void GaplessTest::randomPickIsKeptUntilItPlays()
{
    WindowFixture fixture;
    TForm1& window = *fixture.window;
    FakeMediaPlayer& player = fixture.player;
    AddEntries(window, kTracks + QStringList {"/music/d.mp3", "/music/e.mp3"});
    window.SetRandomOrder(true);
    window.PlayEntry(0);
    for (int i = 0; i < 10; ++i) {
        const QString queued = player.NextFile;
        window.ListBox2Click(); // the selection does not change a random pick
        QCOMPARE(player.NextFile, queued);
        if (i % 2 == 0) {
            player.FinishMediaIntoNextFile();
            ClockBeat(window);
        } else {
            window.Next();
        }
        QCOMPARE(player.FileName, queued);
        QCOMPARE(window.ListBox1->Item(window.ListBox1->ItemIndex()), queued);
    }
}

// With random order, what follows is drawn from the whole list as it is when the track ends:
// entries added while the track plays count. One entry plays and nine more are dropped on the
// window; then the track ends, by itself or by Next. A draw kept from the start of the track gives
// the first entry every time; over 200 ends every one of the ten must come, which a fair draw
// fails to do with a chance of 10 * 0.9^200, below one in a billion.
void GaplessTest::randomDrawCountsEntriesAddedWhileTheTrackPlays()
{
    QTemporaryDir folder;
    QStringList files;
    for (int i = 0; i < 10; ++i) {
        files.append(folder.filePath(QStringLiteral("%1.mp3").arg(i)));
        QFile file(files.last());
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    WindowFixture fixture;
    TForm1& window = *fixture.window;
    FakeMediaPlayer& player = fixture.player;
    window.SetRandomOrder(true);
    QSet<QString> heard;
    for (int end = 0; end < 200; ++end) {
        window.ClearPlaylist();
        window.WMDropFiles({files[0]});
        window.PlayEntry(0);
        window.WMDropFiles(files.mid(1));
        QCoreApplication::processEvents();
        if (end % 2 == 0) {
            player.FinishMediaIntoNextFile();
            ClockBeat(window);
        } else {
            window.Next();
        }
        heard.insert(player.FileName);
    }
    QCOMPARE(heard.size(), files.size());
}

// The list's rows and its selection changed by any code, not only by the operations that ask for
// it: what follows the track is decided again once the window's thread is free.
enum class Change { SelectionFromCode, RowsAdded, RowMoved, RowsReplaced };

void GaplessTest::anyChangeOfTheRowsOrTheSelectionDecidesAgain_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("nextFile");
    QTest::newRow("another row selected") << Change::SelectionFromCode << kTracks[0];
    QTest::newRow("a row added after the playing one") << Change::RowsAdded << QStringLiteral("/music/x.mp3");
    QTest::newRow("the next row moved away") << Change::RowMoved << kTracks[2];
    QTest::newRow("the rows replaced") << Change::RowsReplaced << QStringLiteral("/music/y.mp3");
}

void GaplessTest::anyChangeOfTheRowsOrTheSelectionDecidesAgain()
{
    QFETCH(Change, change);
    QFETCH(QString, nextFile);
    WindowFixture fixture;
    TForm1& window = *fixture.window;
    AddEntries(window, kTracks);
    window.PlayEntry(0);
    QCOMPARE(fixture.player.NextFile, kTracks[1]);
    switch (change) {
    case Change::SelectionFromCode:
        window.ListBox1->SetItemIndex(2);
        break;
    case Change::RowsAdded:
        window.ListBox1->InsertRows({1}, {"/music/x.mp3"});
        break;
    case Change::RowMoved:
        window.ListBox1->MoveRow(1, 2);
        break;
    case Change::RowsReplaced:
        window.ListBox1->SetItems({kTracks[0], "/music/y.mp3"});
        window.ListBox1->SetItemIndex(0);
        break;
    }
    QTRY_COMPARE(fixture.player.NextFile, nextFile);
}

// While the user holds the thumb, the player is given nothing to join: the track stops at its end,
// the window stays on it, and letting go plays it from the thumb, with the next file given again.
void GaplessTest::nothingIsJoinedWhileTheThumbIsHeld()
{
    WindowFixture fixture;
    TForm1& window = *fixture.window;
    FakeMediaPlayer& player = fixture.player;
    AddEntries(window, kTracks);
    window.PlayEntry(0);
    ClockBeat(window);
    QTest::mousePress(window.Image6, Qt::LeftButton, {}, QPoint(12, 7));
    QCOMPARE(player.NextFile, QString());
    // Nothing changes that while the thumb is held.
    window.SetRepeatMode(Repeat::List);
    window.ListBox2->SetItemIndex(1);
    window.ListBox2Click();
    QCoreApplication::processEvents();
    QCOMPARE(player.NextFile, QString());

    player.FinishMediaIntoNextFile();
    ClockBeat(window);
    QCOMPARE(player.FileName, kTracks[0]);
    QCOMPARE(window.Label3->Caption(), QStringLiteral("Номер дорожки:\n1"));
    player.Calls.clear();
    QTest::mouseRelease(window.Image6, Qt::LeftButton, {}, QPoint(12, 7));
    QCOMPARE(player.Calls, QStringList({"Pause", "Seek 0", "Play"}));
    QCOMPARE(player.FileName, kTracks[0]);
    QCOMPARE(player.Mode(), TMPModes::mpPlaying);
    QCOMPARE(player.NextFile, kTracks[2]);
}

// A next file that cannot be opened is not joined: the track ends, and the next tick opens it as
// NextTrack does, with the one error box of a failed open.
void GaplessTest::nextFileThatCannotBeOpenedFailsAsToday()
{
    WindowFixture fixture;
    TForm1& window = *fixture.window;
    FakeMediaPlayer& player = fixture.player;
    AddEntries(window, kTracks);
    player.FailingFiles.insert(kTracks[1]);
    window.PlayEntry(0);

    player.FinishMediaIntoNextFile();
    ClockBeat(window);
    QCOMPARE(fixture.dialogs.Errors.size(), 1);
    QVERIFY2(fixture.dialogs.Errors[0].contains(kTracks[1]), qPrintable(fixture.dialogs.Errors[0]));
    QCOMPARE(window.ListBox1->ItemIndex(), 1);
    QCOMPARE(player.Mode(), TMPModes::mpNotReady);
    ClockBeat(window);
    QCOMPARE(fixture.dialogs.Errors.size(), 1);
}

PLAYER_TEST_MAIN(GaplessTest)
#include "test_gapless.moc"
