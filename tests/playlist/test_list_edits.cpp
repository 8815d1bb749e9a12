// Editing the list against the fake player: removing, moving and undoing keep both views in step,
// keep the current entry and the playing track, write the labels, and the last-run playlist saved
// at close is the list as edited; the entries whose files are gone leave when the files, looked for
// away from the window's thread, are found missing. Also the jump dialog, stop after this track,
// the track's information, the seek bar's hint and the rows' menu.
#include "platform/core/NativePath.h"
#include "platform/files/BackgroundExistenceCheck.h"
#include "playlist/JumpDialog.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestMain.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowInput.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QToolTip>

Q_DECLARE_METATYPE(std::function<void(TForm1&)>)
Q_DECLARE_METATYPE(TrackFacts)
Q_DECLARE_METATYPE(std::function<void(WindowFixture&)>)

namespace {

QStringList Paths(int count)
{
    QStringList paths;
    for (int entry = 0; entry < count; ++entry)
        paths << QStringLiteral("/music/%1.mp3").arg(entry);
    return paths;
}

// What the two views hold and select, and what plays: compared whole, so that a failure shows all.
struct ListState {
    QStringList Paths;
    QStringList Names;
    int Selected1;
    int Selected2;
    int Playing;

    bool operator==(const ListState&) const = default;
};

ListState StateOf(const TForm1& window)
{
    return {window.ListBox1->Items(), window.ListBox2->Items(), window.ListBox1->ItemIndex(),
            window.ListBox2->ItemIndex(), window.PlayingEntry()};
}

char* toString(const ListState& state)
{
    const QString text = QStringLiteral("%1 entries, first %2, selected %3/%4, playing %5")
                             .arg(state.Paths.size()).arg(state.Paths.value(0)).arg(state.Selected1)
                             .arg(state.Selected2).arg(state.Playing);
    return qstrdup(text.toUtf8().constData());
}

// Line i of the name view is the name of line i of the path view.
void VerifyViewsInStep(const TForm1& window)
{
    QCOMPARE(window.ListBox2->Count(), window.ListBox1->Count());
    for (int row = 0; row < window.ListBox1->Count(); ++row)
        QCOMPARE(window.ListBox2->Item(row), DisplayName(window.ListBox1->Item(row)));
    QCOMPARE(window.ListBox3->Count(), 0);
}

// Six entries /music/0.mp3 … /music/5.mp3, entry `playing` playing (none for -1), `selected` selected.
struct SixEntries : WindowFixture {
    SixEntries(int playing, int selected)
    {
        AddEntries(*window, Paths(6));
        if (playing >= 0)
            window->PlayEntry(playing);
        window->ListBox1->SetItemIndex(selected);
        window->ListBox2->SetItemIndex(selected);
        player.Calls.clear();
    }
};

// The window shown and active, its restore done, the name view focused: keys reach it as the
// user's do.
void ShowReady(TForm1& window)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_VERIFY(!window.Panel3->isVisible());
    window.ListBox2->setFocus(Qt::MouseFocusReason);
}

QMenu* ShownListMenu()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == "ListMenu" && widget->isVisible())
            return static_cast<QMenu*>(widget);
    }
    return nullptr;
}

QAction* ActionNamed(QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The entries a … f, as /music/a.mp3 … /music/f.mp3.
QStringList Lettered(const QString& letters)
{
    QStringList paths;
    for (QChar letter : letters)
        paths << QStringLiteral("/music/%1.mp3").arg(letter);
    return paths;
}

// The visible list, where the user's pointer and keys go.
TListBox& ShownList(TForm1& window)
{
    return window.ListBox2->isVisible() ? *window.ListBox2 : *window.ListBox1;
}

// A left click on a row, as the user makes it.
void ClickRow(TForm1& window, int row)
{
    TListBox& list = ShownList(window);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.ItemRect(row).center());
}

void PressKeys(TForm1& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(&ShownList(window), key, modifiers);
}

// The left button pressed on a row, the pointer moved over the rows in steps, and let go over
// another row.
void DragRow(TForm1& window, int from, int to)
{
    TListBox& list = ShownList(window);
    QWidget* area = list.viewport();
    const QPoint start = list.ItemRect(from).center();
    const QPoint end = list.ItemRect(to).center();
    QTest::mousePress(area, Qt::LeftButton, {}, start);
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = start + (end - start) * step / 4;
        QMouseEvent move(QEvent::MouseMove, at, area->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(area, &move);
    }
    QTest::mouseRelease(area, Qt::LeftButton, {}, end);
}

} // namespace

class ListEditsTest : public QObject {
    Q_OBJECT

private slots:
    void removeKeepsCurrentAndPlayingEntries_data();
    void removeKeepsCurrentAndPlayingEntries();
    void removedPlayingEntryPlaysOnThenItsPlaceIsNext_data();
    void removedPlayingEntryPlaysOnThenItsPlaceIsNext();
    void moveKeepsCurrentAndPlayingEntries_data();
    void moveKeepsCurrentAndPlayingEntries();
    void undoRestoresEachStepExactly();
    void undoBringsBackTheRemovedPlayingEntry();
    void removeMissingEntriesTakesOutOnlyTheGoneFiles();
    void removeMissingEntriesFollowsEditsMadeMeanwhile_data();
    void removeMissingEntriesFollowsEditsMadeMeanwhile();
    void removeMissingEntriesOneCheckAtATime();
    void removeMissingEntriesDroppedWhenTheWindowCloses();
    void lastRunPlaylistIsTheEditedList();
    void lastRunPlaylistKeepsAbsentEntriesInTheirPlaces_data();
    void lastRunPlaylistKeepsAbsentEntriesInTheirPlaces();
    void stopAfterCurrentStopsOnceAtTheEnd();
    void jumpDialogFindsAnyPartOfTheNameAndPlaysIt();
    void trackInformationOfThePlayingEntry();
    void trackInformationReadFromTheFile_data();
    void trackInformationReadFromTheFile();
    void trackInformationWaitsForTheFileNoLonger();
    void trackInformationAskedAgainShowsOneBox();
    void trackInformationDroppedWhenTheWindowCloses();
    void seekBarHintTellsTheTimes();
    void rowsMenuActsOnItsRow();
    void editsKeepWhatPlaysNext_data();
    void editsKeepWhatPlaysNext();
    void dragSelectsTheDraggedEntry();
    void editAfterStopLeavesTheIdleTexts();
    void listHintGoesWithItsRow_data();
    void listHintGoesWithItsRow();
    void redoTakesBackEachUndo();
};

