// A long run of random user input against the whole window: the real TForm1 over the real libmpv
// (sound and picture go nowhere), dialogs answered at random with good, missing, broken and odd
// files. Clicks, presses and releases of every mouse button on every control and on the bare
// window, pointer moves, thumb drags, clicks on the bar, keys and double clicks in the lists,
// drops, and the clock. After every event the window must still hold together; at the end it
// closes and must have saved what it showed.
//
// SOAK_EVENTS sets the number of events (2,000 when unset); SOAK_SEED replays a run, whose seed is
// printed at the start and with every failure. A replay sends the same events; the engine's timing
// and the window's own random order can still take another turn.
#include "tests/support/RealEngineWindow.h"

#include "platform/core/NativePath.h"
#include "platform/files/IniFile.h"
#include "playlist/DisplayName.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QRandomGenerator>
#include <QWindow>

#include <deque>
#include <random>

#include <sys/stat.h>

namespace {

constexpr int kDefaultEvents = 2000;
constexpr int kEventsRemembered = 12;

// Files and folders of the run. Everything that may rightly fail (to play, to read, to be written)
// has "/bad/" in its path, or a wildcard (a playlist line with a wildcard adds the pattern itself).
// Showing an entry's folder (the rows' menu) fails for any entry: the test's desktop has no file
// manager.
struct SoakFiles {
    QStringList media;         // plays
    QStringList badMedia;      // fails to play, or plays something broken
    QStringList playlists;     // good and bad ones
    QStringList folders;       // for the folder dialog: with media, with bad files, empty, missing
    QStringList saveTargets;   // for the save dialog
};

bool MayFail(const QString& text)
{
    return text.contains(QStringLiteral("/bad/")) || text.contains(u'*') || text.contains(u'?')
        || text.startsWith(QStringLiteral("Не удалось открыть папку"));
}

int EnvironmentNumber(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

quint64 Seed()
{
    bool ok = false;
    const quint64 seed = qEnvironmentVariable("SOAK_SEED").toULongLong(&ok);
    return ok ? seed : QRandomGenerator::system()->generate64();
}

} // namespace

class SoakTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void randomEventsKeepTheWindowWhole();

private:
    // One random event of each kind; each returns what it did, for the failure report.
    QString Click();
    QString PressOrReleaseAlone();
    QString Hover();
    QString DragThumb();
    QString ClickBar();
    QString KeyInList();
    QString DoubleClickRow();
    QString Drop();
    QString Tick();
    QString Wait();

    void AnswerDialogs();
    void CheckInvariants(const QString& event);
    void CheckSavedAtClose(const RealEngineWindow& real);

    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(m_random); }
    template <typename T> const T& Any(const QList<T>& list) { return list[Pick(int(list.size()))]; }
    void PointerTo(QPoint at);
    QString AnyPath();
    QPoint AnyPlace(QString& name);
    QPoint AnyPointIn(const QWidget* control);
    QWidget* AnyControl();
    Qt::MouseButton AnyButton();
    QString Failure(const QString& what) const;

    QTemporaryDir m_folder;
    SoakFiles m_files;
    std::mt19937_64 m_random;
    quint64 m_seed = 0;
    RealEngineWindow* m_real = nullptr;
    TForm1* m_window = nullptr;
    qsizetype m_errorsSeen = 0;
    int m_ticks = 0;        // beats of the clock: its timer's own and the run's
    int m_ticksSeen = 0;
    int m_lengthThumbPlacedFor = 0; // the track length the clock last placed the thumb for
    int m_filesOpened = 0;  // times the player changed to another file
    int m_menusDismissed = 0;
    QString m_lastFile;
    int m_eventNumber = 0;
    std::deque<QString> m_lastEvents;
};

void SoakTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    const QString root = m_folder.path();
    for (const char* folder : {"good", "bad", "empty"})
        QVERIFY(QDir(root).mkdir(folder));
    const QString good = root + QStringLiteral("/good");
    const QString bad = root + QStringLiteral("/bad");

    m_files.media = {
        MediaFixtures::Tone(good, "tone.wav", 440, 1.0),
        MediaFixtures::Tone(good, "tone.mp3", 550, 1.5),
        // Shorter than the bar is wide in pixels: less than a millisecond per pixel.
        MediaFixtures::Tone(good, "short.ogg", 660, 0.25),
        MediaFixtures::Tone(good, "имя с пробелом.mp3", 770, 0.5),
        MediaFixtures::Video(good, "clip.avi", 1.0),
        MediaFixtures::Video(good, "clip.mpg", 1.0),
    };
    m_files.badMedia = {
        MediaFixtures::WriteFile(bad, "empty.mp3", {}),
        MediaFixtures::WriteFile(bad, "random.mp3", MediaFixtures::RandomBytes(20000)),
        MediaFixtures::WriteFile(bad, "random.wav", MediaFixtures::RandomBytes(3000)),
        MediaFixtures::WriteFile(bad, "text.mp3", "This is not a song.\n"),
        MediaFixtures::Truncated(m_files.media[1], bad, "truncated.mp3", 3000),
        MediaFixtures::Truncated(m_files.media[0], bad, "truncated.wav", 60),
        bad + QStringLiteral("/missing.mp3"),
        bad + QStringLiteral("/folder.mp3"),
        bad + QStringLiteral("/fifo.mp3"),
    };
    QVERIFY(QDir(bad).mkdir("folder.mp3"));
    QCOMPARE(mkfifo(QFile::encodeName(bad + "/fifo.mp3").constData(), 0600), 0);
    QVERIFY(QDir(bad).mkdir("folder.m3u"));
    QCOMPARE(mkfifo(QFile::encodeName(bad + "/fifo.m3u").constData(), 0600), 0);

    m_files.playlists = {
        MediaFixtures::WriteFile(good, "list.m3u",
                                 "#EXTM3U\r\ntone.wav\r\n" + QStringLiteral("имя с пробелом.mp3").toUtf8()
                                     + "\r\nmissing.mp3\r\n*.ogg\r\n" + m_files.media[4].toUtf8() + "\r\n"
                                     + m_files.badMedia[1].toUtf8() + "\r\n"),
        MediaFixtures::WriteFile(bad, "random.m3u", MediaFixtures::RandomBytes(5000)),
        bad + QStringLiteral("/folder.m3u"),
        bad + QStringLiteral("/fifo.m3u"),
        bad + QStringLiteral("/missing.m3u"),
    };
    m_files.folders = {good, bad, root + QStringLiteral("/empty"), bad + QStringLiteral("/missing")};
    m_files.saveTargets = {root + QStringLiteral("/saved.m3u"), bad + QStringLiteral("/missing/saved.m3u"),
                           bad + QStringLiteral("/folder.m3u")};
}

