// The window without a mouse: Tab through every control, Space or Enter on a picture button, the
// Ctrl shortcuts, the volume slider's steps; and what a screen reader reads through Qt's
// accessibility interfaces.
#include "WindowFixture.h"
#include "WindowInput.h"

#include "TestMain.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QSignalSpy>

namespace {

// The order matters: it is the order in which Tab must reach the buttons, and
// tabReachesEveryPictureButtonInWindowOrder() compares against it directly. Other tests pair their
// signal spies with this list by index. Image6, Image15 and Image66 are pictures too but do not
// belong here.
QList<TImage*> PictureButtons(TForm1& form)
{
    return {form.Image11, form.Im1, form.Image2, form.Image1, form.Image5, form.Image4, form.Image3,
            form.Image7, form.Image13, form.Image12, form.Image16, form.Image9, form.Image8,
            form.Image14, form.Image10};
}

// The window shown and active, the start-up panel gone, the name list focused.
void ShowReady(WindowFixture& fixture)
{
    TForm1& form = *fixture.window;
    form.show();
    // Focus and shortcuts work only in the active window, so being exposed would not be enough.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // The panel goes some time after activation, so this polls instead of checking once.
    QTRY_VERIFY(!form.Panel3->isVisible());
    form.ListBox2->setFocus(Qt::MouseFocusReason);
}

// Returns an image because QImage compares by content, which lets a test tell whether the focus
// mark is drawn.
QImage Grab(QWidget& control)
{
    return control.grab().toImage();
}

} // namespace

// Drives a shown, active window with key events and accessibility calls, and judges the result by
// what comes out: the Pressed signals of the picture buttons, the fake player's call log, the
// volume written and the texts read out. Nearly every slot starts from ShowReady(), so the name
// list has the focus before the first key. The _data() slots supply the rows for the slot of the
// same name, and every row gets a new window.
class KeyboardAndScreenReadersTest : public QObject {
    Q_OBJECT

private slots:
    void tabReachesEveryPictureButtonInWindowOrder();
    void spaceAndEnterPressTheFocusedButton_data();
    void spaceAndEnterPressTheFocusedButton();
    void focusMarkShowsOnlyAfterAKey();
    void shortcutsPressTheirButton_data();
    void shortcutsPressTheirButton();
    void shortcutsLeaveTheListsKeysAlone();
    void clickOnAPictureButtonLeavesTheListFocused();
    void closeShortcutsCloseAndSave_data();
    void closeShortcutsCloseAndSave();
    void volumeSliderSteps_data();
    void volumeSliderSteps();
    void namesRolesAndValues_data();
    void namesRolesAndValues();
    void seekBarReadsPositionAndLength();
    void pressActionPressesTheButton();
};

void KeyboardAndScreenReadersTest::tabReachesEveryPictureButtonInWindowOrder()
{
    WindowFixture fixture;
    ShowReady(fixture);
    TForm1& form = *fixture.window;
    QList<TImage*> reached;
    // Tab also stops at controls that are not picture buttons, so more presses than buttons are
    // needed. The limit of 40 ends the loop if some button is never reached; the size check ends
    // it before a second round adds duplicates.
    for (int press = 0; press < 40 && reached.size() < PictureButtons(form).size(); ++press) {
        // The focus moves with every press, so the receiver has to be looked up again each time.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (auto* button = qobject_cast<TImage*>(QApplication::focusWidget()))
            reached << button;
    }
    QCOMPARE(reached, PictureButtons(form));
}

void KeyboardAndScreenReadersTest::spaceAndEnterPressTheFocusedButton_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("clicks");
    QTest::newRow("Space") << int(Qt::Key_Space) << 1;
    QTest::newRow("Return") << int(Qt::Key_Return) << 1;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << 1;
    // The counter-example: a plain letter must not press the button, even P, which does press Play
    // together with Ctrl.
    QTest::newRow("a letter") << int(Qt::Key_P) << 0;
}