void ListEditsTest::removeKeepsCurrentAndPlayingEntries_data()
{
    QTest::addColumn<int>("playing");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("selectedAfter");
    QTest::addColumn<int>("playingAfter");
    // While a track plays, its entry is current after the removal; the playing entry taken out, the
    // entry that took its place is.
    QTest::newRow("an entry after both") << 1 << 2 << 4 << 1 << 1;
    QTest::newRow("an entry before both") << 3 << 4 << 0 << 2 << 2;
    QTest::newRow("the current entry") << 1 << 3 << 3 << 1 << 1;
    QTest::newRow("the last entry, current") << 1 << 5 << 5 << 1 << 1;
    QTest::newRow("the playing entry") << 2 << 2 << 2 << 2 << -1;
    QTest::newRow("nothing selected") << -1 << -1 << 0 << -1 << -1;
}

void ListEditsTest::removeKeepsCurrentAndPlayingEntries()
{
    QFETCH(int, playing);
    QFETCH(int, selected);
    QFETCH(int, removed);
    QFETCH(int, selectedAfter);
    QFETCH(int, playingAfter);
    SixEntries fixture(playing, selected);
    TForm1& window = *fixture.window;

    window.RemoveEntry(removed);

    QStringList expected = Paths(6);
    expected.removeAt(removed);
    QCOMPARE(window.ListBox1->Items(), expected);
    VerifyViewsInStep(window);
    QCOMPARE(window.ListBox1->ItemIndex(), selectedAfter);
    QCOMPARE(window.ListBox2->ItemIndex(), selectedAfter);
    QCOMPARE(window.PlayingEntry(), playingAfter);
    QCOMPARE(window.Label1->Caption(), "Песен:\n5");
    if (playingAfter >= 0)
        QCOMPARE(window.Label3->Caption(), QStringLiteral("Номер дорожки:\n%1").arg(playingAfter + 1));
    // The track is not touched.
    QCOMPARE(fixture.player.Calls, QStringList());
}

void ListEditsTest::removedPlayingEntryPlaysOnThenItsPlaceIsNext_data()
{
    QTest::addColumn<int>("playing");
    QTest::addColumn<Repeat>("repeat");
    QTest::addColumn<QString>("next");
    QTest::newRow("repeat the list: the entry that took its place") << 2 << Repeat::List << "/music/3.mp3";
    QTest::newRow("the last entry: the list starts again") << 5 << Repeat::List << "/music/0.mp3";
    QTest::newRow("no repeat: nothing") << 2 << Repeat::None << "";
}

void ListEditsTest::removedPlayingEntryPlaysOnThenItsPlaceIsNext()
{
    QFETCH(int, playing);
    QFETCH(Repeat, repeat);
    QFETCH(QString, next);
    SixEntries fixture(playing, playing);
    TForm1& window = *fixture.window;
    window.SetRepeatMode(repeat);

    window.RemoveEntry(playing);
    ClockBeat(window);
    QCOMPARE(fixture.player.Mode(), TMPModes::mpPlaying);
    QCOMPARE(fixture.player.FileName, QStringLiteral("/music/%1.mp3").arg(playing));

    fixture.player.FinishMedia();
    ClockBeat(window);
    const QStringList opened = fixture.player.Calls.filter("Open ");
    QCOMPARE(opened, next.isEmpty() ? QStringList() : QStringList {"Open " + next});
    if (!next.isEmpty()) {
        QCOMPARE(window.ListBox1->Item(window.ListBox1->ItemIndex()), next);
        QCOMPARE(window.ListBox1->Item(window.PlayingEntry()), next);
    }
}

void ListEditsTest::moveKeepsCurrentAndPlayingEntries_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("order");
    QTest::addColumn<int>("playingAfter");
    QTest::addColumn<int>("selectedAfter");
    // Entry 1 plays and entry 3 is current: after the move the playing entry is current.
    QTest::newRow("the playing entry down") << 1 << 4 << "023415" << 4 << 4;
    QTest::newRow("the current entry up") << 3 << 0 << "301245" << 2 << 2;
    QTest::newRow("another entry across both") << 5 << 0 << "501234" << 2 << 2;
    QTest::newRow("an entry after both") << 4 << 5 << "012354" << 1 << 1;
}

void ListEditsTest::moveKeepsCurrentAndPlayingEntries()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, order);
    QFETCH(int, playingAfter);
    QFETCH(int, selectedAfter);
    SixEntries fixture(1, 3);
    TForm1& window = *fixture.window;

    window.MoveEntry(from, to);

    QStringList expected;
    for (QChar entry : order)
        expected << QStringLiteral("/music/%1.mp3").arg(entry);
    QCOMPARE(window.ListBox1->Items(), expected);
    VerifyViewsInStep(window);
    QCOMPARE(window.PlayingEntry(), playingAfter);
    QCOMPARE(window.ListBox1->ItemIndex(), selectedAfter);
    QCOMPARE(window.ListBox2->ItemIndex(), selectedAfter);
    QCOMPARE(window.Label1->Caption(), "Песен:\n6");
    QCOMPARE(window.Label3->Caption(), QStringLiteral("Номер дорожки:\n%1").arg(playingAfter + 1));
    QCOMPARE(fixture.player.Calls, QStringList());
}

