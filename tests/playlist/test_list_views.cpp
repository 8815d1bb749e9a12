// The two list views as the user meets them, through real mouse and key events on the shown
// window: one selection in both, play and pause from the lists, the row hints, the path/name
// switch and the clear button.
#include "platform/controls/TApplication.h"
#include "tests/support/TestMain.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowInput.h"

#include <QToolTip>

namespace {

constexpr int kEntries = 8;

QString PathOf(int entry)
{
    return QStringLiteral("/music/album %1/track %1.mp3").arg(entry);
}

QString NameOf(int entry)
{
    return QStringLiteral("track %1.mp3").arg(entry);
}

// The hint window showing, or null.
QWidget* ShownHintWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowType() == Qt::ToolTip && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// The share of a widget's pixels, as it paints itself, that are of the given colour.
double ShareOfColour(QWidget* widget, const QColor& colour)
{
    const QImage image = widget->grab().toImage();
    int matching = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            matching += image.pixelColor(x, y) == colour;
    }
    return double(matching) / (image.width() * image.height());
}

// The window shown, with a playlist of kEntries entries and nothing selected.
struct ShownWindow : WindowFixture {
    ShownWindow()
    {
        QStringList paths;
        for (int entry = 0; entry < kEntries; ++entry)
            paths << PathOf(entry);
        AddEntries(*window, paths);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // The list the user sees.
    TListBox& Visible() const { return window->ListBox1->isHidden() ? *window->ListBox2 : *window->ListBox1; }

    void ClickRow(TListBox& list, int row, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(list.viewport(), button, {}, list.ItemRect(row).center());
    }

    void MoveOver(TListBox& list, QPoint at) { QTest::mouseMove(list.viewport(), at); }

    // A left click on the path/name switch.
    void Switch() { QTest::mouseClick(window->Image10, Qt::LeftButton); }
};

} // namespace

class ListViewsTest : public QObject {
    Q_OBJECT

private slots:
    void selectionIsTheSameInBothLists_data()
    {
        QTest::addColumn<bool>("pathView");
        QTest::newRow("name view") << false;
        QTest::newRow("path view") << true;
    }

    // Clicking a row or moving with the arrow keys selects the same row in the hidden list.
    void selectionIsTheSameInBothLists()
    {
        QFETCH(bool, pathView);
        ShownWindow fixture;
        if (pathView)
            fixture.Switch();
        TListBox& list = fixture.Visible();
        QCOMPARE(&list == fixture.window->ListBox1, pathView);

        fixture.ClickRow(list, 3);
        QCOMPARE(fixture.window->ListBox1->ItemIndex(), 3);
        QCOMPARE(fixture.window->ListBox2->ItemIndex(), 3);
        QTest::keyClick(list.viewport(), Qt::Key_Down);
        QTest::keyClick(list.viewport(), Qt::Key_Down);
        QCOMPARE(fixture.window->ListBox1->ItemIndex(), 5);
        QCOMPARE(fixture.window->ListBox2->ItemIndex(), 5);
        QTest::keyClick(list.viewport(), Qt::Key_Home);
        QCOMPARE(fixture.window->ListBox1->ItemIndex(), 0);
        QCOMPARE(fixture.window->ListBox2->ItemIndex(), 0);
        QVERIFY(fixture.player.Calls.isEmpty());
    }

    void doubleClickPlaysTheClickedRow()
    {
        ShownWindow fixture;
        fixture.ClickRow(*fixture.window->ListBox2, 1);
        QTest::mouseDClick(fixture.window->ListBox2->viewport(), Qt::LeftButton, {},
                           fixture.window->ListBox2->ItemRect(5).center());
        QCOMPARE(fixture.player.Calls, QStringList({"Open " + PathOf(5), "Play"}));
        QCOMPARE(fixture.window->ListBox1->ItemIndex(), 5);
        QCOMPARE(fixture.window->Label2->Caption(), PathOf(5));
    }

