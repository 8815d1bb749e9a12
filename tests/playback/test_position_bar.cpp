// The 300 ms clock and the position bar against the fake player: where the thumb stands, clicks
// and drags on the bar, and the end of a track in each repeat mode.
#include "tests/support/ErrorOf.h"
#include "tests/support/TestMain.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowInput.h"

namespace {

constexpr qint64 kLength = 180000; // the fake's tracks last three minutes unless a test says otherwise

// Fills the playlist with /music/<name> entries and plays the first; one tick lets the bar learn
// the track's length. The player's record of calls starts empty afterwards.
void StartPlaying(WindowFixture& fixture, const QStringList& names = {"a.mp3", "b.mp3", "c.mp3"})
{
    TForm1& window = *fixture.window;
    QStringList paths;
    for (const QString& name : names)
        paths.append("/music/" + name);
    AddEntries(window, paths);
    window.PlayCurrent();
    window.MT1Timer();
    fixture.player.Calls.clear();
}

// The pointer, with the left button held, moves to screen x over the thumb.
void DragPointerTo(TForm1& window, int screenX)
{
    const QPoint thumbOrigin = window.Image6->mapToGlobal(QPoint(0, 0));
    QCursor::setPos(screenX, thumbOrigin.y() + 7);
    QTest::mouseMove(window.Image6, QPoint(screenX - thumbOrigin.x(), 7));
}

// The thumb is pressed, moved so that its centre is at screen x, and let go there.
void DragThumbTo(TForm1& window, int screenX)
{
    QTest::mousePress(window.Image6, Qt::LeftButton, {}, QPoint(12, 7));
    DragPointerTo(window, screenX);
    const QPoint thumbOrigin = window.Image6->mapToGlobal(QPoint(0, 0));
    QTest::mouseRelease(window.Image6, Qt::LeftButton, {}, QPoint(screenX - thumbOrigin.x(), 7));
}

// The screen x of the window's left edge plus offset, with the drag bounds of a fresh paint.
int ScreenXOfWindow(TForm1& window, int offset)
{
    window.FormPaint();
    return window.x() + offset;
}

enum class EndBy { MediaEnded, ClickPastBarEnd, DragToBarEnd };

// Counts what the clock asks of the window system: caption changes of the window, moves and
// paints of the thumbs and the bar.
class WindowWork : public QObject {
public:
    explicit WindowWork(TForm1& window) : m_window(window)
    {
        for (QObject* watched : std::initializer_list<QObject*> {&window, window.Image6, window.Image66, window.Panel1})
            watched->installEventFilter(this);
    }

    int Captions = 0;
    int Moves = 0;
    int Paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowTitleChange && watched == &m_window)
            ++Captions;
        else if (event->type() == QEvent::Move && watched != &m_window)
            ++Moves;
        else if (event->type() == QEvent::Paint && watched != &m_window)
            ++Paints;
        return false;
    }

private:
    TForm1& m_window;
};

enum class ClockState { Playing, Paused, FailedOpen };

} // namespace

Q_DECLARE_METATYPE(EndBy)
Q_DECLARE_METATYPE(ClockState)

class PositionBarTest : public QObject {
    Q_OBJECT

private slots:
    void clockIsIdleWithoutTrack();
    void thumbFollowsPosition_data();
    void thumbFollowsPosition();
    void clicksOnBar_data();
    void clicksOnBar();
    void disabledBarIgnoresClicks();
    void endOfTrack_data();
    void endOfTrack();
    void shortTracks_data();
    void shortTracks();
    void dragFollowsPointerWithinBounds_data();
    void dragFollowsPointerWithinBounds();
    void whileDraggingOnlySecondThumbMoves();
    void releasePlaysFromThumb_data();
    void releasePlaysFromThumb();
    void clockChangesOnlyWhatChanged_data();
    void clockChangesOnlyWhatChanged();
};

void PositionBarTest::clockIsIdleWithoutTrack()
{
    WindowFixture fixture;
    TForm1& window = *fixture.window;
    window.MT1Timer();
    window.MT1Timer();
    QCOMPARE(window.windowTitle(), "Brovex Player (regisry version)");
    QCOMPARE(window.Image6->x(), 1);
    QVERIFY(fixture.player.Calls.isEmpty());
    QCOMPARE(window.MT1.interval(), 300);
    QVERIFY(window.MT1.isActive());
}