// A hundred thousand entries, with names that are not UTF-8 and duplicates: each step of clear,
// remove, move, drop and open is taken back, latest first, to exactly the state before it.
void ListEditsTest::undoRestoresEachStepExactly()
{
    WindowFixture fixture;
    TForm1& window = *fixture.window;
    QStringList paths;
    for (int entry = 0; entry < 100000; ++entry) {
        paths << (entry % 1000 == 7 ? PathFromNative("/music/\xff\xfe " + QByteArray::number(entry % 3) + ".mp3")
                                    : QStringLiteral("/music/Песня %1.mp3").arg(entry % 50000));
    }
    AddEntries(window, paths);
    window.PlayEntry(5000);
    // Stopped, so that the selection stays where the user put it (while a track plays, an edit
    // makes its entry current).
    window.Stop();
    window.ListBox1->SetItemIndex(70000);
    window.ListBox2->SetItemIndex(70000);

    QList<ListState> before;
    const auto step = [&](const std::function<void()>& change) {
        before.append(StateOf(window));
        change();
        VerifyViewsInStep(window);
    };
    step([&] { window.RemoveEntry(70000); });
    step([&] { window.RemoveEntry(7); });
    step([&] { window.MoveEntry(99000, 3); });
    step([&] { window.MoveEntry(5000, 99990); });
    QCOMPARE(window.ListBox1->Item(window.PlayingEntry()), fixture.player.FileName);
    step([&] { QVERIFY(Drop(window, {QUrl::fromLocalFile("/new/a.mp3"), QUrl::fromLocalFile("/new/a.mp3")})); });
    QCOMPARE(window.ListBox1->Count(), 100000);
    step([&] { window.ClearPlaylist(); });
    QCOMPARE(window.ListBox1->Count(), 0);
    QCOMPARE(window.Label1->Caption(), "Песен:");
    step([&] {
        fixture.dialogs.OpenAnswers.push_back(QStringList {"/other/x.mp3"});
        window.Open();
    });
    QCOMPARE(window.ListBox1->Items(), QStringList {"/other/x.mp3"});

    while (!before.isEmpty()) {
        window.UndoListChange();
        // (What plays is the opened file, which no earlier list holds: the playing entry is
        // compared in the test of the playing entry's return.)
        const ListState expected = before.takeLast();
        const ListState state = StateOf(window);
        QCOMPARE(state.Paths, expected.Paths);
        QCOMPARE(state.Names, expected.Names);
        QCOMPARE(state.Selected1, expected.Selected1);
        QCOMPARE(state.Selected2, expected.Selected2);
        QCOMPARE(window.Label1->Caption(), QStringLiteral("Песен:\n%1").arg(expected.Paths.size()));
    }
    QCOMPARE(window.ListBox1->Items(), paths);
    QCOMPARE(PathToNative(window.ListBox1->Item(7)), QByteArray("/music/\xff\xfe 1.mp3"));
    // Nothing more to take back.
    window.UndoListChange();
    QCOMPARE(window.ListBox1->Items(), paths);
}

void ListEditsTest::undoBringsBackTheRemovedPlayingEntry()
{
    SixEntries fixture(2, 2);
    TForm1& window = *fixture.window;
    const ListState start = StateOf(window);
    window.RemoveEntry(2);
    window.RemoveEntry(2);
    window.UndoListChange();
    window.UndoListChange();
    QCOMPARE(StateOf(window), start);
    QCOMPARE(window.Label3->Caption(), "Номер дорожки:\n3");
    // Playing on, its entry back: the end goes on to the entry after it.
    fixture.player.FinishMedia();
    ClockBeat(window);
    QCOMPARE(fixture.player.Calls.filter("Open "), QStringList {"Open /music/3.mp3"});
    QCOMPARE(fixture.player.Calls.filter("Stop"), QStringList());
}

// The files are looked for on the disk, away from the window's thread: the entries of a folder
// that is gone leave when the answer comes, as one change, with the current and playing entries
// kept as a removal keeps them.
void ListEditsTest::removeMissingEntriesTakesOutOnlyTheGoneFiles()
{
    BackgroundExistenceCheck check;
    WindowFixture fixture([&](WindowFixture& prepared) { prepared.existenceUsed = &check; });
    TForm1& window = *fixture.window;
    QTemporaryDir folder;
    const QString here = folder.path() + "/here.mp3", gone = folder.path() + "/album/gone.mp3";
    MediaFixtures::WriteFileAt(here, "");
    MediaFixtures::WriteFileAt(gone, "");
    AddEntries(window, {gone, here, gone, here, gone});
    window.PlayEntry(3);
    window.ListBox1->SetItemIndex(2);
    window.ListBox2->SetItemIndex(2);
    const ListState start = StateOf(window);
    QVERIFY(QDir(folder.path() + "/album").removeRecursively());

    const QSignalSpy changes(&window, &TForm1::PlaylistChanged);
    window.RemoveMissingEntries();
    QCOMPARE(StateOf(window), start); // the answer comes through the event loop
    QTRY_COMPARE(window.ListBox1->Items(), (QStringList {here, here}));
    QCOMPARE(changes.size(), 1);
    VerifyViewsInStep(window);
    QCOMPARE(window.PlayingEntry(), 1);
    // The playing entry is current.
    QCOMPARE(window.ListBox1->ItemIndex(), 1);
    QCOMPARE(window.Label1->Caption(), "Песен:\n2");

    window.UndoListChange();
    QCOMPARE(StateOf(window), (ListState {start.Paths, start.Names, 3, 3, 3}));
}

