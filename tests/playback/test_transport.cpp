// Transport and track sequencing against the fake player: play, pause, stop, next, previous, the
// play modes, the empty playlist and a file that fails to open.
#include "skin/Ticker.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/TestMain.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowInput.h"

#include <QSet>

namespace {

// Fills the playlist with /music/<name> entries, nothing selected.
void Fill(TForm1& window, const QStringList& names)
{
    QStringList paths;
    for (const QString& name : names)
        paths.append("/music/" + name);
    AddEntries(window, paths);
}

const QStringList kThreeTracks {"a.mp3", "b.mp3", "c.mp3"};

} // namespace

class TransportTest : public QObject {
    Q_OBJECT

private slots:
    void playSelectsFirstEntryAndShowsIt();
    void pauseStopPlaySequences_data();
    void pauseStopPlaySequences();
    void stopShowsIdleTexts();
    void stopBeforeAnyTrackLeavesPlayerAlone();
    void nextAndPrevious_data();
    void nextAndPrevious();
    void previousFromFirstEntryPicksRandomEntry();
    void randomOrderNextPicksAnyEntry();
    void randomIndexStaysInRange();
    void emptyPlaylist();
    void tickerRestartsWithEveryTrackAndReset();
    void failedOpenLeavesWindowQuiet();
    void playbackFailureShowsOneBoxThenStops();
    void buttonsAndModeControls();
};

void TransportTest::playSelectsFirstEntryAndShowsIt()
{
    WindowFixture fixture;
    TForm1& window = *fixture.window;
    Fill(window, {"a.mp3", "Б в.ogg"});

    window.PlayCurrent();
    QCOMPARE(fixture.player.Calls, (QStringList {"Open /music/a.mp3", "Play"}));
    QCOMPARE(window.ListBox1->ItemIndex(), 0);
    QCOMPARE(window.ListBox2->ItemIndex(), 0);
    QCOMPARE(window.Label3->Caption(), "Номер дорожки:\n1");
    QCOMPARE(window.Label2->Caption(), "/music/a.mp3");
    QVERIFY(window.Panel1->isEnabled());
    QVERIFY(window.TrackStarted);

    window.ListBox1->SetItemIndex(1);
    window.PlayCurrent();
    QCOMPARE(window.Label3->Caption(), "Номер дорожки:\n2");
    QCOMPARE(window.Label2->Caption(), "/music/Б в.ogg");
    QCOMPARE(window.ListBox2->ItemIndex(), 1);
    QCOMPARE(window.Ticker.Text, " Б в.ogg   ");
    QCOMPARE(window.Ticker.Step, 1);
    QCOMPARE(window.Ticker.Effect, EffectTypeOut);
}

// What the player does after the Pause button: Play resumes only a track paused on the entry
// that is selected; every other way of starting an entry plays it. No entry is skipped, and the
// two views select the entry that plays.
void TransportTest::pauseStopPlaySequences_data()
{
    QTest::addColumn<QStringList>("steps");  // after Play on entry a, 40 s into it
    QTest::addColumn<QStringList>("calls");  // the player's calls for these steps
    QTest::addColumn<int>("entry");          // the entry open, selected in both views and named by Label2
    QTest::addColumn<TMPModes>("mode");
    QTest::addColumn<qint64>("position");

    const auto row = [](const char* name, const QStringList& steps, const QStringList& calls, int entry,
                        TMPModes mode, qint64 position) {
        QTest::newRow(name) << steps << calls << entry << mode << position;
    };
    const QString openA = "Open /music/a.mp3", openB = "Open /music/b.mp3", openC = "Open /music/c.mp3";
    row("pause, play: resumes where it paused", {"Pause", "Play"}, {"Pause", "Pause"}, 0, TMPModes::mpPlaying, 40000);
    row("pause, pause, end: the next entry plays", {"Pause", "Pause", "end"}, {"Pause", "Pause", openB, "Play"}, 1,
        TMPModes::mpPlaying, 0);
    row("pause, pause, next: the next entry plays", {"Pause", "Pause", "Next"}, {"Pause", "Pause", openB, "Play"}, 1,
        TMPModes::mpPlaying, 0);
    row("pause, next: the next entry plays", {"Pause", "Next"}, {"Pause", openB, "Play"}, 1, TMPModes::mpPlaying, 0);
    row("pause, stop, play: the entry plays from its start", {"Pause", "Stop", "Play"},
        {"Pause", "Stop", "Seek 0", openA, "Play"}, 0, TMPModes::mpPlaying, 0);
    row("pause, pause, play: the playing entry starts again", {"Pause", "Pause", "Play"},
        {"Pause", "Pause", openA, "Play"}, 0, TMPModes::mpPlaying, 0);
    row("pause, double click another row: that row plays", {"Pause", "double click c"}, {"Pause", openC, "Play"}, 2,
        TMPModes::mpPlaying, 0);
    row("pause, click another row, play: that row plays", {"Pause", "click c", "Play"}, {"Pause", openC, "Play"}, 2,
        TMPModes::mpPlaying, 0);
    row("pause, pause, pause: stays paused", {"Pause", "Pause", "Pause"}, {"Pause", "Pause", "Pause"}, 0,
        TMPModes::mpPaused, 40000);
    row("stop, play: the entry plays from its start", {"Stop", "Play"}, {"Stop", "Seek 0", openA, "Play"}, 0,
        TMPModes::mpPlaying, 0);
}