void PositionBarTest::thumbFollowsPosition_data()
{
    QTest::addColumn<qint64>("length");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<int>("left");

    QTest::newRow("start") << kLength << qint64(0) << 0;
    QTest::newRow("middle: 477 ms a pixel") << kLength << qint64(89676) << 188;
    QTest::newRow("one pixel before the end") << kLength << qint64(179352) << 376;
    QTest::newRow("end of the bar") << kLength << qint64(179829) << 377;
    QTest::newRow("thumb at the bar's end") << kLength << qint64(179999) << 377;
    QTest::newRow("end of the track") << kLength << qint64(kLength) << 377;
    QTest::newRow("ten seconds before the end of an hour") << qint64(3600000) << qint64(3590000) << 375;
    // The step is rounded down before the division: the thumb runs past the bar's end.
    QTest::newRow("step rounded down first") << qint64(1000) << qint64(500) << 250;
    QTest::newRow("one pixel per ms") << qint64(377) << qint64(200) << 200;
    // Shorter than the bar is wide: the thumb moves in proportion.
    QTest::newRow("short track") << qint64(300) << qint64(150) << 188;
    QTest::newRow("short track at its last ms") << qint64(200) << qint64(199) << 375;
    QTest::newRow("short track at its end") << qint64(376) << qint64(376) << 377;
    QTest::newRow("zero length") << qint64(0) << qint64(0) << 0;
}

// The thumb reaches the bar's end before the track's end; only the media's real end counts, so
// the track plays on wherever the thumb stands.
void PositionBarTest::thumbFollowsPosition()
{
    QFETCH(qint64, length);
    QFETCH(qint64, position);
    QFETCH(int, left);

    WindowFixture fixture;
    fixture.player.DefaultLength = length;
    StartPlaying(fixture);
    fixture.player.SetPlayingPosition(position);
    fixture.window->MT1Timer();

    QCOMPARE(fixture.window->TrackLength, length);
    QCOMPARE(fixture.window->Image6->x(), left);
    QCOMPARE(fixture.window->Image66->x(), left);
    fixture.window->MT1Timer();
    QVERIFY(fixture.player.Calls.isEmpty());
    QCOMPARE(fixture.player.Mode(), TMPModes::mpPlaying);
}

void PositionBarTest::clicksOnBar_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("left");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("200: plays from there") << 200 << 188 << QStringList {"Seek 89676", "Play"};
    QTest::newRow("12: the bar's first place") << 12 << 0 << QStringList {"Seek 0", "Play"};
    QTest::newRow("388: one pixel before the end") << 388 << 376 << QStringList {"Seek 179352", "Play"};
    // At or past the end of the bar the track is over: the player waits at the bar's end.
    QTest::newRow("389: the end of the bar") << 389 << 377 << QStringList {"Seek 179829"};
    QTest::newRow("390: one past the end") << 390 << 378 << QStringList {"Seek 179829"};
    QTest::newRow("395: past the bar's end") << 395 << 377 << QStringList {"Seek 179829"};
    // Before the bar's start the selected entry starts anew, though another one was playing.
    QTest::newRow("5: restarts the selected entry") << 5 << 0 << QStringList {"Seek 0", "Open /music/b.mp3", "Play"};
    QTest::newRow("11: just before the start") << 11 << 0 << QStringList {"Seek 0", "Open /music/b.mp3", "Play"};
}

void PositionBarTest::clicksOnBar()
{
    QFETCH(int, x);
    QFETCH(int, left);
    QFETCH(QStringList, calls);

    WindowFixture fixture;
    StartPlaying(fixture);
    TForm1& window = *fixture.window;
    window.ListBox1->SetItemIndex(1);
    QTest::mouseClick(window.Panel1, Qt::LeftButton, {}, QPoint(x, 6));

    QCOMPARE(window.Image6->x(), left);
    QCOMPARE(fixture.player.Calls, calls);
    QVERIFY(fixture.dialogs.Errors.isEmpty());
}

void PositionBarTest::disabledBarIgnoresClicks()
{
    WindowFixture fixture;
    TForm1& window = *fixture.window;
    QVERIFY(!window.Panel1->isEnabled());
    window.Panel1MouseUp(200);
    window.Panel1MouseUp(5);
    QCOMPARE(window.Image6->x(), 1);
    QVERIFY(fixture.player.Calls.isEmpty());
}

