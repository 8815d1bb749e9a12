#include "app/TForm1.h"

#include "platform/controls/TApplication.h"

namespace {

// Prepares the hint of the row under the pointer in `source`: the other view's text of that row,
// to be shown over the row itself. Runs on every pointer move, so it does nothing while the
// pointer stays on the same row; on a change it withdraws the hint showing, and the new one comes
// after the usual hint delay.
void PrepareRowHint(int& hintItemIndex, TListBox& source, const TListBox& other, int x, int y)
{
    const int row = source.ItemAtPos(QPoint(x, y));
    if (row == hintItemIndex)
        return;
    hintItemIndex = row;
    if (row < 0) {
        source.SetHint(QString());
        source.Tag = -1;
    } else {
        source.Tag = source.ItemRect(row).top();
        source.SetHint(other.Item(row));
    }
    if (TApplication* application = TApplication::Instance())
        application->CancelHint();
}

} // namespace

void TForm1::ListBox1Click()
{
    ListBox2->SetItemIndex(ListBox1->ItemIndex());
    RequeueNext();
}

void TForm1::ListBox2Click()
{
    ListBox1->SetItemIndex(ListBox2->ItemIndex());
    RequeueNext();
}

void TForm1::ListBox1DblClick()
{
    PlayCurrent();
}

void TForm1::ListBox2DblClick()
{
    PlayCurrent();
}

// The list box handles every key as usual as well (Space and Enter included).
void TForm1::ListBox1KeyPress(int key)
{
    if (key == ' ')
        TogglePause();
    else if (key == '\r')
        PlayCurrent();
}

void TForm1::ListBox2KeyPress(int key)
{
    ListBox1KeyPress(key);
}

void TForm1::ListBox1MouseDown(Qt::MouseButton button)
{
    if (button == Qt::MiddleButton)
        TogglePause();
}

void TForm1::ListBox2MouseDown(Qt::MouseButton button)
{
    ListBox1MouseDown(button);
}

void TForm1::ListBox1MouseMove(int x, int y)
{
    PrepareRowHint(HintItemIndex, *ListBox1, *ListBox2, x, y);
}

void TForm1::ListBox2MouseMove(int x, int y)
{
    PrepareRowHint(HintItemIndex, *ListBox2, *ListBox1, x, y);
}

// A list's hint lies over the hovered row, at the list's left edge, so that it shows the whole
// text even where the row itself is clipped. The seek bar's hint tells the times at the pointer.
// Other controls keep their ordinary hint.
void TForm1::ShowListHint(THintInfo& hint)
{
    for (QWidget* bar : std::initializer_list<QWidget*> {Panel1, Image6, Image66}) {
        if (hint.HintControl == bar)
            hint.HintStr = PositionBarHint(bar->mapTo(Panel1, hint.CursorPos).x());
    }
    for (TListBox* list : {ListBox1, ListBox2}) {
        if (hint.HintControl == list) {
            hint.HintPos = list->viewport()->mapToGlobal(QPoint(0, list->Tag));
            hint.HintStr = list->Hint();
        }
    }
}

void TForm1::Image10Click()
{
    if (!ListBox2->isHidden())
        ListBox1->SetItemIndex(ListBox2->ItemIndex());
    else
        ListBox2->SetItemIndex(ListBox1->ItemIndex());
    ListBox2->setVisible(ListBox2->isHidden());
    ListBox1->setVisible(ListBox1->isHidden());
    if (ListBox1->Count() > 0 && ListBox1->ItemIndex() >= 0)
        Label2->SetCaption(ListBox1->Item(ListBox1->ItemIndex()));
}

// The mode follows the list the click left visible. A release that swapped nothing (another
// button, or a press released off the switch) changes nothing, so ShowFullPaths is true exactly
// while the path view is shown, and the next start shows the same view.
void TForm1::Image10MouseUp()
{
    ShowFullPaths = !ListBox1->isHidden();
    ShowNormalImage(Image10);
}

// Ctrl+Z brings the cleared list back.
void TForm1::Image14Click()
{
    RecordListChange(ListChange::Kinds::Replaced, [this] {
        ResetDisplay();
        ForgetEntriesAbsentAtRestore();
        ListBox1->Clear();
        ListBox2->Clear();
    });
}
