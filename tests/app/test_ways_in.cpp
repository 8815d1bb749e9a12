// Every way into the player presses the whole button. Each row starts two windows in the same
// state, made with the mouse; one then has the command given by the mouse, the other by another
// way in (Space or Enter on the focused button, its Ctrl shortcut, the screen reader's press, a
// media key, MPRIS). Both must end alike: the same engine calls in the same order, the same
// globals, labels and selection, the same pictures, the same output levels, and the same settings
// file once closed.
#include "desktop/MediaKeys.h"
#include "desktop/Mpris.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestMain.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowInput.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDBusConnection>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// What a window ended in, put as text lines so that a difference shows which line.
struct Outcome {
    QStringList Calls;
    QStringList State;
    QStringList Pictures;
    QStringList Levels;
    QByteArray Settings;
};

// A window ready for input, with the desktop's ways in, MPRIS over a bus that is not connected.
struct Player {
    Player()
    {
        TForm1& window = *fixture.window;
        mpris = std::make_unique<Mpris>(window, QDBusConnection(QStringLiteral("no bus")));
        keys = std::make_unique<MediaKeys>(window);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qFatal("the window does not become active");
        QTRY_VERIFY_WITH_TIMEOUT(window.Panel3->isHidden(), 5000);
        window.ListBox2->setFocus(Qt::MouseFocusReason);
    }

    WindowFixture fixture;
    std::unique_ptr<Mpris> mpris;
    std::unique_ptr<MediaKeys> keys;
};

TImage* Button(TForm1& window, const QString& name)
{
    auto* button = window.findChild<TImage*>(name);
    if (!button)
        qFatal("no button %s", qPrintable(name));
    return button;
}

const QHash<QString, Qt::Key> kMediaKeys {
    {"MediaPlay", Qt::Key_MediaPlay},
    {"MediaTogglePlayPause", Qt::Key_MediaTogglePlayPause},
    {"MediaPause", Qt::Key_MediaPause},
    {"MediaStop", Qt::Key_MediaStop},
    {"MediaNext", Qt::Key_MediaNext},
    {"MediaPrevious", Qt::Key_MediaPrevious},
    {"VolumeMute", Qt::Key_VolumeMute},
};

// One command by one way: "mouse Image8", "space Image8", "enter Image8", "accessible Image8",
// "shortcut Ctrl+M", "key VolumeMute", "mpris PlayPause", "mpris Shuffle" (the other order),
// "mpris LoopStatus Track"; "mouse RadioButton1" clicks a repeat mode.
void Give(Player& player, const QString& command)
{
    TForm1& window = *player.fixture.window;
    const QString way = command.section(QLatin1Char(' '), 0, 0);
    const QString what = command.section(QLatin1Char(' '), 1);
    if (way == u"mouse" && what.startsWith(u"RadioButton")) {
        auto* radio = window.findChild<QRadioButton*>(what);
        QTest::mouseClick(radio, Qt::LeftButton, {}, radio->rect().center());
    } else if (way == u"mouse") {
        Click(Button(window, what));
    } else if (way == u"space" || way == u"enter") {
        TImage* button = Button(window, what);
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, way == u"space" ? Qt::Key_Space : Qt::Key_Return);
        window.ListBox2->setFocus(Qt::MouseFocusReason);
    } else if (way == u"accessible") {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Button(window, what));
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    } else if (way == u"shortcut") {
        const QKeySequence keys = QKeySequence::fromString(what);
        QTest::keyClick(window.ListBox2, keys[0].key(), keys[0].keyboardModifiers());
    } else if (way == u"key") {
        QTest::sendKeyEvent(QTest::Click, window.ListBox2, kMediaKeys.value(what), QString(), Qt::NoModifier);
    } else if (way == u"mpris") {
        Mpris& mpris = *player.mpris;
        if (what == u"Play")
            mpris.Play();
        else if (what == u"Pause")
            mpris.Pause();
        else if (what == u"PlayPause")
            mpris.PlayPause();
        else if (what == u"Stop")
            mpris.Stop();
        else if (what == u"Next")
            mpris.Next();
        else if (what == u"Previous")
            mpris.Previous();
        else if (what == u"Shuffle")
            mpris.SetShuffle(!mpris.Shuffle());
        else if (what.startsWith(u"LoopStatus "))
            mpris.SetLoopStatus(what.section(u' ', 1));
        else
            qFatal("no MPRIS request %s", qPrintable(what));
    } else {
        qFatal("no way in %s", qPrintable(way));
    }
}