void PositionBarTest::endOfTrack_data()
{
    QTest::addColumn<EndBy>("endBy");
    QTest::addColumn<Repeat>("repeatMode");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("calls");

    const QList<std::pair<EndBy, const char*>> ends {
        {EndBy::MediaEnded, "media ended"},
        {EndBy::ClickPastBarEnd, "click past the bar's end"},
        {EndBy::DragToBarEnd, "thumb dragged to the bar's end"},
    };
    for (const auto& [endBy, how] : ends) {
        QTest::addRow("%s, repeat the track", how) << endBy << Repeat::Track << 0 << QStringList {"Seek 0", "Play"};
        QTest::addRow("%s, repeat the list", how) << endBy << Repeat::List << 1 << QStringList {"Open /music/b.mp3", "Play"};
        QTest::addRow("%s, no repeat", how) << endBy << Repeat::None << 0 << QStringList {};
        // A mode the settings file may hold though the buttons never set it.
        QTest::addRow("%s, repeat mode 5", how) << endBy << static_cast<Repeat>(5) << 0 << QStringList {};
    }
}

// The end applies the repeat mode once: the ticks after it find the track playing again, or, with
// no repeat, the rule finds nothing to do.
void PositionBarTest::endOfTrack()
{
    QFETCH(EndBy, endBy);
    QFETCH(Repeat, repeatMode);
    QFETCH(int, selected);
    QFETCH(QStringList, calls);

    WindowFixture fixture;
    StartPlaying(fixture);
    TForm1& window = *fixture.window;
    window.RepeatMode = repeatMode;
    switch (endBy) {
    case EndBy::MediaEnded:
        fixture.player.FinishMedia();
        break;
    case EndBy::ClickPastBarEnd:
        QTest::mouseClick(window.Panel1, Qt::LeftButton, {}, QPoint(395, 6));
        break;
    case EndBy::DragToBarEnd:
        DragThumbTo(window, ScreenXOfWindow(window, 393));
        break;
    }
    fixture.player.Calls.clear();

    window.MT1Timer();
    window.MT1Timer();
    window.MT1Timer();
    QCOMPARE(fixture.player.Calls, calls);
    QCOMPARE(window.ListBox1->ItemIndex(), selected);
    const bool repeats = repeatMode == Repeat::List || repeatMode == Repeat::Track;
    QCOMPARE(fixture.player.Mode(), repeats ? TMPModes::mpPlaying : TMPModes::mpStopped);
    QCOMPARE(window.Image6->x(), repeats ? 0 : 377);
}

void PositionBarTest::shortTracks_data()
{
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QString>("seekTo200");

    QTest::newRow("zero length") << qint64(0) << "Seek 0";
    QTest::newRow("1 ms") << qint64(1) << "Seek 0";
    QTest::newRow("376 ms") << qint64(376) << "Seek 187";
}

// Shorter than the bar is wide: a click seeks in proportion, and the end is found as for others.
void PositionBarTest::shortTracks()
{
    QFETCH(qint64, length);
    QFETCH(QString, seekTo200);

    WindowFixture fixture;
    fixture.player.DefaultLength = length;
    StartPlaying(fixture);
    TForm1& window = *fixture.window;

    QTest::mouseClick(window.Panel1, Qt::LeftButton, {}, QPoint(200, 6));
    QCOMPARE(fixture.player.Calls, (QStringList {seekTo200, "Play"}));

    fixture.player.Calls.clear();
    fixture.player.FinishMedia();
    window.MT1Timer();
    QCOMPARE(fixture.player.Calls, (QStringList {"Open /music/b.mp3", "Play"}));
    QVERIFY(fixture.dialogs.Errors.isEmpty());
}

void PositionBarTest::dragFollowsPointerWithinBounds_data()
{
    QTest::addColumn<int>("pointerOffset"); // from the window's left edge
    QTest::addColumn<int>("left");          // -1: the thumb stays where it was

    QTest::newRow("left bound") << 15 << 3;
    QTest::newRow("middle") << 212 << 200;
    QTest::newRow("right bound") << 393 << 381;
    QTest::newRow("left of the left bound") << 14 << -1;
    QTest::newRow("right of the right bound") << 394 << -1;
}

void PositionBarTest::dragFollowsPointerWithinBounds()
{
    QFETCH(int, pointerOffset);
    QFETCH(int, left);

    WindowFixture fixture;
    StartPlaying(fixture);
    TForm1& window = *fixture.window;
    window.move(100, 50);
    const int before = window.Image6->x();

    QTest::mousePress(window.Image6, Qt::LeftButton, {}, QPoint(12, 7));
    DragPointerTo(window, ScreenXOfWindow(window, pointerOffset));
    QCOMPARE(window.Image6->x(), left == -1 ? before : left);
}