// The list is edited while its files are looked for: only entries that were checked, found missing
// and are still in the list leave, wherever they now stand. The list checked holds a, gone, b,
// gone, lost (gone and lost are missing); an entry put back or added meanwhile was not checked.
void ListEditsTest::removeMissingEntriesFollowsEditsMadeMeanwhile_data()
{
    QTest::addColumn<std::function<void(TForm1&)>>("before");
    QTest::addColumn<std::function<void(TForm1&)>>("meanwhile");
    QTest::addColumn<QStringList>("left");
    const QString a = "/music/a.mp3", b = "/music/b.mp3", gone = "/music/gone.mp3", lost = "/music/lost.mp3";
    const auto nothing = [](TForm1&) {};
    QTest::newRow("unchanged") << std::function<void(TForm1&)>(nothing) << std::function<void(TForm1&)>(nothing)
                               << QStringList {a, b};
    QTest::newRow("one of two duplicates taken out")
        << std::function<void(TForm1&)>(nothing) << std::function<void(TForm1&)>([](TForm1& w) { w.RemoveEntry(1); })
        << QStringList {a, b};
    QTest::newRow("entries moved")
        << std::function<void(TForm1&)>(nothing) << std::function<void(TForm1&)>([](TForm1& w) {
               w.MoveEntry(4, 0);
               w.MoveEntry(1, 4);
           })
        << QStringList {b, a};
    QTest::newRow("a duplicate added")
        << std::function<void(TForm1&)>(nothing)
        << std::function<void(TForm1&)>([gone](TForm1& w) { QVERIFY(Drop(w, {QUrl::fromLocalFile(gone)})); })
        << QStringList {a, b, gone};
    QTest::newRow("taken out and put back")
        << std::function<void(TForm1&)>(nothing) << std::function<void(TForm1&)>([](TForm1& w) {
               w.RemoveEntry(3);
               w.UndoListChange();
           })
        << QStringList {a, b, gone};
    QTest::newRow("an earlier removal taken back")
        << std::function<void(TForm1&)>([](TForm1& w) { w.RemoveEntry(0); })
        << std::function<void(TForm1&)>([](TForm1& w) { w.UndoListChange(); }) << QStringList {a, b};
    QTest::newRow("an earlier drop taken back")
        << std::function<void(TForm1&)>([lost](TForm1& w) { QVERIFY(Drop(w, {QUrl::fromLocalFile(lost)})); })
        << std::function<void(TForm1&)>([](TForm1& w) { w.UndoListChange(); }) << QStringList {a, b};
    QTest::newRow("list cleared")
        << std::function<void(TForm1&)>(nothing) << std::function<void(TForm1&)>([](TForm1& w) { w.ClearPlaylist(); })
        << QStringList();
    QTest::newRow("list cleared and taken back")
        << std::function<void(TForm1&)>(nothing) << std::function<void(TForm1&)>([](TForm1& w) {
               w.ClearPlaylist();
               w.UndoListChange();
           })
        << QStringList {a, gone, b, gone, lost};
}

void ListEditsTest::removeMissingEntriesFollowsEditsMadeMeanwhile()
{
    QFETCH(std::function<void(TForm1&)>, before);
    QFETCH(std::function<void(TForm1&)>, meanwhile);
    QFETCH(QStringList, left);
    WindowFixture fixture;
    TForm1& window = *fixture.window;
    AddEntries(window, {"/music/a.mp3", "/music/gone.mp3", "/music/b.mp3", "/music/gone.mp3", "/music/lost.mp3"});
    before(window);
    window.RemoveMissingEntries();
    const QStringList checked = fixture.existence.Requests.value(0);
    QList<bool> present;
    for (const QString& path : checked)
        present << (!path.contains("gone") && !path.contains("lost"));
    meanwhile(window);

    const ListState beforeAnswer = StateOf(window);
    const bool answered = fixture.existence.AnswerWith(present);
    QCOMPARE(window.ListBox1->Items(), left);
    VerifyViewsInStep(window);
    if (answered && left != beforeAnswer.Paths) {
        window.UndoListChange();
        QCOMPARE(StateOf(window), beforeAnswer);
    }
}

// Asked again while the files are looked for: nothing more is asked, and the rows' menu has the
// item off until the answer comes.
void ListEditsTest::removeMissingEntriesOneCheckAtATime()
{
    SixEntries fixture(-1, 0);
    TForm1& window = *fixture.window;
    ShowReady(window);
    const auto itemEnabled = [&] {
        window.ShowListMenu(0, window.mapToGlobal(QPoint(50, 50)));
        QMenu* menu = ShownListMenu();
        const bool enabled = menu && ActionNamed(*menu, "Убрать отсутствующие файлы")->isEnabled();
        if (menu)
            menu->close();
        return enabled;
    };

    window.RemoveMissingEntries();
    window.RemoveMissingEntries();
    QCOMPARE(fixture.existence.Requests.size(), 1);
    QVERIFY(!itemEnabled());
    QVERIFY(fixture.existence.AnswerWith({true, false, true, true, true, true}));
    QCOMPARE(window.ListBox1->Count(), 5);
    QVERIFY(itemEnabled());
    window.RemoveMissingEntries();
    QCOMPARE(fixture.existence.Requests.size(), 2);
    QCOMPARE(fixture.existence.Requests.last().size(), 5);
}

// A check pending when the window closes, or goes: its answer never comes, and the list saved at
// the close is the list as it stood.
void ListEditsTest::removeMissingEntriesDroppedWhenTheWindowCloses()
{
    for (const bool closed : {true, false}) {
        WindowFixture fixture;
        TForm1& window = *fixture.window;
        ShowReady(window);
        AddEntries(window, Paths(3));
        window.RemoveMissingEntries();
        QVERIFY(fixture.existence.Pending());
        if (closed)
            QVERIFY(window.close());
        else
            fixture.window.reset();
        QVERIFY(!fixture.existence.Pending());
        if (closed) {
            QFile saved(fixture.SettingsFolder() + "/mptemp.m3u");
            QVERIFY(saved.open(QIODevice::ReadOnly));
            QCOMPARE(saved.readAll(), QByteArray("/music/0.mp3\r\n/music/1.mp3\r\n/music/2.mp3\r\n"));
        }
    }
}

void ListEditsTest::lastRunPlaylistIsTheEditedList()
{
    WindowFixture fixture;
    TForm1& window = *fixture.window;
    window.FormActivate();
    AddEntries(window, Paths(5));
    window.RemoveEntry(1);
    window.MoveEntry(3, 0);
    window.ClearPlaylist();
    window.UndoListChange();
    window.FormClose();
    QFile saved(fixture.SettingsFolder() + "/mptemp.m3u");
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("/music/4.mp3\r\n/music/0.mp3\r\n/music/2.mp3\r\n/music/3.mp3\r\n"));
}