void KeyboardAndScreenReadersTest::spaceAndEnterPressTheFocusedButton()
{
    QFETCH(int, key);
    QFETCH(int, clicks);
    WindowFixture fixture;
    ShowReady(fixture);
    // All buttons are pressed in one window, so each starts from the state the earlier commands
    // left behind.
    for (TImage* button : PictureButtons(*fixture.window)) {
        // Focus is set anew for each button, since nothing here guarantees where the previous
        // command left it.
        button->setFocus(Qt::TabFocusReason);
        QSignalSpy pressed(button, &TImage::Pressed);
        // A real keypad Enter arrives with KeypadModifier, so the button must accept the key with
        // that modifier set.
        QTest::keyClick(button, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QVERIFY2(pressed.count() == clicks, qPrintable(button->objectName()));
    }
}

void KeyboardAndScreenReadersTest::focusMarkShowsOnlyAfterAKey()
{
    WindowFixture fixture;
    ShowReady(fixture);
    TForm1& form = *fixture.window;
    // The reference picture, taken while the list has the focus; every later comparison is against
    // it.
    const QImage unfocused = Grab(*form.Image1);
    // Focus given without a key (as a click on a control would): no mark.
    form.Image1->setFocus(Qt::OtherFocusReason);
    QVERIFY(form.Image1->hasFocus());
    QCOMPARE(Grab(*form.Image1), unfocused);
    // Tab onto it: the mark shows, and goes with the focus.
    form.Image2->setFocus(Qt::OtherFocusReason);
    // Image2 comes just before Image1 in the Tab order, so one Tab lands on Image1.
    QTest::keyClick(form.Image2, Qt::Key_Tab);
    QVERIFY(form.Image1->hasFocus());
    QVERIFY(Grab(*form.Image1) != unfocused);
    // A mouse click on another button leaves the focus where it is, but takes the mark away.
    Click(form.Image4);
    QVERIFY(form.Image1->hasFocus());
    QCOMPARE(Grab(*form.Image1), unfocused);
    // Backtab and Tab again: the mark is back, and goes with the focus.
    QTest::keyClick(form.Image1, Qt::Key_Backtab);
    // Backtab moved the focus to the button before Image1, so the Tab goes to whatever has the
    // focus now and returns to Image1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(form.Image1->hasFocus());
    QVERIFY(Grab(*form.Image1) != unfocused);
    QTest::keyClick(form.Image1, Qt::Key_Tab);
    QCOMPARE(Grab(*form.Image1), unfocused);
}

void KeyboardAndScreenReadersTest::shortcutsPressTheirButton_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("button");
    // The row is named after its keys, for example "Ctrl+P", so a failure shows which shortcut
    // broke.
    const auto row = [](QKeySequence keys, const char* button) {
        QTest::newRow(qPrintable(keys.toString())) << keys << QString::fromLatin1(button);
    };
    row(Qt::CTRL | Qt::Key_P, "Image1");
    row(Qt::CTRL | Qt::Key_Space, "Image5");
    row(Qt::CTRL | Qt::Key_Period, "Image4");
    row(Qt::CTRL | Qt::Key_Left, "Image2");
    row(Qt::CTRL | Qt::Key_Right, "Image3");
    row(Qt::CTRL | Qt::Key_M, "Image8");
    row(Qt::CTRL | Qt::Key_O, "Im1");
    // Differs from Ctrl+O only by Shift. Since every other button must stay at zero presses, the
    // test also proves that the two are kept apart.
    row(Qt::CTRL | Qt::SHIFT | Qt::Key_O, "Image13");
    row(Qt::CTRL | Qt::Key_D, "Image12");
    row(Qt::CTRL | Qt::Key_S, "Image7");
}

void KeyboardAndScreenReadersTest::shortcutsPressTheirButton()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, button);
    WindowFixture fixture;
    ShowReady(fixture);
    TForm1& form = *fixture.window;
    AddEntries(form, {"/music/a.mp3", "/music/b.mp3", "/music/c.mp3"});
    // The middle of three rows, which leaves a row on either side for the previous and next
    // commands. The test sets both lists to the same row itself.
    form.ListBox2->SetItemIndex(1);
    form.ListBox1->SetItemIndex(1);

    // QSignalSpy cannot be copied, so the list holds shared pointers. Every button is watched, not
    // just the expected one, to catch a shortcut that presses two.
    QList<QSharedPointer<QSignalSpy>> spies;
    for (TImage* picture : PictureButtons(form))
        spies << QSharedPointer<QSignalSpy>::create(picture, &TImage::Pressed);
    // Pressed with the list focused: the list keeps its selection, the one button is pressed.
    const QKeyCombination combination = keys[0];
    // Each sequence in the table is a single chord, so keys[0] is the whole of it; it is split
    // into key and modifiers for keyClick().
    QTest::keyClick(form.ListBox2, combination.key(), combination.keyboardModifiers());
    for (int i = 0; i < spies.size(); ++i) {
        const QString name = PictureButtons(form)[i]->objectName();
        QVERIFY2(spies[i]->count() == (name == button ? 1 : 0), qPrintable(name));
    }
    // None of these shortcuts may close the window, unlike Ctrl+Q and Ctrl+W below.
    QVERIFY(!fixture.window->isHidden());
}