void PositionBarTest::whileDraggingOnlySecondThumbMoves()
{
    WindowFixture fixture;
    StartPlaying(fixture);
    TForm1& window = *fixture.window;

    QVERIFY(window.Image66->isHidden());
    QTest::mousePress(window.Image6, Qt::LeftButton, {}, QPoint(12, 7));
    QVERIFY(window.ThumbDragging);
    QVERIFY(!window.Image66->isHidden());
    QCOMPARE(window.Image6->PictureName(), "BEG3");
    DragPointerTo(window, ScreenXOfWindow(window, 112));
    QCOMPARE(window.Image6->x(), 100);
    QCOMPARE(window.Image6->PictureName(), "BEG2");
    QVERIFY(window.Image6Hover);

    fixture.player.SetPlayingPosition(89676);
    window.MT1Timer();
    QCOMPARE(window.Image66->x(), 188);
    QCOMPARE(window.Image6->x(), 100);

    fixture.player.FinishMedia();
    window.MT1Timer();
    window.MT1Timer();
    QCOMPARE(window.Image66->x(), 377);
    QCOMPARE(window.Image6->x(), 100);
    QVERIFY(fixture.player.Calls.isEmpty());
}

// Whatever the track did when the thumb was pressed, the release seeks to the thumb and plays.
void PositionBarTest::releasePlaysFromThumb_data()
{
    QTest::addColumn<QString>("before"); // what the track did when the thumb was pressed
    for (const char* before : {"playing", "paused", "stopped", "ended"})
        QTest::newRow(before) << QString::fromLatin1(before);
}

void PositionBarTest::releasePlaysFromThumb()
{
    QFETCH(QString, before);

    WindowFixture fixture;
    StartPlaying(fixture);
    TForm1& window = *fixture.window;
    fixture.player.SetPlayingPosition(30000);
    if (before == "paused")
        fixture.player.Pause();
    else if (before == "stopped")
        fixture.player.Stop();
    else if (before == "ended")
        fixture.player.FinishMedia();
    fixture.player.Calls.clear();

    DragThumbTo(window, ScreenXOfWindow(window, 212));
    QCOMPARE(window.Image6->x(), 200);
    QCOMPARE(fixture.player.Calls, QStringList({"Pause", "Seek 95400", "Play"}));
    QCOMPARE(fixture.player.Mode(), TMPModes::mpPlaying);
    QCOMPARE(fixture.player.Position(), 95400);
    QVERIFY(!window.ThumbDragging);
    QVERIFY(window.Image66->isHidden());
    QCOMPARE(window.Image6->PictureName(), "BEG1");
}

void PositionBarTest::clockChangesOnlyWhatChanged_data()
{
    QTest::addColumn<ClockState>("state");
    QTest::addColumn<bool>("thumbMoves");

    // Playing, the thumb moves and the bar is painted anew: the counting sees real changes.
    QTest::newRow("playing") << ClockState::Playing << true;
    // Paused, the name goes on typing out in the caption, and nothing else changes.
    QTest::newRow("paused") << ClockState::Paused << false;
    // A file that failed to open at start leaves the ticker without text: every frame is empty.
    QTest::newRow("failed open: empty frames") << ClockState::FailedOpen << false;
}

// The clock changes the caption only when the ticker's frame differs from the caption, and moves
// and paints the thumb only when the position has changed.
void PositionBarTest::clockChangesOnlyWhatChanged()
{
    QFETCH(ClockState, state);
    QFETCH(bool, thumbMoves);
    WindowFixture fixture;
    TForm1& window = *fixture.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (state == ClockState::FailedOpen) {
        fixture.player.FailingFiles = {"/music/a.mp3"};
        AddEntries(window, {"/music/a.mp3"});
        QVERIFY(!ErrorOf([&] { window.PlayCurrent(); }).isEmpty());
    } else {
        StartPlaying(fixture);
        fixture.player.SetPlayingPosition(60000);
    }
    if (state == ClockState::Paused)
        window.Image5Click();
    window.MT1Timer();
    QTest::qWait(50); // the paints the first tick asked for

    WindowWork work(window);
    int frameChanges = 0;
    for (int tick = 1; tick <= 12; ++tick) {
        const QString before = window.windowTitle();
        if (state == ClockState::Playing)
            fixture.player.SetPlayingPosition(60000 + tick * 1000);
        window.MT1Timer();
        frameChanges += window.windowTitle() != before;
    }
    QTest::qWait(50); // the paints the ticks asked for, if any
    QCOMPARE(work.Captions, frameChanges);
    QCOMPARE(frameChanges, state == ClockState::FailedOpen ? 0 : 12);
    QCOMPARE(work.Moves > 0, thumbMoves);
    QCOMPARE(work.Paints > 0, thumbMoves);
}

PLAYER_TEST_MAIN(PositionBarTest)
#include "test_position_bar.moc"
