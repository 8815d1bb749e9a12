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

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    StringRowsModel* m_rows;
    int m_itemHeight = 13;
    bool m_selectingFromCode = false;
};