void TransportTest::pauseStopPlaySequences()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, calls);
    QFETCH(int, entry);
    QFETCH(TMPModes, mode);
    QFETCH(qint64, position);

    WindowFixture fixture;
    TForm1& window = *fixture.window;
    Fill(window, kThreeTracks);
    window.RepeatMode = Repeat::List;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Click(window.Image1);
    fixture.player.SetPlayingPosition(40000);
    fixture.player.Calls.clear();

    TListBox& names = *window.ListBox2;
    for (const QString& step : steps) {
        if (step == "Play")
            Click(window.Image1);
        else if (step == "Pause")
            Click(window.Image5);
        else if (step == "Stop")
            Click(window.Image4);
        else if (step == "Next")
            Click(window.Image3);
        else if (step == "click c")
            QTest::mouseClick(names.viewport(), Qt::LeftButton, {}, names.ItemRect(2).center());
        else if (step == "double click c")
            QTest::mouseDClick(names.viewport(), Qt::LeftButton, {}, names.ItemRect(2).center());
        else if (step == "end") {
            fixture.player.FinishMedia();
            ClockBeat(window);
        }
    }
    ClockBeat(window); // and the clock skips nothing afterwards

    QCOMPARE(fixture.player.Calls, calls);
    QCOMPARE(fixture.player.Mode(), mode);
    QCOMPARE(fixture.player.Position(), position);
    const QString path = "/music/" + kThreeTracks[entry];
    QCOMPARE(fixture.player.FileName, path);
    QCOMPARE(window.ListBox1->ItemIndex(), entry);
    QCOMPARE(window.ListBox2->ItemIndex(), entry);
    QCOMPARE(window.Label2->Caption(), path);
    QVERIFY(fixture.dialogs.Errors.isEmpty());
}

void TransportTest::stopShowsIdleTexts()
{
    WindowFixture fixture;
    TForm1& window = *fixture.window;
    Fill(window, kThreeTracks);
    window.PlayCurrent();
    window.Image6->move(150, window.Image6->y());
    window.Label1->SetCaption("Песен: 3");

    window.Image4Click();
    QCOMPARE(window.Label1->Caption(), "Песен:");
    QCOMPARE(window.Label3->Caption(), "№ дорожки:");
    QCOMPARE(window.Label2->Caption(), "------");
    QCOMPARE(window.Ticker.Text, IdleTickerText());
    QCOMPARE(window.Ticker.Step, 1);
    QCOMPARE(window.Ticker.Effect, EffectRotate);
    QCOMPARE(window.Image6->x(), 0);
    QCOMPARE(fixture.player.Position(), 0);
    QCOMPARE(fixture.player.Mode(), TMPModes::mpStopped);
    // The track stays loaded and selected: the idle text goes on rotating in the caption.
    QCOMPARE(fixture.player.FileName, "/music/a.mp3");
    QCOMPARE(window.ListBox1->ItemIndex(), 0);
    window.MT1Timer();
    QCOMPARE(window.windowTitle(), IdleTickerText());
}