void SoakTest::randomEventsKeepTheWindowWhole()
{
    m_seed = Seed();
    m_random.seed(m_seed);
    const int events = EnvironmentNumber("SOAK_EVENTS", kDefaultEvents);
    qInfo("soak: %d events, seed %llu (replay with SOAK_SEED=%llu)", events, m_seed, m_seed);

    // The media engine and the window complain about the broken files on the console; only the
    // error boxes count here.
    const QtMessageHandler previousHandler = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtFatalMsg || type == QtInfoMsg)
            fprintf(stderr, "%s\n", qPrintable(text));
    });

    // The engine plays as time goes, as for the user: tracks end now and then, not at every beat.
    RealEngineWindow real(Pace::RealTime);
    m_real = &real;
    m_window = real.window.get();
    connect(&m_window->MT1, &QTimer::timeout, this, [this] {
        ++m_ticks;
        // The beat has just placed the thumb for the length it read, unless the thumb is dragged.
        if (!m_window->ThumbDragging && !m_window->MediaPlayer1.FileName.isEmpty())
            m_lengthThumbPlacedFor = m_window->TrackLength;
    });

    // A right click on a list's scroll bar opens the scroll bar's own menu, which holds the event
    // that opened it until the menu closes. The user here dismisses it with Escape.
    QTimer dismissMenus;
    connect(&dismissMenus, &QTimer::timeout, this, [this] {
        if (QWidget* menu = QApplication::activePopupWidget()) {
            QTest::keyClick(menu, Qt::Key_Escape);
            ++m_menusDismissed;
        }
    });
    dismissMenus.start(20);
    CheckInvariants(QStringLiteral("start"));

    using Event = QString (SoakTest::*)();
    const std::vector<std::pair<Event, int>> weighted = {
        {&SoakTest::Click, 30}, {&SoakTest::PressOrReleaseAlone, 4}, {&SoakTest::Hover, 12},
        {&SoakTest::DragThumb, 6}, {&SoakTest::ClickBar, 6}, {&SoakTest::KeyInList, 10},
        {&SoakTest::DoubleClickRow, 5}, {&SoakTest::Drop, 5}, {&SoakTest::Tick, 20}, {&SoakTest::Wait, 1},
    };
    std::vector<int> weights;
    for (const auto& [event, weight] : weighted)
        weights.push_back(weight);
    std::discrete_distribution<int> pickEvent(weights.begin(), weights.end());

    for (m_eventNumber = 1; m_eventNumber <= events; ++m_eventNumber) {
        AnswerDialogs();
        const QString event = (this->*weighted[size_t(pickEvent(m_random))].first)();
        QCoreApplication::processEvents();
        CheckInvariants(event);
        if (QTest::currentTestFailed())
            break;
    }
    if (!QTest::currentTestFailed()) {
        m_window->close();
        CheckSavedAtClose(real);
    }
    qInstallMessageHandler(previousHandler);
    qInfo("soak: %d events sent, %d files opened, %lld error and %lld message boxes, %d menus dismissed, "
          "%d entries at the end, seed %llu",
          m_eventNumber - 1, m_filesOpened, real.dialogs.Errors.size(), real.dialogs.Messages.size(),
          m_menusDismissed, m_window->ListBox1->Count(), m_seed);
}

// Each dialog the next event may open has one answer waiting.
void SoakTest::AnswerDialogs()
{
    FakeDialogs& dialogs = m_real->dialogs;
    if (dialogs.OpenAnswers.empty()) {
        std::optional<QStringList> answer;
        if (!Chance(0.2)) {
            answer.emplace();
            for (int count = 1 + Pick(4); count > 0; --count)
                answer->append(AnyPath());
        }
        dialogs.OpenAnswers.push_back(answer);
    }
    if (dialogs.SaveAnswers.empty())
        dialogs.SaveAnswers.push_back(Chance(0.3) ? std::nullopt : std::optional(Any(m_files.saveTargets)));
    if (dialogs.DirectoryAnswers.empty())
        dialogs.DirectoryAnswers.push_back(Chance(0.3) ? std::nullopt : std::optional(Any(m_files.folders)));
}

QString SoakTest::AnyPath()
{
    switch (Pick(4)) {
    case 0:
        return Any(m_files.badMedia);
    case 1:
        return Any(m_files.playlists);
    default:
        return Any(m_files.media);
    }
}

QPoint SoakTest::AnyPointIn(const QWidget* control)
{
    return QPoint(Pick(std::max(1, control->width())), Pick(std::max(1, control->height())));
}

// A control of the window, or the window itself.
QWidget* SoakTest::AnyControl()
{
    TForm1& w = *m_window;
    const QList<QWidget*> controls = {
        w.Im1, w.Image1, w.Image2, w.Image3, w.Image4, w.Image5, w.Image6, w.Image66, w.Image7, w.Image8,
        w.Image9, w.Image10, w.Image11, w.Image12, w.Image13, w.Image14, w.Image15, w.Image16,
        w.Label1, w.Label2, w.Label3, w.Panel1, w.Panel2, w.RadioButton1, w.RadioButton2, w.RadioButton3,
        w.TrackBar1, w.ListBox1->viewport(), w.ListBox2->viewport(), &w, &w, &w,
    };
    return Any(controls);
}

