#include "platform/controls/TListBox.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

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
        beginResetModel();
        rows.clear();
        endResetModel();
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
    // Only the left button selects a row, as in the list boxes users know from other players.
    if (event->button() == Qt::LeftButton)
        QListView::mousePressEvent(event);
}

void TListBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    emit MouseMove(at.x(), at.y());
    QListView::mouseMoveEvent(event);
}

void TListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit DblClick();
}
