#include "app/TForm1.h"

#include "platform/controls/TApplication.h"
#include "playlist/CountText.h"
#include "playlist/DisplayName.h"

#include <QScopeGuard>

#include <algorithm>
#include <numeric>
#include <utility>

// Editing the list: taking entries out, moving one, and taking back the latest changes or making
// them again. Both views change together, row for row, each change as one change of the rows however
// many entries it touches. The track playing is never interrupted: its entry is followed wherever it
// goes, and when it leaves the list the track plays on and the entry that took its place plays next.
// Each change first follows a move of the player to the next file, so that the entry followed is the
// one heard.

namespace {

// How many undo steps are kept, and as many redo steps. Each keeps only what its change took away
// (a cleared or replaced list is the old list itself, not a copy), so the steps cost little beside
// the list.
constexpr qsizetype kUndoSteps = 100;

// The number of the ascending rows that lie before index.
int RowsBefore(const QList<int>& rows, int index)
{
    return static_cast<int>(std::lower_bound(rows.begin(), rows.end(), index) - rows.begin());
}

// Where an entry stands after the rows were put back at their (ascending, new) indices: after each
// row put back that has no more entries before it than this one. Found by halving, as the check of
// missing files asks it for every entry of a big list.
int AfterPuttingBack(const QList<int>& rows, int index)
{
    if (index < 0)
        return index;
    qsizetype before = 0;
    for (qsizetype after = rows.size(); before < after;) {
        const qsizetype middle = (before + after) / 2;
        if (rows[middle] - middle <= index)
            before = middle + 1;
        else
            after = middle;
    }
    return index + static_cast<int>(before);
}

// Where an entry stands after the entry at from moved to to.
int AfterMove(int index, int from, int to)
{
    if (index == from)
        return to;
    if (from < index && index <= to)
        return index - 1;
    if (to <= index && index < from)
        return index + 1;
    return index;
}

} // namespace

// Clearing and opening in place of the list, and every way of adding, are recorded around the
// designed operation itself. Only a change that changed something is kept.
void TForm1::RecordListChange(ListChange::Kinds kind, const std::function<void()>& change)
{
    FollowPlayer();
    // The entries checked go with the old list.
    if (kind == ListChange::Kinds::Replaced)
        StopMissingCheck();
    ListChange undo = ListChangeBefore(kind);
    const auto keep = qScopeGuard([&] {
        const bool changed = kind == ListChange::Kinds::Appended ? ListBox1->Count() > undo.CountBefore
                                                                 : ListBox1->Items() != undo.Paths;
        if (kind == ListChange::Kinds::Replaced) {
            // The old entries went with the old list.
            m_playingEntry = -1;
            m_entryInPlayingPlace = -1;
        }
        if (changed)
            KeepListChange(std::move(undo));
        PlaylistEdited();
    });
    change();
}

TForm1::ListChange TForm1::ListChangeBefore(ListChange::Kinds kind) const
{
    ListChange change {.Kind = kind};
    if (kind == ListChange::Kinds::Replaced) {
        change.Paths = ListBox1->Items();
        change.Names = ListBox2->Items();
    }
    change.CountBefore = ListBox1->Count();
    change.Selected = ListBox1->ItemIndex();
    change.PlayingEntry = m_playingEntry;
    change.Absent = m_absentAtRestore;
    return change;
}

// What takes the rows (ascending) out: they are kept to be put back.
TForm1::ListChange TForm1::RemovalOf(const QList<int>& rows) const
{
    ListChange removal = ListChangeBefore(ListChange::Kinds::Removed);
    removal.Rows = rows;
    for (int row : rows) {
        removal.Paths.append(ListBox1->Item(row));
        removal.Names.append(ListBox2->Item(row));
    }
    return removal;
}

void TForm1::KeepChange(QList<ListChange>& changes, ListChange change)
{
    if (changes.size() == kUndoSteps)
        changes.removeFirst();
    changes.append(std::move(change));
}

// A new change: what was taken back before it can no longer be made again.
void TForm1::KeepListChange(ListChange change)
{
    m_undoneChanges.clear();
    KeepChange(m_listChanges, std::move(change));
}

// The rows leave both views. The playing entry, the place of a playing entry taken out before and
// the places of the entries absent at the restore move up with the rows after them.
void TForm1::TakeOutRows(const QList<int>& rows)
{
    ListBox1->RemoveRows(rows);
    ListBox2->RemoveRows(rows);
    if (m_playingEntry >= 0 && std::binary_search(rows.begin(), rows.end(), m_playingEntry)) {
        m_entryInPlayingPlace = m_playingEntry - RowsBefore(rows, m_playingEntry);
        m_playingEntry = -1;
    } else if (m_playingEntry >= 0) {
        m_playingEntry -= RowsBefore(rows, m_playingEntry);
    } else if (m_entryInPlayingPlace >= 0) {
        m_entryInPlayingPlace -= RowsBefore(rows, m_entryInPlayingPlace);
    }
    for (AbsentEntry& absent : m_absentAtRestore)
        absent.KeptBefore -= RowsBefore(rows, absent.KeptBefore);
    for (int& checked : m_checkedRows) {
        if (checked >= 0)
            checked = std::binary_search(rows.begin(), rows.end(), checked) ? -1 : checked - RowsBefore(rows, checked);
    }
}