// The last-run playlist names a, gone, b, c, and gone.mp3 is not there at the start: the list
// shows a, b, c, and the close writes gone back after the entries that stood before it.
void ListEditsTest::lastRunPlaylistKeepsAbsentEntriesInTheirPlaces_data()
{
    QTest::addColumn<std::function<void(TForm1&)>>("edit");
    QTest::addColumn<QString>("saved");
    using Edit = std::function<void(TForm1&)>;
    QTest::newRow("nothing") << Edit([](TForm1&) {}) << "a gone b c";
    QTest::newRow("the entry before it removed") << Edit([](TForm1& w) { w.RemoveEntry(0); }) << "gone b c";
    QTest::newRow("an entry after it removed") << Edit([](TForm1& w) { w.RemoveEntry(1); }) << "a gone c";
    QTest::newRow("removed, taken back") << Edit([](TForm1& w) { w.RemoveEntry(0); w.UndoListChange(); }) << "a gone b c";
    QTest::newRow("cleared") << Edit([](TForm1& w) { w.ClearPlaylist(); }) << "";
    QTest::newRow("cleared, taken back") << Edit([](TForm1& w) { w.ClearPlaylist(); w.UndoListChange(); }) << "a gone b c";
}

void ListEditsTest::lastRunPlaylistKeepsAbsentEntriesInTheirPlaces()
{
    QFETCH(std::function<void(TForm1&)>, edit);
    QFETCH(QString, saved);
    QTemporaryDir music;
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) {
        QFile file(music.path() + "/" + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    WindowFixture fixture([&](WindowFixture& f) {
        QVERIFY(QDir().mkpath(f.SettingsFolder()));
        QFile list(f.SettingsFolder() + "/mptemp.m3u");
        QVERIFY(list.open(QIODevice::WriteOnly));
        for (const char* name : {"a", "gone", "b", "c"})
            list.write(music.path().toUtf8() + "/" + name + ".mp3\r\n");
    });
    TForm1& window = *fixture.window;
    window.FormActivate();
    QCOMPARE(window.ListBox1->Count(), 3);
    edit(window);
    window.FormClose();

    QFile list(fixture.SettingsFolder() + "/mptemp.m3u");
    QVERIFY(list.open(QIODevice::ReadOnly));
    QStringList names;
    for (const QByteArray& line : list.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            names << QFileInfo(QString::fromUtf8(line.trimmed())).completeBaseName();
    }
    QCOMPARE(names.join(' '), saved);
}

void ListEditsTest::stopAfterCurrentStopsOnceAtTheEnd()
{
    SixEntries fixture(1, 1);
    TForm1& window = *fixture.window;
    window.ToggleStopAfterCurrent();
    QVERIFY(window.StopAfterCurrent);

    fixture.player.SetPlayingPosition(90000);
    ClockBeat(window);
    QCOMPARE(fixture.player.Mode(), TMPModes::mpPlaying);
    fixture.player.FinishMedia();
    ClockBeat(window);
    ClockBeat(window);
    QCOMPARE(fixture.player.Calls.filter("Open "), QStringList());
    QCOMPARE(fixture.player.Mode(), TMPModes::mpStopped);
    QCOMPARE(window.Label2->Caption(), "------");
    QVERIFY(!window.StopAfterCurrent);

    // Once: the next track's end goes on as the repeat mode says.
    window.Play();
    fixture.player.FinishMedia();
    ClockBeat(window);
    QCOMPARE(fixture.player.Calls.filter("Open "), (QStringList {"Open /music/1.mp3", "Open /music/2.mp3"}));
}

void ListEditsTest::jumpDialogFindsAnyPartOfTheNameAndPlaysIt()
{
    WindowFixture fixture;
    TForm1& window = *fixture.window;
    AddEntries(window, {"/m/Ария - Беспечный ангел.mp3", "/m/Кино - Группа крови.mp3", "/m/Queen - Bohemian.mp3",
                        "/m/КИНО - Звезда по имени Солнце.mp3"});
    ShowReady(window);
    QTest::keyClick(window.ListBox2, Qt::Key_J, Qt::ControlModifier);
    auto* dialog = window.findChild<JumpDialog*>();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->MatchList()->model()->rowCount(), 4);

    // Typed letter by letter (QTest::keyClicks takes Latin-1 only).
    for (QChar letter : QStringLiteral("кИнО"))
        QTest::sendKeyEvent(QTest::Click, dialog->FilterBox(), Qt::Key_unknown, QString(letter), Qt::NoModifier);
    QCOMPARE(dialog->MatchList()->model()->rowCount(), 2);
    QCOMPARE(dialog->MatchList()->model()->index(1, 0).data().toString(), "4. КИНО - Звезда по имени Солнце.mp3");
    QTest::keyClick(dialog->FilterBox(), Qt::Key_Down);
    QTest::keyClick(dialog->FilterBox(), Qt::Key_Return);

    QCOMPARE(fixture.player.Calls.filter("Open "), QStringList {"Open /m/КИНО - Звезда по имени Солнце.mp3"});
    QCOMPARE(window.ListBox1->ItemIndex(), 3);
    QCOMPARE(window.ListBox2->ItemIndex(), 3);
    QTRY_VERIFY(!window.findChild<JumpDialog*>());
}

void ListEditsTest::trackInformationOfThePlayingEntry()
{
    WindowFixture fixture;
    TForm1& window = *fixture.window;
    QTemporaryDir folder;
    const QString path = folder.path() + "/song.mp3";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(QByteArray(225 * 40000, '\0')) == 225 * 40000); // 320 kbit/s over 3:45
    file.close();
    fixture.player.Lengths[path] = 225000;
    fixture.player.FileTags[path] = {"Группа крови", "Кино", "Группа крови"};
    AddEntries(window, {path, "/m/other.ogg"});
    window.PlayEntry(0);

    ShowReady(window);
    QTest::keyClick(window.ListBox2, Qt::Key_I, Qt::ControlModifier);
    QCOMPARE(fixture.dialogs.Messages.size(), 1);
    QCOMPARE(fixture.dialogs.Messages.last(), "Файл: " + path + "\nНазвание: Группа крови\nИсполнитель: Кино\n"
                                              "Альбом: Группа крови\nФормат: MP3\nДлительность: 3:45\nБитрейт: 320 кбит/с");
    QVERIFY(fixture.probe.Requests.isEmpty());
}