    // Enter plays the selected entry; Space and the middle button pause and resume it.
    void keysAndMiddleButtonPlayAndPause()
    {
        ShownWindow fixture;
        TListBox& list = *fixture.window->ListBox2;
        fixture.ClickRow(list, 2);
        QTest::keyClick(list.viewport(), Qt::Key_Return);
        QCOMPARE(fixture.player.Calls, QStringList({"Open " + PathOf(2), "Play"}));
        QTest::keyClick(list.viewport(), Qt::Key_Space);
        QCOMPARE(fixture.player.Mode(), TMPModes::mpPaused);
        fixture.ClickRow(list, 6, Qt::MiddleButton);
        QCOMPARE(fixture.player.Mode(), TMPModes::mpPlaying);
        QCOMPARE(fixture.player.Calls.mid(2), QStringList({"Pause", "Pause"}));
        // The middle button selects nothing.
        QCOMPARE(fixture.window->ListBox1->ItemIndex(), 2);
        QCOMPARE(fixture.window->ListBox2->ItemIndex(), 2);
    }

    void rowHintShowsTheOtherViewOverTheRow_data()
    {
        QTest::addColumn<bool>("pathView");
        QTest::addColumn<QString>("hintOfRow2");
        QTest::addColumn<QString>("hintOfRow5");
        QTest::newRow("name view hints the path") << false << PathOf(2) << PathOf(5);
        QTest::newRow("path view hints the name") << true << NameOf(2) << NameOf(5);
    }

