// The window as built: every control at its place and size (after the first bitmaps have sized
// the pictures), with its texts, colours, visibility and enabled state.
#include "WindowFixture.h"

#include "TestMain.h"

#include <QAccessible>

// Pins down the built window as tables of expected values, one row per control for geometry and
// state and one per colour, plus direct checks of the window, its texts and its focus chain.
// Controls are looked up by object name, so renaming one breaks its row. Each row builds a new
// window, and only the colour test shows it. A deliberate change of the design has to be made in
// these tables as well.
class LayoutTest : public QObject {
    Q_OBJECT

private slots:
    void controls_data();
    void controls();
    void window();
    void labelsAndPanelTexts();
    void colours_data();
    void colours();
    void tabOrderAndHints();
};

void LayoutTest::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("hint");

    // The row's name is also the object name that controls() searches for. Hints are read as UTF-8
    // because they hold Cyrillic text.
    const auto row = [](const char* name, QRect geometry, bool visible, bool enabled, const char* hint) {
        QTest::newRow(name) << QString::fromLatin1(name) << geometry << visible << enabled
                            << QString::fromUtf8(hint);
    };
    // The bottom row runs without overlap once AutoSize has taken each bitmap's size.
    row("Im1", {8, 352, 28, 25}, true, true, "Открыть");
    // The large buttons are 28 wide and start 33 or 34 apart, which leaves gaps of 5 or 6 pixels:
    // Im1 ends at 36 and Image2 starts at 41.
    row("Image1", {74, 352, 28, 25}, true, true, "Проиграть");
    row("Image2", {41, 352, 28, 25}, true, true, "Предыдущая");
    row("Image3", {174, 352, 28, 25}, true, true, "Следующая");
    row("Image4", {140, 352, 28, 25}, true, true, "Стоп");
    row("Image5", {107, 352, 28, 25}, true, true, "Пауза");
    row("Label2", {0, 0, 402, 24}, true, true, "");
    row("Image8", {41, 379, 33, 16}, true, true, "Откл/Вкл звук");
    row("Image9", {7, 379, 33, 16}, true, true, "Порядок воспроизведения");
    row("Image10", {115, 378, 33, 16}, true, true, "путь/имя");
    row("Image11", {314, 31, 64, 64}, true, true, "");
    row("Image12", {287, 357, 35, 15}, true, true, "Добавить каталог");
    row("Image13", {246, 357, 35, 15}, true, true, "Добавить файл");
    row("Image14", {76, 379, 35, 15}, true, true, "Очистить плейлист");
    row("Image7", {208, 352, 28, 25}, true, true, "Сохранить плей лист");
    // Reaches to x = 406 in a window 402 wide, so its last four columns are cut off.
    row("Image15", {300, 240, 106, 85}, true, true, "");
    row("Image16", {331, 328, 65, 64}, true, true, "");
    // Shares its place with ListBox2, one pixel to the left of it; only ListBox2 starts out
    // visible.
    row("ListBox1", {7, 25, 292, 320}, false, true, "");
    row("ListBox2", {6, 25, 292, 320}, true, true, "");
    row("ListBox3", {16, 9, 7, 1}, false, false, "");
    row("Panel1", {0, 399, 402, 13}, true, false, "");
    row("Image66", {1, -2, 25, 15}, false, true, "");
    // Geometry is relative to the parent widget, so a negative y here is not a place above the
    // window.
    row("Image6", {1, -2, 25, 15}, true, true, "");
    row("RadioButton1", {301, 184, 95, 14}, true, true, "");
    row("RadioButton2", {301, 201, 95, 15}, true, true, "");
    row("RadioButton3", {301, 220, 95, 14}, true, true, "");
    row("Panel2", {154, 380, 165, 14}, true, true, "");
    row("TrackBar1", {-7, -3, 179, 16}, true, true, "Регулятор звука");
    row("Button1", {0, 408, 403, 9}, false, true, "");
}