void KeyboardAndScreenReadersTest::shortcutsLeaveTheListsKeysAlone()
{
    WindowFixture fixture;
    ShowReady(fixture);
    TForm1& form = *fixture.window;
    AddEntries(form, {"/music/a.mp3", "/music/b.mp3"});
    form.ListBox2->SetItemIndex(0);
    form.ListBox1->SetItemIndex(0);
    QList<QSharedPointer<QSignalSpy>> spies;
    for (TImage* picture : PictureButtons(form))
        spies << QSharedPointer<QSignalSpy>::create(picture, &TImage::Pressed);
    // Enter plays the selected row, Space pauses it: the list's own, no button pressed.
    QTest::keyClick(form.ListBox2, Qt::Key_Return);
    // filter() picks the log entries containing "Open"; exactly one means that Return did not
    // start the track twice.
    QCOMPARE(fixture.player.Calls.filter("Open").size(), 1);
    QTest::keyClick(form.ListBox2, Qt::Key_Space);
    QVERIFY(fixture.player.Calls.contains("Pause"));
    QTest::keyClick(form.ListBox2, Qt::Key_P);
    for (const auto& spy : spies)
        QCOMPARE(spy->count(), 0);
    // The letter typed above must not move the selection either.
    QCOMPARE(form.ListBox2->ItemIndex(), 0);
}

// A picture button takes the focus from Tab alone: after a click on Play, Space still pauses
// through the list rather than pressing Play again.
void KeyboardAndScreenReadersTest::clickOnAPictureButtonLeavesTheListFocused()
{
    WindowFixture fixture;
    ShowReady(fixture);
    TForm1& form = *fixture.window;
    AddEntries(form, {"/music/a.mp3"});
    form.ListBox2->SetItemIndex(0);
    form.ListBox1->SetItemIndex(0);
    Click(form.Image1);
    // The whole log is compared, so the order counts and any extra call fails the test.
    QCOMPARE(fixture.player.Calls, QStringList({"Open /music/a.mp3", "Play"}));
    // Sent to the focused widget rather than to ListBox2 by name: had the click moved the focus to
    // Play, Space would press it and the log would not end in Pause.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(fixture.player.Calls, QStringList({"Open /music/a.mp3", "Play", "Pause"}));
    QCOMPARE(QApplication::focusWidget(), form.ListBox2);
}

void KeyboardAndScreenReadersTest::closeShortcutsCloseAndSave_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Ctrl+Q") << int(Qt::Key_Q);
    QTest::newRow("Ctrl+W") << int(Qt::Key_W);
}

void KeyboardAndScreenReadersTest::closeShortcutsCloseAndSave()
{
    QFETCH(int, key);
    WindowFixture fixture;
    ShowReady(fixture);
    TForm1& form = *fixture.window;
    // Gives the playlist an entry before the window closes and mptemp.m3u is written.
    AddEntries(form, {"/music/a.mp3"});
    QTest::keyClick(form.ListBox2, Qt::Key(key), Qt::ControlModifier);
    QVERIFY(form.isHidden());
    // Both files are looked for straight after the key, without waiting, so the saving has to
    // finish while the close is being handled.
    QVERIFY(QFile::exists(fixture.SettingsFolder() + "/mpsett.ini"));
    QVERIFY(QFile::exists(fixture.SettingsFolder() + "/mptemp.m3u"));
}

void KeyboardAndScreenReadersTest::volumeSliderSteps_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // The slider runs from 0 to 65535. An eighth is 65536 / 8 = 8192, so Page Down from the top
    // ends at 57343; a 64th is 65536 / 64 = 1024.
    QTest::newRow("Page Down: an eighth") << int(Qt::Key_PageDown) << 65535 << 65535 - 8192;
    QTest::newRow("Page Up: an eighth") << int(Qt::Key_PageUp) << 8192 << 16384;
    QTest::newRow("Left: a 64th") << int(Qt::Key_Left) << 65535 << 65535 - 1024;
    QTest::newRow("Right: a 64th") << int(Qt::Key_Right) << 0 << 1024;
    // 65535 + 1024 would pass the maximum, so the value must stay where it is.
    QTest::newRow("Right at the top") << int(Qt::Key_Right) << 65535 << 65535;
    QTest::newRow("Home") << int(Qt::Key_Home) << 30000 << 0;
    QTest::newRow("End") << int(Qt::Key_End) << 30000 << 65535;
    // No key has the value -1; it tells volumeSliderSteps() to click with the mouse instead.
    QTest::newRow("a click in the groove: an eighth") << -1 << 65535 << 65535 - 8192;
}

void KeyboardAndScreenReadersTest::volumeSliderSteps()
{
    QFETCH(int, key);
    QFETCH(int, from);
    QFETCH(int, to);
    WindowFixture fixture;
    ShowReady(fixture);
    QSlider& slider = *fixture.window->TrackBar1;
    slider.setValue(from);
    slider.setFocus(Qt::TabFocusReason);
    // The click falls 10 pixels from the left edge while the handle stands at the right end, so it
    // hits the groove below the handle and moves the slider one page down.
    if (key < 0)
        QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(10, slider.height() / 2));
    else
        QTest::keyClick(&slider, Qt::Key(key));
    QCOMPARE(slider.value(), to);
    // The level written is the slider's, as the slider's change handler writes it.
    QCOMPARE(fixture.volume.GetVolume() & 0xFFFF, quint32(to));
}