// The start states, each made by the mouse on a list of three entries with the second selected
// (so that Previous and Next never draw a random entry).
const QHash<QString, QStringList> kStarts {
    {"stopped", {}},
    {"playing", {"mouse Image1"}},
    {"paused", {"mouse Image1", "mouse Image5"}},
    {"paused, then stopped", {"mouse Image1", "mouse Image5", "mouse Image4"}},
    {"muted", {"mouse Image1", "mouse Image8"}},
    {"random order", {"mouse Image9"}},
    {"path view", {"mouse Image10"}},
};

Outcome Run(const QStringList& entries, const QString& start, const QStringList& commands)
{
    Player player;
    WindowFixture& fixture = player.fixture;
    TForm1& window = *fixture.window;
    AddEntries(window, entries);
    window.ListBox1->SetItemIndex(1);
    window.ListBox2->SetItemIndex(1);
    for (const QString& command : kStarts.value(start))
        Give(player, command);
    // A track that has played for a while, so that a restart shows.
    fixture.player.SetPlayingPosition(27000);
    fixture.player.Calls.clear();
    fixture.volume.SetVolumeCalls.clear();

    for (const QString& command : commands)
        Give(player, command);

    Outcome outcome;
    outcome.Calls = fixture.player.Calls;
    const auto state = [&](const char* name, const QVariant& value) {
        outcome.State.append(QStringLiteral("%1 = %2").arg(QLatin1String(name), value.toString()));
    };
    state("RepeatMode", int(window.RepeatMode));
    state("RandomOrder", window.RandomOrder);
    state("ShowFullPaths", window.ShowFullPaths);
    state("path list shown", !window.ListBox1->isHidden());
    state("Muted", window.Muted);
    state("ResumeOnPlay", window.ResumeOnPlay);
    state("TrackStarted", window.TrackStarted);
    state("FileName", window.MediaPlayer1.FileName);
    state("mode", int(window.MediaPlayer1.Mode()));
    state("position", window.MediaPlayer1.Position());
    state("selected", window.ListBox1->ItemIndex());
    state("selected name", window.ListBox2->ItemIndex());
    state("Label1", window.Label1->Caption());
    state("Label2", window.Label2->Caption());
    state("Label3", window.Label3->Caption());
    state("thumb", window.Image6->x());
    state("open dialogs", fixture.dialogs.OpenRequests.size());
    state("save dialogs", fixture.dialogs.SaveRequests.size());
    state("folder dialogs", fixture.dialogs.DirectoryCaptions.size());
    state("messages", fixture.dialogs.Messages.join(u'|'));
    state("AutoPlay", window.AutoPlay);
    for (TImage* image : window.findChildren<TImage*>())
        outcome.Pictures.append(image->objectName() + QStringLiteral(" = ") + image->PictureName());
    for (quint32 level : fixture.volume.SetVolumeCalls)
        outcome.Levels.append(QString::number(level));

    window.close();
    QFile settings(fixture.SettingsFolder() + QStringLiteral("/mpsett.ini"));
    if (settings.open(QIODevice::ReadOnly))
        outcome.Settings = settings.readAll();
    return outcome;
}

// Adds one row: from start, the command given by way ends as the mouse's clicks end.
void Row(const QString& start, const QString& way, const QStringList& mouse)
{
    QTest::addRow("%s: %s", qPrintable(start), qPrintable(way)) << start << way << mouse;
}

} // namespace

class WaysInTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void sameAsTheMouse_data();
    void sameAsTheMouse();

private:
    QTemporaryDir m_media;
    QStringList m_entries;
};

void WaysInTest::initTestCase()
{
    QVERIFY(m_media.isValid());
    for (const char* name : {"one.mp3", "two.mp3", "three.mp3"})
        m_entries.append(MediaFixtures::WriteFile(m_media.path(), name, "not played by the fake"));
}

