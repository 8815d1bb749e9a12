#pragma once

#include <QListView>
#include <QStringList>

class StringRowsModel;

// A list of text rows with one selected index, reporting user actions as signals. Click is
// reported for every change of the selection made by the user, with the mouse or the keyboard;
// setting the selected index from code reports nothing. Rows have a fixed height so that the
// list stays fast with a hundred thousand of them.
class TListBox : public QListView {
    Q_OBJECT

public:
    explicit TListBox(QWidget* parent = nullptr);

    int Count() const;
    QString Item(int index) const;
    const QStringList& Items() const;
    void Add(const QString& row);
    void AddItems(const QStringList& rows);
    void Clear();
    // Changes of the rows made as one change each, one layout for the whole change however many
    // rows it moves. Rows are given in ascending order; InsertRows takes the indices the rows
    // will have.
    void SetItems(const QStringList& rows);
    void RemoveRows(const QList<int>& rows);
    void InsertRows(const QList<int>& rows, const QStringList& texts);
    void MoveRow(int from, int to);

    // -1 when no row is selected.
    int ItemIndex() const;
    void SetItemIndex(int index);

    // The row under a point of the list's client area, -1 where there is no row.
    int ItemAtPos(const QPoint& point) const;
    // A row's rectangle in the list's client area.
    QRect ItemRect(int index) const;

    void setItemHeight(int pixels);
    int ItemHeight() const { return m_itemHeight; }

    // The hint text shown for the list and the top edge of the row it belongs to (-1 for none).
    QString Hint() const { return toolTip(); }
    void SetHint(const QString& hint) { setToolTip(hint); }
    int Tag = 0;

signals:
    void Click();
    void DblClick();
    void KeyPress(int characterCode);
    void MouseDown(Qt::MouseButton button, int x, int y);
    void MouseMove(int x, int y);
    // The user dragged row `from` with the left button and let it go over row `to`: the row is
    // to take that place.
    void RowDragged(int from, int to);
    // The context menu is asked for over `row` (-1: below the rows), at a point of the screen.
    void ContextMenu(int row, QPoint globalPos);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The row a drag would put the dragged row in place of, for a point of the client area.
    int DropRowAt(const QPoint& point) const;
    template <typename Change>
    void ChangeRows(Change change);

    // A drag of a row: where the left button went down, the row there, and whether the pointer
    // has gone far enough for a drag (then the list shows where the row would land).
    QPoint m_pressedAt;
    int m_pressedRow = -1;
    int m_dropRow = -1;
    StringRowsModel* m_rows;
    int m_itemHeight = 13;
    bool m_selectingFromCode = false;
};