void LayoutTest::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(bool, visible);
    QFETCH(bool, enabled);
    QFETCH(QString, hint);

    WindowFixture fixture;
    // findChild() also searches nested children, so controls inside panels are found too.
    auto* control = fixture.window->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), geometry);
    // The window is never shown here, so isVisible() would be false for every control.
    // isVisibleTo() asks whether the control would appear once the window does.
    QCOMPARE(control->isVisibleTo(fixture.window.get()), visible);
    // Asked relative to the parent, this gives the control's own flag: a control inside a disabled
    // panel still counts as enabled.
    QCOMPARE(control->isEnabledTo(control->parentWidget()), enabled);
    QCOMPARE(control->toolTip(), hint);
}

void LayoutTest::window()
{
    WindowFixture fixture;
    TForm1& form = *fixture.window;
    QCOMPARE(form.size(), QSize(402, 415));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QCOMPARE(form.pos(), QPoint(295, 119));
    QCOMPARE(form.windowTitle(), QStringLiteral("Brovex Player (regisry version)"));
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    // value(0) gives an invalid size when the icon is empty, so a missing icon fails the
    // comparison instead of reading past the end of the list.
    QCOMPARE(form.windowIcon().availableSizes().value(0), QSize(32, 32));
    QVERIFY(form.acceptDrops());
    QCOMPARE(form.MT1.interval(), 300);
    // The timer already runs before the window is shown.
    QVERIFY(form.MT1.isActive());
    QVERIFY(form.RadioButton2->isChecked());
    QVERIFY(!form.RadioButton1->isChecked() && !form.RadioButton3->isChecked());
    QCOMPARE(form.TrackBar1->maximum(), 65535);
    // A page (a click in the groove, Page Up/Down) is an eighth of the range, an arrow a 64th.
    QCOMPARE(form.TrackBar1->pageStep(), 8192);
    QCOMPARE(form.TrackBar1->singleStep(), 1024);
    QCOMPARE(form.ListBox2->ItemHeight(), 13);

    // Until the first activation the start-up panel covers everything.
    QCOMPARE(form.Panel3->geometry(), QRect(0, 0, 402, 415));
    QVERIFY(form.Panel3->isVisibleTo(&form));
    QCOMPARE(form.Panel3->Caption(), QStringLiteral("Трымбель представляет!"));
}

void LayoutTest::labelsAndPanelTexts()
{
    WindowFixture fixture;
    TForm1& form = *fixture.window;
    QCOMPARE(form.Label1->Caption(), QStringLiteral("Песен:"));
    QCOMPARE(form.Label2->Caption(), QStringLiteral("Brovex Tindal Player for nothing"));
    // alignment() also holds the vertical flags, so they are masked out before comparing.
    QCOMPARE(form.Label2->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(form.Label3->Caption(), QStringLiteral("№ дорожки: "));
    QCOMPARE(form.RadioButton1->text(), QStringLiteral("повтор трека"));
    QCOMPARE(form.RadioButton2->text(), QStringLiteral("повтор списка"));
    QCOMPARE(form.RadioButton3->text(), QStringLiteral("без повторов"));
    // A hundred pairs of dash and blank, then one more dash directly before the word.
    QCOMPARE(form.Panel1->Caption(), QStringLiteral("- ").repeated(100) + QStringLiteral("-Трымбель"));
    QCOMPARE(form.Panel2->Caption(), QString());
    // Labels whose width follows the text keep their place.
    QCOMPARE(form.Label1->pos(), QPoint(303, 106));
    QCOMPARE(form.Label3->pos(), QPoint(303, 141));
}

void LayoutTest::colours_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPalette::ColorRole>("role");
    QTest::addColumn<QColor>("colour");

    // Window is the background role, WindowText the text on it, and Base the background of the
    // list.
    QTest::newRow("window black") << "TForm1Layout" << QPalette::Window << QColor(Qt::black);
    QTest::newRow("Label1 blue") << "Label1" << QPalette::WindowText << QColor(0, 0, 255);
    QTest::newRow("Label2 teal") << "Label2" << QPalette::WindowText << QColor(0, 128, 128);
    QTest::newRow("Label2 band") << "Label2" << QPalette::Window << QColor(30, 30, 30);
    QTest::newRow("Label3 olive") << "Label3" << QPalette::WindowText << QColor(128, 128, 0);
    QTest::newRow("ListBox2 blue") << "ListBox2" << QPalette::Base << QColor(0, 128, 255);
    QTest::newRow("Panel1 bar") << "Panel1" << QPalette::Window << QColor(128, 128, 255);
    QTest::newRow("Panel1 text") << "Panel1" << QPalette::WindowText << QColor(192, 192, 192);
    QTest::newRow("RadioButton1 yellow") << "RadioButton1" << QPalette::WindowText << QColor(255, 255, 0);
    QTest::newRow("Panel3 dark") << "Panel3" << QPalette::Window << QColor(21, 21, 21);
    QTest::newRow("Panel3 white") << "Panel3" << QPalette::WindowText << QColor(Qt::white);
}

