// The skin's button states, driven by real mouse events on the shown window: each row of the
// table is a script of pointer moves, presses and releases, with the bitmap each button shows
// at the points the script checks. The events enter through the window, as the desktop delivers
// them: a move reaches the control under the pointer, and a pressed button keeps the mouse until
// its release.
#include "tests/support/TestMain.h"
#include "tests/support/WindowFixture.h"

#include <QWindow>

namespace {

// Places on the bare client area, with no control under them: left of the playlist, and the
// bottom edge below the position bar, where the pointer enters the window at the start of a script.
const QPoint kBareWindow(2, 200);
const QPoint kBottomEdge(200, 413);

// Script steps, one string each:
//   "move X"      the pointer moves onto the middle of X ("bare" is the bare window, "Panel1" the
//                 position bar beside its thumb)
//   "wiggle X"    three small movements that stay on X
//   "press X", "release X"     the left button, at X; "rpress X", "rrelease X" the right one
//   "leave"       the pointer leaves the window
//   "enable X"    X becomes enabled (the position bar is enabled while a track is loaded)
//   "mark X ..."  X shows a blank picture, so that "X=" below proves that nothing was loaded
//   "X=NAME ..."  X shows the bitmap NAME
class PointerScript {
public:
    explicit PointerScript(TForm1& window)
        : m_window(window), m_handle(window.windowHandle()) {}

    void Run(const QStringList& steps)
    {
        // The platform drops a move to the place the pointer already is: every window gets its
        // pointer from somewhere else, whatever the script before it did last.
        QTest::mouseMove(m_handle, kBottomEdge);
        QString after = QStringLiteral("the start");
        for (const QString& step : steps) {
            if (step.contains(u'='))
                Check(step, after);
            else
                Do(step);
            if (QTest::currentTestFailed())
                return;
            after = step;
        }
    }

private:
    void Do(const QString& step)
    {
        const QString verb = step.section(u' ', 0, 0);
        const QStringList targets = step.section(u' ', 1).split(u' ', Qt::SkipEmptyParts);
        const QString target = targets.value(0);
        if (verb == u"move") {
            QTest::mouseMove(m_handle, PointOn(target));
        } else if (verb == u"wiggle") {
            for (const QPoint offset : {QPoint(1, 0), QPoint(0, 1), QPoint(-1, -1)})
                QTest::mouseMove(m_handle, PointOn(target) + offset);
        } else if (verb == u"press" || verb == u"rpress") {
            const auto button = verb == u"press" ? Qt::LeftButton : Qt::RightButton;
            QTest::mousePress(m_handle, button, {}, PointOn(target));
        } else if (verb == u"release" || verb == u"rrelease") {
            const auto button = verb == u"release" ? Qt::LeftButton : Qt::RightButton;
            QTest::mouseRelease(m_handle, button, {}, PointOn(target));
        } else if (verb == u"leave") {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(m_handle, &leave);
        } else if (verb == u"enable") {
            if (QWidget* control = Control(target))
                control->setEnabled(true);
        } else if (verb == u"mark") {
            for (const QString& name : targets) {
                if (TImage* picture = Picture(name))
                    picture->SetPicture(QImage());
            }
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step \"%1\"").arg(step)));
        }
    }

    void Check(const QString& expectations, const QString& after)
    {
        for (const QString& expectation : expectations.split(u' ', Qt::SkipEmptyParts)) {
            const QString name = expectation.section(u'=', 0, 0);
            const QString expected = expectation.section(u'=', 1);
            TImage* picture = Picture(name);
            if (!picture)
                return;
            QVERIFY2(picture->PictureName() == expected,
                     qPrintable(QStringLiteral("after \"%1\": %2 shows \"%3\", expected \"%4\"")
                                    .arg(after, name, picture->PictureName(), expected)));
        }
    }

    QPoint PointOn(const QString& target)
    {
        if (target == u"bare")
            return kBareWindow;
        QWidget* control = Control(target);
        if (!control)
            return {};
        // The middle of what the control shows (a label's text, not its whole box); for the
        // position bar, a place beside its thumb, which stands at the bar's left end.
        const QRect shown = control->sizeHint().isValid()
            ? control->rect() & QRect(QPoint(0, 0), control->sizeHint())
            : control->rect();
        const QPoint inside = target == u"Panel1" ? QPoint(200, control->height() / 2)
                                                  : shown.center();
        const QPoint point = control->mapTo(&m_window, inside);
        [&] {
            QWidget* under = m_window.childAt(point);
            QVERIFY2(under == control || control->isAncestorOf(under),
                     qPrintable(target + QStringLiteral(" is covered by another control")));
        }();
        return point;
    }

    QWidget* Control(const QString& name)
    {
        auto* control = m_window.findChild<QWidget*>(name);
        [&] { QVERIFY2(control, qPrintable(QStringLiteral("no control ") + name)); }();
        return control;
    }

    TImage* Picture(const QString& name)
    {
        auto* picture = qobject_cast<TImage*>(Control(name));
        [&] { QVERIFY2(picture, qPrintable(name + QStringLiteral(" is not a picture"))); }();
        return picture;
    }

    TForm1& m_window;
    QWindow* m_handle;
};