void TForm1::PutBackRows(const QList<int>& rows, const QStringList& paths, const QStringList& names)
{
    ListBox1->InsertRows(rows, paths);
    ListBox2->InsertRows(rows, names);
    m_playingEntry = AfterPuttingBack(rows, m_playingEntry);
    m_entryInPlayingPlace = AfterPuttingBack(rows, m_entryInPlayingPlace);
    // The entries put back are not those checked, even where they hold the same paths.
    for (int& checked : m_checkedRows)
        checked = AfterPuttingBack(rows, checked);
}

// The count on its second line, as after opening, adding a folder or dropping, and the number of
// the playing track where its entry now stands, while the track's number is shown (Stop and the end
// of the list show the idle texts, which an edit leaves).
void TForm1::ShowListEdited()
{
    Label1->SetCaption(CountOnTwoLines(*ListBox1));
    const QString trackNumber = QStringLiteral("Номер дорожки:\n");
    if (m_playingEntry >= 0 && Label3->Caption().startsWith(trackNumber))
        Label3->SetCaption(trackNumber + QString::number(m_playingEntry + 1));
}

// After an edit of ours the selection goes back to the playing entry while a track plays (or stands
// paused) and its entry is listed, so that what plays next stays what it was; otherwise it is the
// entry given, the one it was on or the one that took that one's place.
void TForm1::SelectAfterEdit(int entry)
{
    const TMPModes mode = MediaPlayer1.Mode();
    if (m_playingEntry >= 0 && (mode == TMPModes::mpPlaying || mode == TMPModes::mpPaused))
        entry = m_playingEntry;
    ListBox1->SetItemIndex(entry);
    ListBox2->SetItemIndex(entry);
}

void TForm1::PlaylistEdited()
{
    // The row under the pointer may hold another entry now, or none: the hint prepared goes, and the
    // next move of the pointer over a row prepares that row's anew.
    HintItemIndex = -1;
    for (TListBox* list : {ListBox1, ListBox2}) {
        list->SetHint(QString());
        list->Tag = -1;
    }
    if (TApplication* application = TApplication::Instance())
        application->CancelHint();
    RequeueNext();
    emit PlaylistChanged();
}

void TForm1::RemoveEntry(int index)
{
    if (index >= 0 && index < ListBox1->Count())
        RemoveRows({index});
}

// Every entry whose file is gone leaves the list, as one change. The files are looked for away from
// the window's thread (a list on a mount that has stalled, or of a hundred thousand files on a cold
// disk, may take long), and the entries found missing leave when the answer comes. The list may be
// edited meanwhile: each entry checked is followed to wherever it goes, and only those found missing
// that are still in the list leave; an entry added meanwhile, or taken out and put back, was not
// checked and stays. One check at a time: asked again while one runs, nothing more is done (a
// second check would wait on the same slow files, and on a mount that does not answer would hold
// one more thread for good). Clearing the list or opening another drops the check.
void TForm1::RemoveMissingEntries()
{
    if (!m_checkedRows.isEmpty() || ListBox1->Count() == 0)
        return;
    const QStringList checked = ListBox1->Items();
    m_checkedRows.resize(checked.size());
    std::iota(m_checkedRows.begin(), m_checkedRows.end(), 0);
    m_existence.Check(checked, [this, checked](const QList<bool>& present) {
        RemoveEntriesFoundMissing(checked, present);
    });
}

void TForm1::RemoveEntriesFoundMissing(const QStringList& checked, const QList<bool>& present)
{
    const QList<int> rows = std::exchange(m_checkedRows, {});
    QList<int> missing;
    for (qsizetype entry = 0; entry < rows.size(); ++entry) {
        // The path is compared too: a change of the rows not followed here must not make another
        // entry leave.
        const int row = rows[entry];
        if (!present.value(entry, true) && row >= 0 && ListBox1->Item(row) == checked[entry])
            missing.append(row);
    }
    std::sort(missing.begin(), missing.end());
    RemoveRows(missing);
}

void TForm1::StopMissingCheck()
{
    m_existence.Cancel();
    m_checkedRows.clear();
}

// The rows (ascending) leave the list as one change. The current entry stays current when it
// stays; otherwise the next entry that stays takes its place (the last, when none comes after).
// While a track plays, its entry is current again.
void TForm1::RemoveRows(const QList<int>& rows)
{
    FollowPlayer();
    if (rows.isEmpty())
        return;
    ListChange undo = RemovalOf(rows);
    const int selected = undo.Selected;
    TakeOutRows(rows);
    KeepListChange(std::move(undo));
    SelectAfterEdit(selected < 0 ? -1 : std::min(selected - RowsBefore(rows, selected), ListBox1->Count() - 1));
    ShowListEdited();
    PlaylistEdited();
}