void ListEditsTest::trackInformationReadFromTheFile_data()
{
    QTest::addColumn<TrackFacts>("facts");
    QTest::addColumn<QString>("text");

    TrackFacts read {TrackFacts::Kinds::Read, "M4A", {"Звезда по имени Солнце", "Кино", ""}, 225400, 192000};
    QTest::newRow("read: the file's own format, an album it does not name")
        << read << "Файл: /m/Кино.ogg\nНазвание: Звезда по имени Солнце\nИсполнитель: Кино\nАльбом: —\n"
                   "Формат: M4A\nДлительность: 3:45\nБитрейт: 192 кбит/с";
    TrackFacts midi {TrackFacts::Kinds::Read, "MIDI", {}, 62000, 0};
    QTest::newRow("read, with no tags nor bit rate")
        << midi << "Файл: /m/Кино.ogg\nНазвание: —\nИсполнитель: —\nАльбом: —\nФормат: MIDI\nДлительность: 1:02\nБитрейт: —";
    QTest::newRow("unreadable: the name's format")
        << TrackFacts {TrackFacts::Kinds::Unreadable}
        << "Файл: /m/Кино.ogg\nНазвание: —\nИсполнитель: —\nАльбом: —\nФормат: OGG\nДлительность: —\nБитрейт: —\n\n"
           "Теги, длительность и битрейт из файла прочитать не удалось.";
    QTest::newRow("missing") << TrackFacts {TrackFacts::Kinds::Missing}
                             << "Файл: /m/Кино.ogg\nНазвание: —\nИсполнитель: —\nАльбом: —\nФормат: OGG\nДлительность: —\n"
                                "Битрейт: —\n\nФайла нет на месте.";
}

// An entry that is not playing: its file is read by the probe, and the box shows once it answers.
void ListEditsTest::trackInformationReadFromTheFile()
{
    QFETCH(TrackFacts, facts);
    QFETCH(QString, text);
    WindowFixture fixture;
    TForm1& window = *fixture.window;
    AddEntries(window, {"/m/first.mp3", "/m/Кино.ogg"});
    window.PlayEntry(0);
    window.ListBox1->SetItemIndex(1);
    window.ListBox2->SetItemIndex(1);

    ShowReady(window);
    QTest::keyClick(window.ListBox2, Qt::Key_I, Qt::ControlModifier);
    QCOMPARE(fixture.probe.Requests, QStringList {"/m/Кино.ogg"});
    QVERIFY(fixture.dialogs.Messages.isEmpty());
    QVERIFY(fixture.probe.AnswerWith(facts));
    QCOMPARE(fixture.dialogs.Messages, QStringList {text});
}

// A read that takes too long: the box shows what the name tells, and the read is dropped.
void ListEditsTest::trackInformationWaitsForTheFileNoLonger()
{
    WindowFixture fixture;
    TForm1& window = *fixture.window;
    window.TrackReadPatienceMs = 50;
    AddEntries(window, {"/mnt/stalled/song.flac"});
    window.ShowTrackInfo(0);
    QVERIFY(fixture.dialogs.Messages.isEmpty());
    QTRY_COMPARE(fixture.dialogs.Messages.size(), 1);
    QCOMPARE(fixture.dialogs.Messages.last(),
             "Файл: /mnt/stalled/song.flac\nНазвание: —\nИсполнитель: —\nАльбом: —\nФормат: FLAC\nДлительность: —\n"
             "Битрейт: —\n\nФайл читается слишком долго: теги, длительность и битрейт неизвестны.");
    QVERIFY(!fixture.probe.Pending());
    QVERIFY(!fixture.probe.AnswerWith({TrackFacts::Kinds::Read}));
    QTest::qWait(100);
    QCOMPARE(fixture.dialogs.Messages.size(), 1);
}

// Asked again while a file is read: the first read is dropped, one box comes, for the last asked;
// the playing entry's box, which needs no read, drops the pending one too.
void ListEditsTest::trackInformationAskedAgainShowsOneBox()
{
    SixEntries fixture(0, 1);
    TForm1& window = *fixture.window;
    window.TrackReadPatienceMs = 50;
    window.ShowTrackInfo(1);
    window.ShowTrackInfo(2);
    QCOMPARE(fixture.probe.Requests, (QStringList {"/music/1.mp3", "/music/2.mp3"}));
    QVERIFY(fixture.probe.AnswerWith({TrackFacts::Kinds::Unreadable}));
    QCOMPARE(fixture.dialogs.Messages.size(), 1);
    QVERIFY(fixture.dialogs.Messages.last().startsWith("Файл: /music/2.mp3\n"));

    window.ShowTrackInfo(3);
    window.ShowTrackInfo(0);
    QVERIFY(!fixture.probe.Pending());
    QCOMPARE(fixture.dialogs.Messages.size(), 2);
    QVERIFY(fixture.dialogs.Messages.last().startsWith("Файл: /music/0.mp3\n"));
    QTest::qWait(150); // past the patience of the dropped read
    QCOMPARE(fixture.dialogs.Messages.size(), 2);
}

// A read pending when the window closes, or goes: its box never comes.
void ListEditsTest::trackInformationDroppedWhenTheWindowCloses()
{
    for (const bool closed : {true, false}) {
        WindowFixture fixture;
        TForm1& window = *fixture.window;
        window.TrackReadPatienceMs = 50;
        AddEntries(window, Paths(2));
        ShowReady(window);
        window.ShowTrackInfo(1);
        QVERIFY(fixture.probe.Pending());
        if (closed)
            QVERIFY(window.close());
        else
            fixture.window.reset();
        QVERIFY(!fixture.probe.Pending());
        QTest::qWait(150);
        QVERIFY(fixture.dialogs.Messages.isEmpty());
    }
}