void TransportTest::stopBeforeAnyTrackLeavesPlayerAlone()
{
    WindowFixture fixture;
    TForm1& window = *fixture.window;
    Fill(window, kThreeTracks);
    window.Image4Click();
    QVERIFY(fixture.player.Calls.isEmpty());
    QCOMPARE(window.Label2->Caption(), "------");
    QCOMPARE(window.Image6->x(), 0);
}

void TransportTest::nextAndPrevious_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("selected");       // before the button
    QTest::addColumn<bool>("randomOrder");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("expected");       // selected afterwards, -1: no selection
    QTest::addColumn<bool>("plays");

    QTest::newRow("next from the middle") << 3 << 1 << false << "Next" << 2 << true;
    QTest::newRow("next on the last entry") << 3 << 2 << false << "Next" << 0 << true;
    QTest::newRow("next with one entry replays it") << 1 << 0 << false << "Next" << 0 << true;
    QTest::newRow("next without selection") << 3 << -1 << false << "Next" << 0 << true;
    QTest::newRow("next on an empty playlist") << 0 << -1 << false << "Next" << -1 << false;
    QTest::newRow("previous from the middle") << 3 << 2 << false << "Previous" << 1 << true;
    QTest::newRow("previous in random order replays") << 3 << 2 << true << "Previous" << 2 << true;
    QTest::newRow("previous on an empty playlist") << 0 << -1 << false << "Previous" << -1 << false;
}

void TransportTest::nextAndPrevious()
{
    QFETCH(int, count);
    QFETCH(int, selected);
    QFETCH(bool, randomOrder);
    QFETCH(QString, button);
    QFETCH(int, expected);
    QFETCH(bool, plays);

    WindowFixture fixture;
    TForm1& window = *fixture.window;
    Fill(window, kThreeTracks.mid(0, count));
    window.ListBox1->SetItemIndex(selected);
    window.RandomOrder = randomOrder;
    fixture.player.FileName = "/music/a.mp3"; // a track has been loaded before

    if (button == "Next")
        window.Image3Click();
    else
        window.Image2Click();
    QCOMPARE(window.ListBox1->ItemIndex(), expected);
    const QStringList calls = plays ? QStringList {"Open /music/" + kThreeTracks[expected], "Play"} : QStringList {};
    QCOMPARE(fixture.player.Calls, calls);
}

void TransportTest::previousFromFirstEntryPicksRandomEntry()
{
    WindowFixture fixture;
    TForm1& window = *fixture.window;
    Fill(window, kThreeTracks);

    // Nothing loaded yet: Previous does nothing at all, though the list has entries.
    window.ListBox1->SetItemIndex(0);
    window.Image2Click();
    QVERIFY(fixture.player.Calls.isEmpty());
    QCOMPARE(window.ListBox1->ItemIndex(), 0);

    window.PlayCurrent();
    QSet<int> picked;
    for (int i = 0; i < 60; ++i) {
        window.ListBox1->SetItemIndex(0);
        window.PreviousTrack();
        picked.insert(window.ListBox1->ItemIndex());
        QCOMPARE(fixture.player.FileName, window.ListBox1->Item(window.ListBox1->ItemIndex()));
    }
    QCOMPARE(picked, (QSet<int> {0, 1, 2}));
}

void TransportTest::randomOrderNextPicksAnyEntry()
{
    WindowFixture fixture;
    TForm1& window = *fixture.window;
    Fill(window, kThreeTracks);
    window.RandomOrder = true;
    QSet<int> picked;
    for (int i = 0; i < 60; ++i) {
        window.NextTrack();
        picked.insert(window.ListBox1->ItemIndex());
    }
    QCOMPARE(picked, (QSet<int> {0, 1, 2}));
}

void TransportTest::randomIndexStaysInRange()
{
    WindowFixture fixture;
    TForm1& window = *fixture.window;
    QCOMPARE(window.RandomIndex(0), 0);
    QSet<int> drawn;
    for (int i = 0; i < 500; ++i) {
        QCOMPARE(window.RandomIndex(1), 0);
        drawn.insert(window.RandomIndex(7));
    }
    QCOMPARE(drawn, (QSet<int> {0, 1, 2, 3, 4, 5, 6}));
}