void KeyboardAndScreenReadersTest::namesRolesAndValues_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    // A value of "*" is not checked, nor a role of NoRole.
    QTest::newRow("name list") << "ListBox2" << QAccessible::List << "Плейлист" << "*";
    QTest::newRow("path list") << "ListBox1" << QAccessible::List << "Плейлист" << "*";
    QTest::newRow("volume") << "TrackBar1" << QAccessible::Slider << "Регулятор звука" << "50 %";
    QTest::newRow("seek bar, nothing open") << "Panel1" << QAccessible::Slider << "Позиция воспроизведения"
                                            << "0:00 из 0:00";
    // An empty value is a real expectation here: the control must report no value. Only "*" skips
    // the check.
    QTest::newRow("count label") << "Label1" << QAccessible::StaticText << "Песен:" << "";
    QTest::newRow("track label") << "Label3" << QAccessible::StaticText << "№ дорожки: " << "";
    QTest::newRow("title caption") << "Label2" << QAccessible::StaticText << "Brovex Tindal Player for nothing" << "";
    QTest::newRow("a picture button") << "Image1" << QAccessible::Button << "Проиграть" << "";
    QTest::newRow("the window") << "TForm1Layout" << QAccessible::NoRole << "Brovex Player (regisry version)" << "";
}

void KeyboardAndScreenReadersTest::namesRolesAndValues()
{
    QFETCH(QString, control);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QFETCH(QString, value);
    WindowFixture fixture;
    ShowReady(fixture);
    TForm1& form = *fixture.window;
    // 32768 of 65535 is just over half, which the slider must read out as "50 %".
    form.TrackBar1->setValue(32768);
    // findChild() searches descendants only, so the window itself cannot be found by name and
    // needs its own case.
    QObject* object = control == "TForm1Layout" ? &form : form.findChild<QWidget*>(control);
    QVERIFY(object);
    // The interface belongs to Qt's accessibility cache, so the test must not delete it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    QVERIFY(accessible);
    if (role != QAccessible::NoRole)
        QCOMPARE(accessible->role(), role);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    if (value != "*")
        QCOMPARE(accessible->text(QAccessible::Value), value);
}

void KeyboardAndScreenReadersTest::seekBarReadsPositionAndLength()
{
    WindowFixture fixture;
    ShowReady(fixture);
    TForm1& form = *fixture.window;
    AddEntries(form, {"/music/a.mp3"});
    // 10,800,000 + 62,000 ms is 3 hours, 1 minute and 2 seconds, read as 3:01:02. The length is
    // set before PlayCurrent() opens the file.
    fixture.player.Lengths["/music/a.mp3"] = 3 * 3600 * 1000 + 62000;
    form.ListBox2->SetItemIndex(0);
    form.ListBox1->SetItemIndex(0);
    form.PlayCurrent();
    fixture.player.SetPlayingPosition(83000);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(form.Panel1);
    // 83,000 ms is 1 minute 23 seconds. Below an hour the hours are left out, even when the length
    // shows them.
    QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("1:23 из 3:01:02"));
    fixture.player.SetPlayingPosition(3 * 3600 * 1000);
    // The same interface is asked again, so the value has to follow the position. From an hour on,
    // the minutes take two digits.
    QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("3:00:00 из 3:01:02"));
}

void KeyboardAndScreenReadersTest::pressActionPressesTheButton()
{
    WindowFixture fixture;
    ShowReady(fixture);
    for (TImage* button : PictureButtons(*fixture.window)) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        QVERIFY(accessible && accessible->actionInterface());
        QSignalSpy pressed(button, &TImage::Pressed);
        // No focus and no mouse are involved: the action alone must press the button, and before
        // doAction() returns, as the count is read at once.
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY2(pressed.count() == 1, qPrintable(button->objectName()));
    }
    // The press gives the button's command: the mute button toggles the mute and shows it.
    const bool muted = fixture.window->Muted;
    QAccessibleInterface* mute = QAccessible::queryAccessibleInterface(fixture.window->Image8);
    mute->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(fixture.window->Muted, !muted);
    // The picture follows the new state: if the sound was muted before, it is on now and MUTE1
    // shows; otherwise MUTE2.
    QCOMPARE(fixture.window->Image8->PictureName(), muted ? QStringLiteral("MUTE1") : QStringLiteral("MUTE2"));
}

PLAYER_TEST_MAIN(KeyboardAndScreenReadersTest)
#include "test_keyboard_and_screen_readers.moc"