void ListEditsTest::seekBarHintTellsTheTimes()
{
    WindowFixture fixture;
    TForm1& window = *fixture.window;
    QCOMPARE(window.PositionBarHint(100), QString());
    fixture.player.DefaultLength = 225000;
    AddEntries(window, Paths(1));
    window.PlayEntry(0);
    fixture.player.SetPlayingPosition(83000);
    // A pixel stands for 225000 div 377 = 596 ms; a click at 200 puts the thumb at 188.
    QCOMPARE(window.PositionBarHint(200), "1:23 / 3:45\nпод указателем: 1:52");
    QCOMPARE(window.PositionBarHint(0), "1:23 / 3:45\nпод указателем: 0:00");
    QCOMPARE(window.PositionBarHint(401), "1:23 / 3:45\nпод указателем: 3:44");

    // The hint the bar shows, over the bar and over the thumb alike.
    ShowReady(window);
    for (QWidget* under : {static_cast<QWidget*>(window.Panel1), static_cast<QWidget*>(window.Image6)}) {
        const QPoint onBar(200, 6);
        const QPoint at = under->mapFrom(window.Panel1, onBar);
        QHelpEvent hint(QEvent::ToolTip, at, under->mapToGlobal(at));
        QCoreApplication::sendEvent(under, &hint);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), "1:23 / 3:45\nпод указателем: 1:52");
        QToolTip::hideText();
    }
}

void ListEditsTest::rowsMenuActsOnItsRow()
{
    SixEntries fixture(1, 1);
    TForm1& window = *fixture.window;
    ShowReady(window);

    window.ShowListMenu(4, window.mapToGlobal(QPoint(50, 50)));
    QMenu* menu = ShownListMenu();
    QVERIFY(menu);
    ActionNamed(*menu, "Убрать из плейлиста")->trigger();
    QCOMPARE(window.ListBox1->Items(), (QStringList {"/music/0.mp3", "/music/1.mp3", "/music/2.mp3", "/music/3.mp3", "/music/5.mp3"}));
    menu->close();
    QTRY_VERIFY(!ShownListMenu());

    window.ShowListMenu(2, window.mapToGlobal(QPoint(50, 50)));
    menu = ShownListMenu();
    QVERIFY(menu);
    QVERIFY(ActionNamed(*menu, "Отменить последнее изменение")->isEnabled());
    ActionNamed(*menu, "Остановить после этой песни")->trigger();
    QVERIFY(window.StopAfterCurrent);
    ActionNamed(*menu, "Играть")->trigger();
    QCOMPARE(fixture.player.Calls.filter("Open "), QStringList {"Open /music/2.mp3"});
    menu->close();

    // Below the rows the row's own items are off.
    window.ShowListMenu(-1, window.mapToGlobal(QPoint(50, 50)));
    menu = ShownListMenu();
    QVERIFY(menu);
    QVERIFY(!ActionNamed(*menu, "Убрать из плейлиста")->isEnabled());
    QVERIFY(ActionNamed(*menu, "Убрать отсутствующие файлы")->isEnabled());
    menu->close();
}

// Entries a … f, d played (playing, or stopped since). Each edit as the user makes it: a click on
// the row and Delete, a drag, the keys. While a track plays, what plays next stays what it was; while
// stopped, the selection stays on the entry it was on, and a clicked row taken out leaves its place
// to the entry after it. Shown: what Next plays, and what the end of the track plays (stopped: the
// end of the track Play starts).
void ListEditsTest::editsKeepWhatPlaysNext_data()
{
    using Edit = std::function<void(WindowFixture&)>;
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("end");
    const auto removeClicked = [](int row) {
        return Edit([row](WindowFixture& f) {
            ClickRow(*f.window, row);
            PressKeys(*f.window, Qt::Key_Delete);
        });
    };
    const Edit removeMissing([](WindowFixture& f) {
        f.window->RemoveMissingEntries();
        QVERIFY(f.existence.AnswerWith({true, false, true, true, false, true}));
    });
    const auto drag = [](int from, int to) { return Edit([=](WindowFixture& f) { DragRow(*f.window, from, to); }); };
    const Edit undo([=](WindowFixture& f) {
        removeClicked(4)(f);
        PressKeys(*f.window, Qt::Key_Z, Qt::ControlModifier);
    });
    const Edit redo([=](WindowFixture& f) {
        undo(f);
        PressKeys(*f.window, Qt::Key_Y, Qt::ControlModifier);
    });
    const struct {
        const char* name;
        Edit edit;
        const char* order;
        const char* playing[2]; // next, end, with d playing
        const char* stopped[2]; // next, end, stopped on d
    } rows[] = {
        {"remove above the playing row", removeClicked(1), "acdef", {"e", "e"}, {"d", "d"}},
        {"remove the playing row", removeClicked(3), "abcef", {"e", "e"}, {"e", "f"}},
        {"remove below the playing row", removeClicked(4), "abcdf", {"f", "f"}, {"a", "a"}},
        {"remove the last row", removeClicked(5), "abcde", {"e", "e"}, {"a", "a"}},
        {"remove missing", removeMissing, "acdf", {"f", "f"}, {"f", "f"}},
        {"move up across the playing row", drag(4, 1), "aebcdf", {"f", "f"}, {"b", "b"}},
        {"move down across the playing row", drag(1, 4), "acdebf", {"e", "e"}, {"f", "f"}},
        {"undo", undo, "abcdef", {"e", "e"}, {"f", "f"}},
        {"redo", redo, "abcdf", {"f", "f"}, {"a", "a"}},
    };
    for (const auto& row : rows) {
        QTest::addRow("%s, playing", row.name) << row.edit << false << row.order << row.playing[0] << row.playing[1];
        QTest::addRow("%s, stopped", row.name) << row.edit << true << row.order << row.stopped[0] << row.stopped[1];
    }
}

void ListEditsTest::editsKeepWhatPlaysNext()
{
    QFETCH(std::function<void(WindowFixture&)>, edit);
    QFETCH(bool, stopped);
    QFETCH(QString, order);
    QFETCH(QString, next);
    QFETCH(QString, end);
    for (const bool byNext : {true, false}) {
        WindowFixture fixture;
        TForm1& window = *fixture.window;
        AddEntries(window, Lettered("abcdef"));
        ShowReady(window);
        window.PlayEntry(3);
        if (stopped)
            window.Stop();

        edit(fixture);
        QCOMPARE(window.ListBox1->Items(), Lettered(order));
        VerifyViewsInStep(window);
        QCOMPARE(window.ListBox2->ItemIndex(), window.ListBox1->ItemIndex());

        fixture.player.Calls.clear();
        if (byNext) {
            window.Next();
            QCOMPARE(fixture.player.Calls.filter("Open "), QStringList {"Open " + Lettered(next).first()});
        } else {
            if (stopped)
                window.Play();
            fixture.player.FinishMediaIntoNextFile();
            ClockBeat(window);
            QCOMPARE(fixture.player.FileName, Lettered(end).first());
            QCOMPARE(window.ListBox1->Item(window.PlayingEntry()), Lettered(end).first());
        }
    }
}