// Clearing the playlist while a track plays stops it; Play then finds nothing to play, and the
// clock stops changing the caption.
void TransportTest::emptyPlaylist()
{
    WindowFixture fixture;
    TForm1& window = *fixture.window;
    Fill(window, kThreeTracks);
    window.PlayCurrent();
    window.MT1Timer();
    window.MT1Timer();
    const QString caption = window.windowTitle();

    window.ResetDisplay();
    window.ListBox1->Clear();
    window.ListBox2->Clear();
    QCOMPARE(fixture.player.Mode(), TMPModes::mpStopped);
    fixture.player.Calls.clear();

    window.Image1Click();
    QVERIFY(!window.Panel1->isEnabled());
    QVERIFY(fixture.player.FileName.isEmpty());
    window.MT1Timer();
    window.Image3Click();
    window.Image2Click();
    window.Image5Click();
    QCOMPARE(window.windowTitle(), caption);
    QVERIFY(fixture.player.Calls.isEmpty());
}

void TransportTest::tickerRestartsWithEveryTrackAndReset()
{
    WindowFixture fixture;
    TForm1& window = *fixture.window;
    Fill(window, kThreeTracks);
    window.PlayCurrent();
    for (int i = 0; i < 5; ++i)
        window.MT1Timer();
    QCOMPARE(window.windowTitle(), " a.m");

    // A new track starts its name from the empty frame, whatever the old one showed.
    window.NextTrack();
    window.MT1Timer();
    QCOMPARE(window.windowTitle(), "");
    window.MT1Timer();
    window.MT1Timer();
    QCOMPARE(window.windowTitle(), " b");

    // Each reset starts the idle text unrotated.
    for (int reset = 0; reset < 2; ++reset) {
        window.ResetDisplay();
        window.MT1Timer();
        QCOMPARE(window.windowTitle(), IdleTickerText());
        window.MT1Timer();
        QCOMPARE(window.windowTitle(), " " + IdleTickerText().chopped(1));
    }
}

// A file that fails to open shows one error. The window keeps what it showed, the clock, the
// buttons, the bar and closing raise nothing more, and the next file plays.
void TransportTest::failedOpenLeavesWindowQuiet()
{
    WindowFixture fixture;
    TForm1& window = *fixture.window;
    Fill(window, kThreeTracks);
    fixture.player.FailingFiles = {"/music/b.mp3", "/music/c.mp3"};
    window.RepeatMode = Repeat::List;
    window.PlayCurrent();
    window.MT1Timer();
    const TQuarn ticker = window.Ticker;

    QVERIFY(ErrorOf([&] { window.NextTrack(); }).contains("/music/b.mp3"));
    QCOMPARE(fixture.player.FileName, "/music/b.mp3");
    QCOMPARE(fixture.player.Mode(), TMPModes::mpNotReady);
    // Both views select the entry that failed; the labels still name the track before it.
    QCOMPARE(window.ListBox1->ItemIndex(), 1);
    QCOMPARE(window.ListBox2->ItemIndex(), 1);
    QCOMPARE(window.Label3->Caption(), "Номер дорожки:\n1");
    QCOMPARE(window.Label2->Caption(), "/music/a.mp3");
    QCOMPARE(window.Ticker.Text, ticker.Text);
    QCOMPARE(window.Ticker.Effect, ticker.Effect);

    fixture.player.Calls.clear();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (int i = 0; i < 5; ++i)
        window.MT1Timer();
    QTest::qWait(700); // the clock's own ticks
    // The caption goes on typing out the last track's name.
    QVERIFY(ticker.Text.startsWith(window.windowTitle()));
    Click(window.Image5);
    Click(window.Image5);
    Click(window.Image4);
    QTest::mouseClick(window.Panel1, Qt::LeftButton, {}, QPoint(200, 6));
    QTest::mouseClick(window.Panel1, Qt::LeftButton, {}, QPoint(395, 6));
    QTest::mousePress(window.Image6, Qt::LeftButton, {}, QPoint(12, 7));
    QTest::mouseRelease(window.Image6, Qt::LeftButton, {}, QPoint(12, 7));
    for (int i = 0; i < 3; ++i)
        window.MT1Timer();
    QVERIFY2(fixture.dialogs.Errors.isEmpty(), qPrintable(fixture.dialogs.Errors.join('\n')));
    QVERIFY2(!fixture.player.Calls.join(' ').contains("Open"), qPrintable(fixture.player.Calls.join(", ")));

    // The next file plays, whatever the Pause clicks left behind.
    Click(window.Image2);
    QCOMPARE(fixture.player.FileName, "/music/a.mp3");
    QCOMPARE(fixture.player.Mode(), TMPModes::mpPlaying);
    QVERIFY(!window.ResumeOnPlay);

    // A failing file as the last one opened does not stop the window from closing.
    window.ListBox1->SetItemIndex(1);
    QVERIFY(!ErrorOf([&] { window.Image1Click(); }).isEmpty());
    QVERIFY(window.close());
    QVERIFY2(fixture.dialogs.Errors.isEmpty(), qPrintable(fixture.dialogs.Errors.join('\n')));
}

