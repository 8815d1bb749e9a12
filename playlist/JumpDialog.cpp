#include "playlist/JumpDialog.h"

#include "app/TForm1.h"
#include "platform/controls/TApplication.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

// The matches as rows: each entry's number in the list and its name, made only for the rows shown.
class MatchRows : public QAbstractListModel {
public:
    MatchRows(const QStringList& names, QObject* parent) : QAbstractListModel(parent), m_names(names) {}

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_matches.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_matches.size())
            return {};
        const int entry = m_matches[index.row()];
        return QStringLiteral("%1. %2").arg(entry + 1).arg(m_names[entry]);
    }

    void SetMatches(const QList<int>& matches)
    {
        beginResetModel();
        m_matches = matches;
        endResetModel();
    }

    int Entry(int row) const { return m_matches.value(row, -1); }

private:
    QStringList m_names;
    QList<int> m_matches;
};

JumpDialog::JumpDialog(const QStringList& names, QWidget* parent)
    : QDialog(parent),
      m_filter(names),
      m_rows(new MatchRows(names, this)),
      m_filterBox(new QLineEdit(this)),
      m_matchList(new QListView(this))
{
    setWindowTitle(QStringLiteral("Найти в плейлисте"));
    resize(360, 300);
    m_filterBox->setPlaceholderText(QStringLiteral("часть имени песни"));
    m_matchList->setModel(m_rows);
    m_matchList->setUniformItemSizes(true);
    m_matchList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_matchList->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_filterBox);
    layout->addWidget(m_matchList);
    // The arrows and page keys typed in the box move through the matches.
    m_filterBox->installEventFilter(this);
    connect(m_filterBox, &QLineEdit::textChanged, this, &JumpDialog::ShowMatches);
    connect(m_filterBox, &QLineEdit::returnPressed, this, &JumpDialog::Choose);
    connect(m_matchList, &QListView::doubleClicked, this, &JumpDialog::Choose);
    ShowMatches(QString());
}

void JumpDialog::ShowMatches(const QString& text)
{
    m_rows->SetMatches(m_filter.Matches(text));
    m_matchList->setCurrentIndex(m_rows->index(0));
}

void JumpDialog::Choose()
{
    const int entry = m_rows->Entry(m_matchList->currentIndex().row());
    if (entry < 0)
        return;
    accept();
    emit EntryChosen(entry);
}

bool JumpDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_filterBox && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            QCoreApplication::sendEvent(m_matchList, event);
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Ctrl+J: the dialog over the window, one at a time; the chosen entry plays as a double click on
// its row plays it. A change of the list closes it, since its numbers would no longer hold.
void TForm1::JumpToEntry()
{
    if (ListBox1->Count() == 0)
        return;
    if (auto* open = findChild<JumpDialog*>(); open) {
        open->activateWindow();
        return;
    }
    auto* dialog = new JumpDialog(ListBox2->Items(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(this, &TForm1::PlaylistChanged, dialog, &QDialog::reject);
    connect(dialog, &JumpDialog::EntryChosen, this, [this](int entry) {
        TApplication::RunShowingErrors([&] { PlayEntry(entry); });
    });
    dialog->open();
}