// The left button pressed on a row selects it, as a click does; the drag and the release select
// nothing more, and the dragged entry stays selected where it lands: Enter plays it.
void ListEditsTest::dragSelectsTheDraggedEntry()
{
    for (const bool pathView : {false, true}) {
        SixEntries fixture(-1, 4);
        TForm1& window = *fixture.window;
        if (pathView)
            window.TogglePathView();
        ShowReady(window);
        TListBox& list = ShownList(window);
        list.setFocus(Qt::MouseFocusReason);
        const QSignalSpy clicks(&list, &TListBox::Click);

        DragRow(window, 0, 2);
        QCOMPARE(window.ListBox1->Items(), (QStringList {"/music/1.mp3", "/music/2.mp3", "/music/0.mp3", "/music/3.mp3", "/music/4.mp3", "/music/5.mp3"}));
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(window.ListBox1->ItemIndex(), 2);
        QCOMPARE(window.ListBox2->ItemIndex(), 2);
        PressKeys(window, Qt::Key_Return);
        QCOMPARE(fixture.player.Calls.filter("Open "), QStringList {"Open /music/0.mp3"});
    }
}

// Stop shows the idle texts: an edit after it leaves them so. While paused the number follows the
// playing entry.
void ListEditsTest::editAfterStopLeavesTheIdleTexts()
{
    const std::function<void(TForm1&)> edits[] = {
        [](TForm1& w) { w.RemoveEntry(0); },
        [](TForm1& w) { w.MoveEntry(5, 0); },
        [](TForm1& w) {
            w.RemoveEntry(4);
            w.UndoListChange();
        },
    };
    for (const auto& edit : edits) {
        SixEntries fixture(2, 2);
        TForm1& window = *fixture.window;
        window.Stop();
        edit(window);
        QCOMPARE(window.Label3->Caption(), "№ дорожки:");
        QCOMPARE(window.Label2->Caption(), "------");
    }
    SixEntries fixture(2, 2);
    TForm1& window = *fixture.window;
    window.Pause();
    window.RemoveEntry(0);
    QCOMPARE(window.Label3->Caption(), "Номер дорожки:\n2");
}

// The pointer rests on row 1 of the name view, its hint prepared; the list changes, and the
// pointer moves again at the same place: the hint is that of the entry now there, or none where no
// row is left.
void ListEditsTest::listHintGoesWithItsRow_data()
{
    QTest::addColumn<std::function<void(WindowFixture&)>>("edit");
    QTest::addColumn<QString>("hint");
    using Edit = std::function<void(WindowFixture&)>;
    QTest::newRow("cleared") << Edit([](WindowFixture& f) { f.window->ClearPlaylist(); }) << "";
    QTest::newRow("a shorter list opened") << Edit([](WindowFixture& f) {
        f.dialogs.OpenAnswers.push_back(QStringList {"/other/x.mp3"});
        f.window->Open();
    }) << "";
    QTest::newRow("the entry above removed") << Edit([](WindowFixture& f) { f.window->RemoveEntry(0); }) << "/music/2.mp3";
}

void ListEditsTest::listHintGoesWithItsRow()
{
    QFETCH(std::function<void(WindowFixture&)>, edit);
    QFETCH(QString, hint);
    WindowFixture fixture;
    TForm1& window = *fixture.window;
    AddEntries(window, Paths(3));
    ShowReady(window);
    const QPoint onRow1 = window.ListBox2->ItemRect(1).center();
    window.ListBox2MouseMove(onRow1.x(), onRow1.y());
    QCOMPARE(window.ListBox2->Hint(), "/music/1.mp3");

    edit(fixture);
    window.ListBox2MouseMove(onRow1.x(), onRow1.y());
    QCOMPARE(window.ListBox2->Hint(), hint);
}

// Each change taken back is made again by redo, in turn, by Ctrl+Shift+Z, Ctrl+Y or the rows' menu,
// to exactly the state after it; a new change after an undo leaves nothing to redo.
void ListEditsTest::redoTakesBackEachUndo()
{
    SixEntries fixture(-1, 2);
    TForm1& window = *fixture.window;
    ShowReady(window);
    const auto redoInMenu = [&]() -> QAction* {
        window.ShowListMenu(0, window.mapToGlobal(QPoint(50, 50)));
        QMenu* menu = ShownListMenu();
        return menu ? ActionNamed(*menu, "Повторить отменённое изменение") : nullptr;
    };
    const std::function<void()> redoes[] = {
        [&] { PressKeys(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); },
        [&] { PressKeys(window, Qt::Key_Y, Qt::ControlModifier); },
        [&] {
            QAction* redo = redoInMenu();
            QVERIFY(redo);
            QVERIFY(redo->isEnabled());
            redo->trigger();
            ShownListMenu()->close();
        },
    };

    QList<ListState> after;
    window.RemoveEntry(1);
    after << StateOf(window);
    window.MoveEntry(4, 0);
    after << StateOf(window);
    window.ClearPlaylist();
    after << StateOf(window);
    for (int step = 0; step < 3; ++step)
        PressKeys(window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window.ListBox1->Items(), Paths(6));
    for (int step = 0; step < 3; ++step) {
        redoes[step]();
        QCOMPARE(StateOf(window), after[step]);
        VerifyViewsInStep(window);
    }

    // Undone twice, then a new change: nothing is left to redo.
    PressKeys(window, Qt::Key_Z, Qt::ControlModifier);
    PressKeys(window, Qt::Key_Z, Qt::ControlModifier);
    window.RemoveEntry(0);
    const ListState edited = StateOf(window);
    PressKeys(window, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(StateOf(window), edited);
    QAction* redo = redoInMenu();
    QVERIFY(redo);
    QVERIFY(!redo->isEnabled());
    ShownListMenu()->close();
}

PLAYER_TEST_MAIN(ListEditsTest)
#include "test_list_edits.moc"