    void rowHintShowsTheOtherViewOverTheRow()
    {
        QFETCH(bool, pathView);
        QFETCH(QString, hintOfRow2);
        QFETCH(QString, hintOfRow5);
        ShownWindow fixture;
        if (pathView)
            fixture.Switch();
        TListBox& list = fixture.Visible();
        const auto showHint = [&](QPoint at) {
            QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
            QApplication::sendEvent(list.viewport(), &help);
        };

        const QPoint inRow2 = list.ItemRect(2).center() + QPoint(30, 2);
        fixture.MoveOver(list, inRow2);
        QCOMPARE(list.Hint(), hintOfRow2);
        QCOMPARE(list.Tag, list.ItemRect(2).top());
        QCOMPARE(fixture.window->HintItemIndex, 2);
        showHint(inRow2);
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), hintOfRow2);
        // In the hint colour, not in the list's colours from its style sheet.
        QWidget* hintWindow = ShownHintWindow();
        QVERIFY(hintWindow);
        QVERIFY(ShareOfColour(hintWindow, QColor(0, 255, 0)) > 0.5);

        // The hint lies over the row, at the list's left edge, wherever the pointer is in it.
        THintInfo info {&list, list.viewport()->mapToGlobal(inRow2), list.Hint()};
        fixture.window->ShowListHint(info);
        QCOMPARE(info.HintPos, list.viewport()->mapToGlobal(QPoint(0, list.ItemRect(2).top())));
        QCOMPARE(info.HintStr, hintOfRow2);

        // Another row withdraws the hint showing and prepares its own.
        const QPoint inRow5 = list.ItemRect(5).center();
        fixture.MoveOver(list, inRow5);
        QTRY_VERIFY(!QToolTip::isVisible());
        QCOMPARE(list.Hint(), hintOfRow5);
        QCOMPARE(list.Tag, list.ItemRect(5).top());

        // Below the last row there is no row and no hint.
        fixture.MoveOver(list, QPoint(10, list.ItemRect(kEntries - 1).bottom() + 20));
        QCOMPARE(list.Hint(), QString());
        QCOMPARE(list.Tag, -1);
        QCOMPARE(fixture.window->HintItemIndex, -1);
        showHint(QPoint(10, list.ItemRect(kEntries - 1).bottom() + 20));
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    // Any other control keeps its own hint, in its ordinary place.
    void pictureButtonsKeepTheirHints()
    {
        ShownWindow fixture;
        fixture.MoveOver(*fixture.window->ListBox2, fixture.window->ListBox2->ItemRect(1).center());
        const QPoint below(200, 300);
        THintInfo info {fixture.window->Image14, below, fixture.window->Image14->toolTip()};
        fixture.window->ShowListHint(info);
        QCOMPARE(info.HintPos, below);
        QCOMPARE(info.HintStr, QStringLiteral("Очистить плейлист"));
    }

    void switchShowsPathsWithTheSameSelection()
    {
        ShownWindow fixture;
        TForm1& window = *fixture.window;
        fixture.ClickRow(*window.ListBox2, 4);

        fixture.Switch();
        QVERIFY(!window.ListBox1->isHidden());
        QVERIFY(window.ListBox2->isHidden());
        QCOMPARE(window.ListBox1->ItemIndex(), 4);
        QCOMPARE(window.Label2->Caption(), PathOf(4));
        QCOMPARE(window.ShowFullPaths, true);
        QCOMPARE(window.Image10->PictureName(), QStringLiteral("P"));

        // A selection made in the path view goes back with the switch.
        fixture.ClickRow(*window.ListBox1, 6);
        fixture.Switch();
        QVERIFY(window.ListBox1->isHidden());
        QVERIFY(!window.ListBox2->isHidden());
        QCOMPARE(window.ListBox2->ItemIndex(), 6);
        QCOMPARE(window.Label2->Caption(), PathOf(6));
        QCOMPARE(window.ShowFullPaths, false);
        QCOMPARE(window.Image10->PictureName(), QStringLiteral("N"));
    }

    // A release that swaps no list (another button, or a press taken off the switch) leaves the
    // view and the mode as they are: ShowFullPaths stays true exactly while the paths are shown.
    void releaseWithoutSwapChangesNothing()
    {
        ShownWindow fixture;
        TForm1& window = *fixture.window;
        QTest::mouseClick(window.Image10, Qt::RightButton);
        QTest::mouseClick(window.Image10, Qt::MiddleButton);
        QTest::mousePress(window.Image10, Qt::LeftButton);
        QTest::mouseRelease(window.Image10, Qt::LeftButton, {}, QPoint(-20, -20));
        QVERIFY(window.ListBox1->isHidden());
        QCOMPARE(window.ShowFullPaths, false);
        QCOMPARE(window.Image10->PictureName(), QStringLiteral("N"));

        fixture.Switch();
        QTest::mouseClick(window.Image10, Qt::RightButton);
        QVERIFY(!window.ListBox1->isHidden());
        QCOMPARE(window.ShowFullPaths, true);
        QCOMPARE(window.Image10->PictureName(), QStringLiteral("P"));
    }

    void switchWithoutSelectionKeepsTheTitle()
    {
        ShownWindow fixture;
        const QString title = fixture.window->Label2->Caption();
        fixture.Switch();
        QCOMPARE(fixture.window->Label2->Caption(), title);
        QCOMPARE(fixture.window->ListBox1->ItemIndex(), -1);
    }

    // Clearing while a track plays stops it and leaves both lists empty with no selection.
    void clearingStopsAndEmptiesBothLists()
    {
        ShownWindow fixture;
        TForm1& window = *fixture.window;
        fixture.ClickRow(*window.ListBox2, 3);
        QTest::keyClick(window.ListBox2->viewport(), Qt::Key_Return);
        QCOMPARE(fixture.player.Mode(), TMPModes::mpPlaying);

        QTest::mouseClick(window.Image14, Qt::LeftButton);
        QCOMPARE(fixture.player.Mode(), TMPModes::mpStopped);
        QCOMPARE(window.ListBox1->Count(), 0);
        QCOMPARE(window.ListBox2->Count(), 0);
        QCOMPARE(window.ListBox1->ItemIndex(), -1);
        QCOMPARE(window.ListBox2->ItemIndex(), -1);
        QCOMPARE(window.Label1->Caption(), QStringLiteral("Песен:"));
        QCOMPARE(window.Label2->Caption(), QStringLiteral("------"));
        QVERIFY(fixture.dialogs.Errors.isEmpty());
    }
};

PLAYER_TEST_MAIN(ListViewsTest)
#include "test_list_views.moc"