Qt::MouseButton SoakTest::AnyButton()
{
    static const QList<Qt::MouseButton> buttons = {Qt::LeftButton, Qt::LeftButton, Qt::LeftButton,
                                                   Qt::RightButton, Qt::MiddleButton};
    return Any(buttons);
}

// The pointer moves to a place of the window (window coordinates), as the user moves it: the
// control under it gets a move, and the pointer's screen position follows.
void SoakTest::PointerTo(QPoint at)
{
    QCursor::setPos(m_window->mapToGlobal(at));
    QCoreApplication::processEvents();
}

// A place on a control, or on the window itself, in window coordinates.
QPoint SoakTest::AnyPlace(QString& name)
{
    QWidget* control = AnyControl();
    name = control->objectName();
    return control->mapTo(m_window, AnyPointIn(control));
}

// Button events go to the window's place, and the window sends them on as on a desktop: to the
// control on top there (a hidden list or a disabled bar gets nothing), and a release to the
// control that got the press.
QString SoakTest::Click()
{
    QString name;
    const QPoint at = AnyPlace(name);
    const Qt::MouseButton button = AnyButton();
    PointerTo(at);
    QTest::mouseClick(m_window->windowHandle(), button, {}, at);
    return QStringLiteral("click %1 on %2 at %3,%4").arg(button).arg(name).arg(at.x()).arg(at.y());
}

QString SoakTest::PressOrReleaseAlone()
{
    QString name;
    const QPoint at = AnyPlace(name);
    const Qt::MouseButton button = AnyButton();
    const bool press = Chance(0.5);
    PointerTo(at);
    if (press)
        QTest::mousePress(m_window->windowHandle(), button, {}, at);
    else
        QTest::mouseRelease(m_window->windowHandle(), button, {}, at);
    return QStringLiteral("%1 %2 alone on %3 at %4,%5")
        .arg(press ? "press" : "release").arg(button).arg(name).arg(at.x()).arg(at.y());
}

QString SoakTest::Hover()
{
    QString name;
    const QPoint at = AnyPlace(name);
    PointerTo(at);
    return QStringLiteral("move to %1 at %2,%3").arg(name).arg(at.x()).arg(at.y());
}

// Press on the thumb, moves along the bar and a little beyond the window's edges, release.
QString SoakTest::DragThumb()
{
    QWidget* thumb = m_window->Image6;
    QPoint at = thumb->mapTo(m_window, AnyPointIn(thumb));
    QString done = QStringLiteral("drag the thumb from %1 to").arg(thumb->x());
    PointerTo(at);
    QTest::mousePress(m_window->windowHandle(), Qt::LeftButton, {}, at);
    for (int moves = 1 + Pick(5); moves > 0; --moves) {
        at = QPoint(Pick(m_window->width() + 40) - 20, m_window->Panel1->y() + Pick(30) - 10);
        PointerTo(at);
        done += QStringLiteral(" %1").arg(at.x());
        CheckInvariants(done);
        if (Chance(0.2))
            done += u' ' + Tick();
    }
    QTest::mouseRelease(m_window->windowHandle(), Qt::LeftButton, {}, at);
    return done;
}

QString SoakTest::ClickBar()
{
    QWidget* bar = m_window->Panel1;
    const QPoint at = bar->mapTo(m_window, QPoint(Pick(bar->width()), Pick(bar->height())));
    PointerTo(at);
    QTest::mouseClick(m_window->windowHandle(), AnyButton(), {}, at);
    return QStringLiteral("click the bar at %1").arg(at.x());
}