// The window as the user meets it: shown, activated, the start-up panel gone. False when it
// does not get there.
bool ShowWorkingLayout(TForm1& window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    if (!QTest::qWaitFor([&] { return window.Panel3->isHidden(); }))
        return false;
    return !window.childAt(kBareWindow) && !window.childAt(kBottomEdge);
}

} // namespace

class ButtonStatesTest : public QObject {
    Q_OBJECT

private slots:
    void pointerScript_data();
    void pointerScript();
    void pressedImageWhileDialogIsOpen_data();
    void pressedImageWhileDialogIsOpen();
};

void ButtonStatesTest::pointerScript_data()
{
    QTest::addColumn<QStringList>("script");

    QTest::newRow("from Im1 straight onto Image1")
        << QStringList {"move Im1", "Im1=OPEN2 Image1=PLAY1",
                        "move Image1", "Im1=OPEN1 Image1=PLAY2"};
    QTest::newRow("each button of the transport group resets the others")
        << QStringList {"move Image5", "move Image4", "Image5=PA1 Image4=ST2",
                        "move Image3", "Image4=ST1 Image3=VP2",
                        "move Image2", "Image3=VP1 Image2=NAZ2",
                        "move Image1", "Image2=NAZ1 Image1=PLAY2",
                        "move Im1", "Image1=PLAY1 Im1=OPEN2",
                        "move Image5", "Im1=OPEN1 Image5=PA2"};
    QTest::newRow("controls outside the group keep a transport hover")
        << QStringList {"move Image4",
                        "move ListBox2", "move TrackBar1", "Image4=ST2",
                        "move Image7", "move Image10", "move Image11", "move Image12",
                        "move Image13", "move Image14", "move Image15", "move Image16", "Image4=ST2",
                        "move Label1", "move Label2", "move Label3", "Image4=ST2",
                        "move RadioButton1", "move RadioButton3", "Image4=ST2",
                        "move Image8", "move Image9",
                        "Image4=ST2 Image7=SAVE1 Image8=MUTE22 Image9=RND2",
                        "move bare", "Image4=ST1 Image8=MUTE1 Image9=RND11"};
    QTest::newRow("from Image9 straight onto Im1, then the bare window")
        << QStringList {"move Image9", "move Im1", "Image9=RND2 Im1=OPEN2",
                        "move bare", "Image9=RND11 Im1=OPEN1"};
    QTest::newRow("the transport group leaves the mute and order hovers alone")
        << QStringList {"move Image8", "move Image3", "move Image9", "move Image2",
                        "Image8=MUTE22 Image9=RND2 Image3=VP1 Image2=NAZ2"};
    QTest::newRow("leaving the window from a button keeps its hover image")
        << QStringList {"move Image1", "leave", "Image1=PLAY2",
                        "move bare", "Image1=PLAY1"};
    QTest::newRow("the disabled position bar counts as bare window")
        << QStringList {"move Image5", "move Image8", "move Panel1", "Image5=PA1 Image8=MUTE1",
                        "move Image2", "move Image6", "Image2=NAZ1 Image6=BEG1"};
    QTest::newRow("the thumb's hover ends only on the bare window")
        << QStringList {"enable Panel1", "move Image6", "Image6=BEG2",
                        "move Im1", "move Image9", "move Panel1", "Image6=BEG2",
                        "move bare", "Image6=BEG1 Im1=OPEN1 Image9=RND11"};
    QTest::newRow("press and release of each transport button")
        << QStringList {"press Im1", "Im1=OPEN3", "release Im1", "Im1=OPEN1",
                        "press Image4", "Image4=ST3", "release Image4", "Image4=ST1",
                        "press Image5", "Image5=PA3", "release Image5", "Image5=PA1",
                        "press Image2", "Image2=NAZ3", "release Image2", "Image2=NAZ1"};
    QTest::newRow("after a click on Image3 it stays normal under the pointer")
        << QStringList {"move Image3", "press Image3", "Image3=VP3", "release Image3",
                        "wiggle Image3", "Image3=VP1",
                        "move bare", "move Image3", "Image3=VP2"};
    QTest::newRow("after a click on Image1 the next movement shows its hover")
        << QStringList {"move Image1", "press Image1", "Image1=PLAY3", "release Image1",
                        "Image1=PLAY1", "wiggle Image1", "Image1=PLAY2"};
    QTest::newRow("pressed, moved off and released outside: normal, no click")
        << QStringList {"move Image9", "press Image9", "move bare", "Image9=RND3",
                        "release bare", "Image9=RND11",
                        "move Image3", "press Image3", "move bare", "Image3=VP3",
                        "release bare", "Image3=VP1"};
    QTest::newRow("a click on Image8 with sound on mutes, and its images follow")
        << QStringList {"move Image8", "Image8=MUTE22", "press Image8", "Image8=MUTE22",
                        "release Image8", "Image8=MUTE2",
                        "move bare", "Image8=MUTE2", "move Image8", "Image8=MUTE11",
                        "press Image8", "release Image8", "Image8=MUTE1"};
    QTest::newRow("a click on Image9 in list order turns to random, and back")
        << QStringList {"move Image9", "Image9=RND2", "press Image9", "Image9=RND3",
                        "release Image9", "Image9=RND1",
                        "move bare", "Image9=RND1", "move Image9", "Image9=RND22",
                        "press Image9", "Image9=RND33", "release Image9", "Image9=RND11"};
    QTest::newRow("right button on Image9: pressed, then the unchanged order")
        << QStringList {"move Image9", "rpress Image9", "Image9=RND3", "rrelease Image9",
                        "Image9=RND11", "move bare", "move Image9", "Image9=RND2",
                        "press Image9", "release Image9", "rpress Image9", "Image9=RND33",
                        "rrelease Image9", "Image9=RND1"};
    QTest::newRow("save: pressed image, no hover image")
        << QStringList {"move Image7", "Image7=SAVE1", "press Image7", "Image7=SAVE2",
                        "release Image7", "Image7=SAVE1"};
    QTest::newRow("nothing is loaded while the pointer stays on one button")
        << QStringList {"move Im1", "mark Im1", "wiggle Im1", "Im1=",
                        "move Image8", "mark Image8", "wiggle Image8", "Image8=",
                        "move Image9", "mark Image9", "wiggle Image9", "Image9=",
                        "move Image5", "mark Image5 Im1", "wiggle Image5", "Image5= Im1="};
    QTest::newRow("nothing is loaded on the bare window with no button in hover")
        << QStringList {"move Image2", "move bare",
                        "mark Im1 Image1 Image2 Image3 Image4 Image5 Image6 Image8 Image9",
                        "wiggle bare", "move Panel1",
                        "Im1= Image1= Image2= Image3= Image4= Image5= Image6= Image8= Image9="};
}