// The engine gives up a track after it opened (here: no sound output). The clock shows one box
// naming the track and the reason, and the window stands stopped: later ticks raise nothing and
// do not walk on through the list, and the next Play and the next end of a track work as usual.
void TransportTest::playbackFailureShowsOneBoxThenStops()
{
    WindowFixture fixture;
    TForm1& window = *fixture.window;
    Fill(window, kThreeTracks);
    window.RepeatMode = Repeat::List;
    window.Image1Click();
    ClockBeat(window);
    fixture.player.FailPlayback("не удалось открыть вывод звука");
    fixture.player.Calls.clear();

    for (int i = 0; i < 5; ++i)
        ClockBeat(window);
    QCOMPARE(fixture.dialogs.Errors, QStringList {"Не удаётся проиграть \"/music/a.mp3\": не удалось открыть вывод звука."});
    QCOMPARE(fixture.player.Calls, QStringList {"Stop"});
    QCOMPARE(fixture.player.Mode(), TMPModes::mpNotReady);
    QCOMPARE(window.ListBox1->ItemIndex(), 0);
    QCOMPARE(window.Label2->Caption(), "------");
    QCOMPARE(window.Ticker.Text, IdleTickerText());

    window.Image1Click();
    QCOMPARE(fixture.player.Mode(), TMPModes::mpPlaying);
    QCOMPARE(window.Label2->Caption(), "/music/a.mp3");
    fixture.player.FinishMedia();
    ClockBeat(window);
    QCOMPARE(fixture.player.FileName, "/music/b.mp3");
    QCOMPARE(fixture.player.Mode(), TMPModes::mpPlaying);
    QCOMPARE(fixture.dialogs.Errors.size(), 1);
}

void TransportTest::buttonsAndModeControls()
{
    WindowFixture fixture;
    TForm1& window = *fixture.window;
    Fill(window, kThreeTracks);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    Click(window.Image1);
    QCOMPARE(fixture.player.FileName, "/music/a.mp3");
    Click(window.Image3);
    QCOMPARE(fixture.player.FileName, "/music/b.mp3");
    Click(window.Image2);
    QCOMPARE(fixture.player.FileName, "/music/a.mp3");
    Click(window.Image5);
    QCOMPARE(fixture.player.Mode(), TMPModes::mpPaused);
    QVERIFY(window.ResumeOnPlay);
    Click(window.Image4);
    QCOMPARE(fixture.player.Mode(), TMPModes::mpStopped);
    QCOMPARE(window.Label2->Caption(), "------");

    QTest::mouseClick(window.RadioButton1, Qt::LeftButton);
    QCOMPARE(window.RepeatMode, Repeat::Track);
    QTest::mouseClick(window.RadioButton3, Qt::LeftButton);
    QCOMPARE(window.RepeatMode, Repeat::None);
    QTest::mouseClick(window.RadioButton2, Qt::LeftButton);
    QCOMPARE(window.RepeatMode, Repeat::List);

    Click(window.Image9);
    QVERIFY(window.RandomOrder);
    Click(window.Image9);
    QVERIFY(!window.RandomOrder);
    QVERIFY(fixture.dialogs.Errors.isEmpty());
}

PLAYER_TEST_MAIN(TransportTest)
#include "test_transport.moc"