QString SoakTest::KeyInList()
{
    static const QList<Qt::Key> keys = {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_Up, Qt::Key_Down,
                                        Qt::Key_Home, Qt::Key_End, Qt::Key_PageDown, Qt::Key_A, Qt::Key_Escape};
    TListBox* list = Chance(0.5) ? m_window->ListBox1 : m_window->ListBox2;
    const Qt::Key key = Any(keys);
    QTest::keyClick(list, key);
    return QStringLiteral("key %1 in %2").arg(key, 0, 16).arg(list->objectName());
}

QString SoakTest::DoubleClickRow()
{
    TListBox* list = Chance(0.5) ? m_window->ListBox1 : m_window->ListBox2;
    const QPoint at = list->viewport()->mapTo(m_window, AnyPointIn(list->viewport()));
    PointerTo(at);
    QTest::mouseDClick(m_window->windowHandle(), Qt::LeftButton, {}, at);
    return QStringLiteral("double click %1 at %2,%3").arg(list->objectName()).arg(at.x()).arg(at.y());
}

QString SoakTest::Drop()
{
    QList<QUrl> urls;
    QStringList names;
    for (int count = 1 + Pick(4); count > 0; --count) {
        const QString path = Chance(0.15) ? Any(m_files.folders) : AnyPath();
        urls.append(QUrl::fromLocalFile(path));
        names.append(DisplayName(path));
    }
    ::Drop(*m_window, urls, AnyPointIn(m_window));
    return QStringLiteral("drop %1").arg(names.join(u','));
}

QString SoakTest::Tick()
{
    ClockBeat(*m_window);
    return QStringLiteral("tick");
}

QString SoakTest::Wait()
{
    const int ms = 20 + Pick(300);
    QTest::qWait(ms);
    return QStringLiteral("wait %1 ms").arg(ms);
}

QString SoakTest::Failure(const QString& what) const
{
    QStringList recent(m_lastEvents.begin(), m_lastEvents.end());
    return QStringLiteral("%1\nafter event %2 of the run with SOAK_SEED=%3; the last events:\n  %4")
        .arg(what).arg(m_eventNumber).arg(m_seed).arg(recent.join(QStringLiteral("\n  ")));
}