void LayoutTest::colours()
{
    QFETCH(QString, name);
    QFETCH(QPalette::ColorRole, role);
    QFETCH(QColor, colour);

    WindowFixture fixture;
    fixture.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
    // The window is not among its own children, so findChild() would not return it.
    QWidget* control = name == QLatin1String("TForm1Layout")
        ? fixture.window.get()
        : fixture.window->findChild<QWidget*>(name);
    QVERIFY(control);
    // The Active group is named explicitly, so the result does not depend on whether the window
    // was activated.
    QCOMPARE(control->palette().color(QPalette::Active, role), colour);
}

void LayoutTest::tabOrderAndHints()
{
    WindowFixture fixture;
    TForm1& form = *fixture.window;
    // Keyboard focus moves through the window left to right, top to bottom: the lists, the logo,
    // the repeat modes, the picture buttons row by row, the slider. Once round the window's focus
    // chain, which comes back to where it started.
    QList<QWidget*> chain {form.ListBox1};
    // The chain is a ring that also holds widgets Tab cannot stop at; those are skipped by their
    // focus policy. The walk ends when it is back at ListBox1, which was put in the list
    // beforehand.
    for (QWidget* next = form.ListBox1->nextInFocusChain(); next != form.ListBox1; next = next->nextInFocusChain()) {
        if (next->focusPolicy() & Qt::TabFocus)
            chain << next;
    }
    // Hidden and disabled controls such as ListBox1, ListBox3 and Button1 are listed too, because
    // nextInFocusChain() does not skip them, whereas a real Tab press does. A control added to the
    // window with Tab focus needs its place here.
    const QList<QWidget*> designed {
        form.ListBox1, form.ListBox2, form.ListBox3, form.Image11, form.RadioButton1, form.RadioButton2,
        form.RadioButton3, form.Im1, form.Image2, form.Image1, form.Image5, form.Image4, form.Image3,
        form.Image7, form.Image13, form.Image12, form.Image16, form.Image9, form.Image8, form.Image14,
        form.Image10, form.TrackBar1, form.Button1};
    QCOMPARE(chain, designed);
    // Every picture button can be found and pressed by a screen reader.
    for (TImage* button : {form.Im1, form.Image1, form.Image2, form.Image3, form.Image4, form.Image5,
                           form.Image7, form.Image8, form.Image9, form.Image10, form.Image11,
                           form.Image12, form.Image13, form.Image14, form.Image16}) {
        QVERIFY2(button->ActsAsButton(), qPrintable(button->objectName()));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Button);
        // Image11 and Image16 have no hint in controls_data(), so their names must come from
        // somewhere other than the tooltip.
        QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), qPrintable(button->objectName()));
    }
    QVERIFY(!form.Image15->ActsAsButton());
    QVERIFY(!form.Image6->ActsAsButton()); // the thumb belongs to the seek bar, which is read as a whole
}

PLAYER_TEST_MAIN(LayoutTest)
#include "test_layout.moc"