void WaysInTest::sameAsTheMouse_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QStringList>("mouse");

    // The buttons: each pressed from the keyboard, the screen reader, its shortcut, and the media
    // key or MPRIS request that stands for the button itself.
    struct ButtonWays {
        const char* button;
        const char* shortcut;
        QStringList others;
        QStringList starts;
    };
    const QStringList transportStarts {"stopped", "playing", "paused", "paused, then stopped"};
    const ButtonWays buttons[] = {
        {"Image1", "Ctrl+P", {}, transportStarts},
        {"Image5", "Ctrl+Space", {}, transportStarts},
        {"Image4", "Ctrl+.", {"key MediaStop"}, transportStarts},
        {"Image2", "Ctrl+Left", {"key MediaPrevious", "mpris Previous"}, transportStarts},
        {"Image3", "Ctrl+Right", {"key MediaNext", "mpris Next"}, transportStarts},
        {"Image8", "Ctrl+M", {"key VolumeMute"}, {"playing", "muted"}},
        {"Image9", nullptr, {"mpris Shuffle"}, {"stopped", "random order"}},
        {"Image10", nullptr, {}, {"stopped", "path view"}},
        // The dialogs are cancelled (the fake's default); opening then plays the selected entry.
        {"Im1", "Ctrl+O", {}, {"stopped", "playing"}},
        {"Image13", "Ctrl+Shift+O", {}, {"playing"}},
        {"Image12", "Ctrl+D", {}, {"playing"}},
        {"Image7", "Ctrl+S", {}, {"playing"}},
        {"Image14", nullptr, {}, {"playing"}},
        {"Image16", nullptr, {}, {"stopped"}},
        {"Image11", nullptr, {}, {"stopped"}},
    };
    for (const ButtonWays& ways : buttons) {
        const QString mouse = QStringLiteral("mouse ") + QLatin1String(ways.button);
        QStringList all {QStringLiteral("space ") + QLatin1String(ways.button),
                         QStringLiteral("enter ") + QLatin1String(ways.button),
                         QStringLiteral("accessible ") + QLatin1String(ways.button)};
        if (ways.shortcut)
            all.append(QStringLiteral("shortcut ") + QLatin1String(ways.shortcut));
        all += ways.others;
        for (const QString& start : ways.starts)
            for (const QString& way : all)
                Row(start, way, {mouse});
    }

    // Play, pause and their toggle, as a media player's controls mean them: Play resumes a paused
    // track and leaves a playing one alone; Pause leaves a paused one alone; the toggle pauses a
    // playing track and otherwise plays.
    for (const char* toggle : {"key MediaPlay", "key MediaTogglePlayPause", "mpris PlayPause"}) {
        Row("stopped", toggle, {"mouse Image1"});
        Row("playing", toggle, {"mouse Image5"});
        Row("paused", toggle, {"mouse Image1"});
        Row("paused, then stopped", toggle, {"mouse Image1"});
    }
    Row("stopped", "mpris Play", {"mouse Image1"});
    Row("playing", "mpris Play", {});
    Row("paused", "mpris Play", {"mouse Image1"});
    Row("paused, then stopped", "mpris Play", {"mouse Image1"});
    for (const char* pause : {"key MediaPause", "mpris Pause"}) {
        Row("stopped", pause, {});
        Row("playing", pause, {"mouse Image5"});
        Row("paused", pause, {});
    }
    Row("playing", "mpris Stop", {"mouse Image4"});
    Row("paused", "mpris Stop", {"mouse Image4"});

    // The repeat modes, as the radio buttons set them.
    Row("stopped", "mpris LoopStatus Track", {"mouse RadioButton1"});
    Row("stopped", "mpris LoopStatus Playlist", {"mouse RadioButton2"});
    Row("stopped", "mpris LoopStatus None", {"mouse RadioButton3"});
}

void WaysInTest::sameAsTheMouse()
{
    QFETCH(QString, start);
    QFETCH(QString, way);
    QFETCH(QStringList, mouse);

    const Outcome expected = Run(m_entries, start, mouse);
    const Outcome actual = Run(m_entries, start, {way});
    QCOMPARE(actual.Calls, expected.Calls);
    QCOMPARE(actual.State, expected.State);
    QCOMPARE(actual.Pictures, expected.Pictures);
    QCOMPARE(actual.Levels, expected.Levels);
    QCOMPARE(actual.Settings, expected.Settings);
}

PLAYER_TEST_MAIN(WaysInTest)
#include "test_ways_in.moc"