void SoakTest::CheckInvariants(const QString& event)
{
    m_lastEvents.push_back(event);
    if (m_lastEvents.size() > kEventsRemembered)
        m_lastEvents.pop_front();
    const TForm1& w = *m_window;
    if (w.MediaPlayer1.FileName != m_lastFile && w.MediaPlayer1.Mode() != TMPModes::mpNotReady) {
        m_lastFile = w.MediaPlayer1.FileName;
        ++m_filesOpened;
    }

    // The two views are parallel and the staging list is empty between events.
    QVERIFY2(w.ListBox1->Count() == w.ListBox2->Count(),
             qPrintable(Failure(QStringLiteral("%1 paths but %2 names").arg(w.ListBox1->Count()).arg(w.ListBox2->Count()))));
    for (int i = 0; i < w.ListBox1->Count(); ++i) {
        QVERIFY2(w.ListBox2->Item(i) == DisplayName(w.ListBox1->Item(i)),
                 qPrintable(Failure(QStringLiteral("row %1: name %2 for path %3")
                                        .arg(i).arg(w.ListBox2->Item(i), w.ListBox1->Item(i)))));
    }
    QVERIFY2(w.ListBox3->Count() == 0, qPrintable(Failure(QStringLiteral("the staging list holds entries"))));

    // Exactly one view shows, the one ShowFullPaths names.
    QVERIFY2(w.ListBox1->isHidden() != w.ListBox2->isHidden(), qPrintable(Failure(QStringLiteral("both or no views show"))));
    QVERIFY2(w.ShowFullPaths == !w.ListBox1->isHidden(),
             qPrintable(Failure(QStringLiteral("ShowFullPaths is %1 but the other view shows").arg(w.ShowFullPaths))));

    // The thumb stays where the clock, a click on the bar or a drag can put it. The clock puts it
    // at position div (length div travel), past the travel near the end of a track: at most
    // length div (length div travel), 385 for a track of 1541 ms. A click on the bar puts it at
    // most one pixel past the travel; a drag puts its centre under the pointer while the
    // pointer's screen x lies within the bounds of the last paint. Nothing else puts it past the
    // bar: a new track leaves it where it stands until the next beat, and no beat moves it while
    // it is dragged. So the length that bounds it is the one of the beat that last placed it,
    // though later beats may have read another (the thumb left at the end of one track, then
    // pressed before a beat placed it for the next).
    const int travel = w.Panel1->width() - w.Image6->width();
    const int step = travel > 0 ? m_lengthThumbPlacedFor / travel : 0;
    const int clockMost = step > 0 ? m_lengthThumbPlacedFor / step : travel;
    const int dragLeast = w.DragLeftBound - w.Panel1->mapToGlobal(QPoint()).x() - w.Image6->width() / 2;
    const int dragMost = dragLeast + w.DragRightBound;
    const int least = std::min(0, dragLeast);
    const int most = std::max({travel + 1, clockMost, dragMost});
    QVERIFY2(w.Image6->x() >= least && w.Image6->x() <= most,
             qPrintable(Failure(QStringLiteral("the thumb stands at %1, outside %2..%3 (placed for a length of %4 ms)")
                                        .arg(w.Image6->x()).arg(least).arg(most).arg(m_lengthThumbPlacedFor))));

    // Only what may rightly fail shows an error box: one for the event, one for each beat of the
    // clock meanwhile (its timer beats on its own too) at the most.
    const QStringList& errors = m_real->dialogs.Errors;
    const int beats = m_ticks - m_ticksSeen;
    m_ticksSeen = m_ticks;
    QVERIFY2(errors.size() - m_errorsSeen <= 1 + beats,
             qPrintable(Failure(QStringLiteral("one event and %1 beats of the clock showed %2 error boxes:\n%3")
                                    .arg(beats).arg(errors.size() - m_errorsSeen).arg(errors.mid(m_errorsSeen).join(u'\n')))));
    for (; m_errorsSeen < errors.size(); ++m_errorsSeen)
        QVERIFY2(MayFail(errors[m_errorsSeen]), qPrintable(Failure(QStringLiteral("unexpected error box: ") + errors[m_errorsSeen])));
}

// The settings file holds the window's place and modes, the last-run playlist its entries.
void SoakTest::CheckSavedAtClose(const RealEngineWindow& real)
{
    const TForm1& w = *real.window;
    QVERIFY2(real.dialogs.Errors.size() == m_errorsSeen,
             qPrintable(Failure(QStringLiteral("closing showed an error: ") + real.dialogs.Errors.last())));
    const TIniFile settings(real.SettingsFolder() + QStringLiteral("/mpsett.ini"));
    QCOMPARE(settings.ReadInteger("Form", "left", -1), w.pos().x());
    QCOMPARE(settings.ReadInteger("Form", "top", -1), w.pos().y());
    QCOMPARE(settings.ReadBool("MP", "random", !w.RandomOrder), w.RandomOrder);
    QCOMPARE(static_cast<Repeat>(settings.ReadInteger("MP", "povtor", -1)), w.RepeatMode);
    QCOMPARE(settings.ReadBool("MP", "list", !w.ShowFullPaths), w.ShowFullPaths);
    QCOMPARE(settings.ReadBool("MP", "autoplay", !w.AutoPlay), w.AutoPlay);

    QFile lastRun(real.SettingsFolder() + QStringLiteral("/mptemp.m3u"));
    QVERIFY(lastRun.open(QIODevice::ReadOnly));
    QByteArray expected;
    for (const QString& path : w.ListBox1->Items())
        expected += PathToNative(path) + "\r\n";
    QCOMPARE(lastRun.readAll(), expected);
}

PLAYER_TEST_MAIN(SoakTest)
#include "test_soak.moc"
