/*
 * Builds the list's context menu and opens the folder of an entry. The menu is made anew at each
 * opening, so its enabled and checked states are those of that moment. A chosen item runs its
 * command later, through RunShowingErrors, on the row number captured when the menu opened.
 */
#include "app/TForm1.h"

#include "platform/controls/TApplication.h"
#include "platform/windowsystem/FileManager.h"
#include "playlist/DisplayName.h"
#include "settings/CdDrive.h"

#include <QMenu>

// The menu of the list's rows (the right button, or the menu key for the selected row): what the
// buttons and keys offer, for the row it was opened on. Each item gives one command.
void TForm1::ShowListMenu(int row, QPoint at)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ListMenu"));
    // popup() returns without waiting for a choice, so the menu has to outlive this method; it
    // deletes itself once closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The commands run after this method has returned, so they must capture row by value; only add
    // itself, used up here, may hold locals by reference.
    const auto add = [&](const QString& text, QKeySequence keys, std::function<void()> command) {
        QAction* action = menu->addAction(text, this, [command] { TApplication::RunShowingErrors(command); });
        action->setShortcut(keys);
        return action;
    };
    const bool onRow = row >= 0;
    add(QStringLiteral("Играть"), {}, [this, row] { PlayEntry(row); })->setEnabled(onRow);
    add(QStringLiteral("Убрать из плейлиста"), Qt::Key_Delete, [this, row] { RemoveEntry(row); })->setEnabled(onRow);
    // Off while the files are being looked for: one look at a time.
    add(QStringLiteral("Убрать отсутствующие файлы"), {}, [this] { RemoveMissingEntries(); })
        ->setEnabled(ListBox1->Count() > 0 && m_checkedRows.isEmpty());
    add(QStringLiteral("Отменить последнее изменение"), Qt::CTRL | Qt::Key_Z, [this] { UndoListChange(); })
        ->setEnabled(!m_listChanges.isEmpty());
    QAction* redo = add(QStringLiteral("Повторить отменённое изменение"), {}, [this] { RedoListChange(); });
    // add takes a single key sequence, so the two for redo replace the empty one it set.
    redo->setShortcuts(QList<QKeySequence> {Qt::CTRL | Qt::SHIFT | Qt::Key_Z, Qt::CTRL | Qt::Key_Y});
    redo->setEnabled(!m_undoneChanges.isEmpty());
    menu->addSeparator();
    QAction* stopAfter = add(QStringLiteral("Остановить после этой песни"), Qt::CTRL | Qt::Key_T,
                             [this] { ToggleStopAfterCurrent(); });
    stopAfter->setCheckable(true);
    stopAfter->setChecked(StopAfterCurrent);
    add(QStringLiteral("Сведения о файле"), Qt::CTRL | Qt::Key_I, [this, row] { ShowTrackInfo(row); })->setEnabled(onRow);
    add(QStringLiteral("Открыть папку с файлом"), {}, [this, row] { OpenEntryFolder(row); })->setEnabled(onRow);
    menu->addSeparator();
    add(QStringLiteral("Найти в плейлисте…"), Qt::CTRL | Qt::Key_J, [this] { JumpToEntry(); })->setEnabled(ListBox1->Count() > 0);
    add(QStringLiteral("Дисковод компакт-дисков…"), {}, [this] { ChooseCdDrive(m_dialogs); });
    menu->popup(at);
}

void TForm1::OpenEntryFolder(int index)
{
    // The list can change while the menu is open, so the captured row may lie past its end by now.
    if (index < 0 || index >= ListBox1->Count())
        return;
    const QString path = ListBox1->Item(index);
    // Relies on DisplayName giving the tail of the path: "/music/a.mp3" less the 5 characters of
    // "a.mp3" leaves "/music/".
    const QString folder = path.chopped(DisplayName(path).size());
    if (!ShowFolderInFileManager(folder))
        m_dialogs.ShowError(QStringLiteral("Не удалось открыть папку %1: нет файлового менеджера.").arg(folder));
}
