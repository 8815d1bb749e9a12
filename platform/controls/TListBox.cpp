#include "platform/controls/TListBox.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

// The rows of one list: a plain string list, appended in batches so that a large playlist is
// announced to the view once, not row by row.
class StringRowsModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(rows.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rows.size())
            return {};
        if (role == Qt::DisplayRole)
            return rows[index.row()];
        return {};
    }

    void Append(const QStringList& more)
    {
        if (more.isEmpty())
            return;
        const int first = static_cast<int>(rows.size());
        beginInsertRows({}, first, first + static_cast<int>(more.size()) - 1);
        rows.append(more);
        endInsertRows();
    }

    void Clear()
    {
        SetRows({});
    }

    void SetRows(const QStringList& all)
    {
        beginResetModel();
        rows = all;
        endResetModel();
    }

    // One row is announced as itself; many at once as a new list, which the view lays out once.
    void Remove(const QList<int>& ascending)
    {
        if (ascending.size() == 1) {
            beginRemoveRows({}, ascending.first(), ascending.first());
            rows.removeAt(ascending.first());
            endRemoveRows();
            return;
        }
        QStringList kept;
        kept.reserve(rows.size() - ascending.size());
        qsizetype next = 0;
        for (qsizetype row = 0; row < rows.size(); ++row) {
            if (next < ascending.size() && ascending[next] == row)
                ++next;
            else
                kept.append(rows[row]);
        }
        SetRows(kept);
    }

    void Insert(const QList<int>& ascending, const QStringList& texts)
    {
        if (ascending.size() == 1) {
            beginInsertRows({}, ascending.first(), ascending.first());
            rows.insert(ascending.first(), texts.first());
            endInsertRows();
            return;
        }
        QStringList all;
        all.reserve(rows.size() + texts.size());
        qsizetype old = 0;
        for (qsizetype given = 0; given < ascending.size(); ++given) {
            while (all.size() < ascending[given])
                all.append(rows[old++]);
            all.append(texts[given]);
        }
        while (old < rows.size())
            all.append(rows[old++]);
        SetRows(all);
    }

    void Move(int from, int to)
    {
        // Qt names the row before which the moved row goes, counted before the move.
        beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
        rows.move(from, to);
        endMoveRows();
    }

    QStringList rows;
};

namespace {

class FixedHeightDelegate : public QStyledItemDelegate {
public:
    FixedHeightDelegate(const int& height, QObject* parent)
        : QStyledItemDelegate(parent), m_height(height) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), m_height};
    }

private:
    const int& m_height;
};

} // namespace

TListBox::TListBox(QWidget* parent)
    : QListView(parent), m_rows(new StringRowsModel(this))
{
    setModel(m_rows);
    setItemDelegate(new FixedHeightDelegate(m_itemHeight, this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    setTextElideMode(Qt::ElideNone);
    // The selection, not the current row: on a mouse press Qt moves the current row before it
    // selects it, and the handlers read the selected index.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_selectingFromCode)
            emit Click();
    });
}

int TListBox::Count() const
{
    return static_cast<int>(m_rows->rows.size());
}

QString TListBox::Item(int index) const
{
    return m_rows->rows.value(index);
}

const QStringList& TListBox::Items() const
{
    return m_rows->rows;
}

void TListBox::Add(const QString& row)
{
    m_rows->Append({row});
}

void TListBox::AddItems(const QStringList& rows)
{
    m_rows->Append(rows);
}

void TListBox::Clear()
{
    m_selectingFromCode = true;
    m_rows->Clear();
    m_selectingFromCode = false;
}

void TListBox::SetItems(const QStringList& rows)
{
    ChangeRows([&] { m_rows->SetRows(rows); });
}

void TListBox::RemoveRows(const QList<int>& rows)
{
    if (!rows.isEmpty())
        ChangeRows([&] { m_rows->Remove(rows); });
}

void TListBox::InsertRows(const QList<int>& rows, const QStringList& texts)
{
    if (!rows.isEmpty())
        ChangeRows([&] { m_rows->Insert(rows, texts); });
}