void ButtonStatesTest::pointerScript()
{
    QFETCH(QStringList, script);

    WindowFixture fixture;
    QVERIFY(ShowWorkingLayout(*fixture.window));
    PointerScript(*fixture.window).Run(script);
}

void ButtonStatesTest::pressedImageWhileDialogIsOpen_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<QString>("normal");

    QTest::newRow("open") << "Im1" << "OPEN3" << "OPEN1";
    QTest::newRow("save") << "Image7" << "SAVE2" << "SAVE1";
}

// The click shows the dialog before the release: the pressed image stays while it is open.
void ButtonStatesTest::pressedImageWhileDialogIsOpen()
{
    QFETCH(QString, button);
    QFETCH(QString, pressed);
    QFETCH(QString, normal);

    WindowFixture fixture;
    QVERIFY(ShowWorkingLayout(*fixture.window));
    auto* picture = fixture.window->findChild<TImage*>(button);
    QVERIFY(picture);
    QStringList shownWhileOpen;
    fixture.dialogs.WhileDialogIsOpen = [&] { shownWhileOpen << picture->PictureName(); };

    PointerScript(*fixture.window).Run({"move " + button, "press " + button, "release " + button});

    QCOMPARE(shownWhileOpen, QStringList {pressed});
    QCOMPARE(picture->PictureName(), normal);
    QCOMPARE(fixture.dialogs.Errors, QStringList());
}

PLAYER_TEST_MAIN(ButtonStatesTest)
#include "test_button_states.moc"