// The entries go in at the rows (ascending, where they will stand) as one change. The current
// entry stays current wherever it now stands (while a track plays, its entry is current again); in
// a list that was empty the first entry is current, as after the restore.
void TForm1::InsertEntries(const QList<int>& rows, const QStringList& paths)
{
    FollowPlayer();
    if (rows.isEmpty())
        return;
    ListChange undo = ListChangeBefore(ListChange::Kinds::Inserted);
    undo.Rows = rows;
    const int selected = undo.CountBefore == 0 ? 0 : AfterPuttingBack(rows, undo.Selected);
    KeepListChange(std::move(undo));
    QStringList names;
    names.reserve(paths.size());
    for (const QString& path : paths)
        names.append(DisplayName(path));
    PutBackRows(rows, paths, names);
    SelectAfterEdit(selected);
    ShowListEdited();
    PlaylistEdited();
}

// The entry at from takes the place of the entry at to; the entries between close up. The current
// entry and the playing entry stay what they were, wherever they now stand (while a track plays, its
// entry is current again).
void TForm1::MoveEntry(int from, int to)
{
    FollowPlayer();
    const int count = ListBox1->Count();
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    ListChange undo = ListChangeBefore(ListChange::Kinds::Moved);
    undo.Rows = {from, to};
    const int current = AfterMove(undo.Selected, from, to);
    KeepListChange(std::move(undo));
    MoveRow(from, to);
    SelectAfterEdit(current);
    ShowListEdited();
    PlaylistEdited();
}

// The row moves in both views; the playing entry, or the place of a playing entry taken out, goes
// with the rows.
void TForm1::MoveRow(int from, int to)
{
    ListBox1->MoveRow(from, to);
    ListBox2->MoveRow(from, to);
    if (m_playingEntry >= 0)
        m_playingEntry = AfterMove(m_playingEntry, from, to);
    else if (m_entryInPlayingPlace >= 0)
        m_entryInPlayingPlace = AfterMove(m_entryInPlayingPlace, from, to);
    for (int& checked : m_checkedRows) {
        if (checked >= 0)
            checked = AfterMove(checked, from, to);
    }
}

// Takes back the latest change of the list; redo makes it again, until a new change is made.
void TForm1::UndoListChange()
{
    FollowPlayer();
    if (!m_listChanges.isEmpty())
        KeepChange(m_undoneChanges, TakeBack(m_listChanges.takeLast()));
}

void TForm1::RedoListChange()
{
    FollowPlayer();
    if (!m_undoneChanges.isEmpty())
        KeepChange(m_listChanges, TakeBack(m_undoneChanges.takeLast()));
}

// Puts the list back as it was before the change: the entries, the selection and the entries absent
// at the restore. The track playing plays on; its entry is followed, and comes back when the change
// had taken it out. Returns what takes this back in turn.
TForm1::ListChange TForm1::TakeBack(const ListChange& change)
{
    ListChange reverse = ListChangeBefore(change.Kind);
    switch (change.Kind) {
    case ListChange::Kinds::Replaced:
        StopMissingCheck();
        ListBox1->SetItems(change.Paths);
        ListBox2->SetItems(change.Names);
        m_entryInPlayingPlace = -1;
        m_playingEntry = change.Paths.value(change.PlayingEntry) == MediaPlayer1.FileName ? change.PlayingEntry : -1;
        break;
    case ListChange::Kinds::Appended:
    case ListChange::Kinds::Inserted: {
        QList<int> added = change.Rows;
        if (change.Kind == ListChange::Kinds::Appended) {
            added.resize(std::max(ListBox1->Count() - change.CountBefore, 0));
            std::iota(added.begin(), added.end(), change.CountBefore);
        }
        reverse = RemovalOf(added);
        TakeOutRows(added);
        break;
    }
    case ListChange::Kinds::Removed:
        reverse.Kind = ListChange::Kinds::Inserted;
        reverse.Rows = change.Rows;
        PutBackRows(change.Rows, change.Paths, change.Names);
        if (m_playingEntry < 0 && std::binary_search(change.Rows.begin(), change.Rows.end(), change.PlayingEntry)
            && ListBox1->Item(change.PlayingEntry) == MediaPlayer1.FileName) {
            m_playingEntry = change.PlayingEntry;
            m_entryInPlayingPlace = -1;
        }
        break;
    case ListChange::Kinds::Moved:
        reverse.Rows = {change.Rows[1], change.Rows[0]};
        MoveRow(change.Rows[1], change.Rows[0]);
        break;
    }
    m_absentAtRestore = change.Absent;
    SelectAfterEdit(change.Selected);
    // A list cleared or opened shows only its count: after a clear the track stands stopped with the
    // idle texts.
    if (change.Kind == ListChange::Kinds::Replaced)
        Label1->SetCaption(CountOnTwoLines(*ListBox1));
    else
        ShowListEdited();
    PlaylistEdited();
    return reverse;
}

void TForm1::ToggleStopAfterCurrent()
{
    StopAfterCurrent = !StopAfterCurrent;
    RequeueNext();
}