void TListBox::MoveRow(int from, int to)
{
    if (from != to)
        ChangeRows([&] { m_rows->Move(from, to); });
}

// A change of the rows moves or drops the selection by itself: that is no choice of the user's.
template <typename Change>
void TListBox::ChangeRows(Change change)
{
    m_selectingFromCode = true;
    change();
    m_selectingFromCode = false;
}

int TListBox::ItemIndex() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TListBox::SetItemIndex(int index)
{
    m_selectingFromCode = true;
    if (index < 0 || index >= Count()) {
        selectionModel()->clear();
    } else {
        const QModelIndex row = m_rows->index(index);
        selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
        scrollTo(row);
    }
    m_selectingFromCode = false;
}

int TListBox::ItemAtPos(const QPoint& point) const
{
    const QModelIndex row = indexAt(point);
    return row.isValid() ? row.row() : -1;
}

QRect TListBox::ItemRect(int index) const
{
    return visualRect(m_rows->index(index));
}

void TListBox::setItemHeight(int pixels)
{
    m_itemHeight = pixels;
    doItemsLayout();
}

void TListBox::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    if (!text.isEmpty())
        emit KeyPress(text.at(0).unicode());
    QListView::keyPressEvent(event);
}

void TListBox::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    emit MouseDown(event->button(), at.x(), at.y());
    if (event->button() == Qt::LeftButton) {
        m_pressedAt = at;
        m_pressedRow = ItemAtPos(at);
        m_dropRow = -1;
    }
    // Only the left button selects a row, as in the list boxes users know from other players.
    if (event->button() == Qt::LeftButton)
        QListView::mousePressEvent(event);
}

// With the left button held on a row, the pointer drags that row: the list shows where it would
// land and scrolls at its edges. The selection stays on the pressed row meanwhile.
void TListBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    emit MouseMove(at.x(), at.y());
    if (!(event->buttons() & Qt::LeftButton) || m_pressedRow < 0) {
        QListView::mouseMoveEvent(event);
        return;
    }
    if (m_dropRow < 0 && (at - m_pressedAt).manhattanLength() < QApplication::startDragDistance())
        return;
    if (at.y() < m_itemHeight)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - 1);
    else if (at.y() > viewport()->height() - m_itemHeight)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + 1);
    m_dropRow = DropRowAt(at);
    viewport()->update();
}

void TListBox::mouseReleaseEvent(QMouseEvent* event)
{
    const int from = m_pressedRow;
    const int to = m_dropRow;
    if (event->button() == Qt::LeftButton) {
        m_pressedRow = -1;
        m_dropRow = -1;
        viewport()->update();
    }
    QListView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && to >= 0 && to != from)
        emit RowDragged(from, to);
}

int TListBox::DropRowAt(const QPoint& point) const
{
    if (const int row = ItemAtPos(point); row >= 0)
        return row;
    // Above the list: the top row shown; below the last row: the last.
    if (point.y() < 0)
        return std::max(ItemAtPos(QPoint(point.x(), 0)), 0);
    return Count() - 1;
}

// From the keyboard (the menu key) the menu is for the selected row, shown over it.
void TListBox::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const int row = ItemIndex();
        const QPoint at = row >= 0 ? ItemRect(row).center() : QPoint(0, 0);
        emit ContextMenu(row, viewport()->mapToGlobal(at));
        return;
    }
    emit ContextMenu(ItemAtPos(event->pos()), event->globalPos());
}

// While a row is dragged, a line marks where it would land: above the row it would take the place
// of when it moves up, below it when it moves down.
void TListBox::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    if (m_dropRow < 0 || m_dropRow == m_pressedRow)
        return;
    const QRect row = ItemRect(m_dropRow);
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Text), 2));
    const int y = m_dropRow > m_pressedRow ? row.bottom() : row.top();
    painter.drawLine(row.left(), y, row.right(), y);
}

void TListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit DblClick();
}
