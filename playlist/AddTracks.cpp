#include "app/TForm1.h"

#include "platform/files/FileSearch.h"
#include "playlist/CountText.h"
#include "playlist/DisplayName.h"
#include "playlist/MediaKinds.h"

#include <QScopeGuard>

#include <algorithm>
#include <iterator>
#include <functional>
#include <utility>

namespace {

// The text after the last "." of a name, or nothing when it has none.
QStringView Extension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QStringView() : QStringView(name).sliced(dot + 1);
}

// The kinds a drop takes (MediaKinds.cmake): the player's own kinds by the last three letters of
// the name (so "songmp3" passes and "movie.avi" does not, as always), the later kinds by the
// extension, in any case.
bool PassesDropFilter(const QString& name)
{
    const QStringView extension = Extension(name);
    return std::any_of(std::begin(kMediaKinds), std::end(kMediaKinds), [&](const MediaKind& kind) {
        switch (kind.Drop) {
        case DropTakes::letters:
            return name.right(3).compare(QLatin1String(kind.Extension), Qt::CaseInsensitive) == 0;
        case DropTakes::extension:
            return !extension.isEmpty() && extension.compare(QLatin1String(kind.Extension), Qt::CaseInsensitive) == 0;
        case DropTakes::no:
            return false;
        }
        return false;
    });
}

// A dropped or chosen file is read as a playlist when its path ends in the letters m3u, in any
// case, or its extension is m3u8 (M3U in UTF-8, the same format).
bool IsPlaylist(const QString& path)
{
    return path.right(3).compare(QLatin1String("m3u"), Qt::CaseInsensitive) == 0
        || Extension(path).compare(QLatin1String("m3u8"), Qt::CaseInsensitive) == 0;
}

// The folder of a path, with its trailing "/".
QString FolderOf(const QString& path)
{
    return path.chopped(DisplayName(path).size());
}

// The folder followed by "/": the paths of its entries begin with this.
QString FolderPrefix(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// A folder exists when its "." entry does (a literal test of exactly that name: wildcard
// characters in the folder's own name are not expanded).
bool FolderExists(const QString& folder)
{
    return FileExists(FolderPrefix(folder) + QLatin1Char('.'));
}

// Gives ListBox2 the names of the ListBox1 lines it lacks, so that line i of ListBox2 is again
// the name of line i of ListBox1.
void AppendMissingNames(const TListBox& paths, TListBox& names)
{
    QStringList missing;
    for (qsizetype i = names.Count(); i < paths.Count(); ++i)
        missing.append(DisplayName(paths.Items()[i]));
    names.AddItems(missing);
}

// Runs an adding operation. When a playlist cannot be read part-way, the operation ends there:
// the entries added so far stay, both views are made parallel again, the staging list is emptied,
// and the error goes on to the error box.
template <typename Operation>
void KeepingViewsParallel(TForm1& form, Operation operation)
{
    try {
        operation();
    } catch (...) {
        AppendMissingNames(*form.ListBox1, *form.ListBox2);
        form.ListBox3->Clear();
        throw;
    }
}

} // namespace

// Appends chosen files (playlists expanded, with baseFolder as the base of their relative lines,
// or each playlist's own folder when baseFolder is empty), rebuilds the names and selects the first
// entry. The caller has emptied ListBox2 or kept it parallel to ListBox1. Chosen files are taken as
// they are: a name typed in the dialog may not exist yet, and only playing it will tell.
void TForm1::AddChosenFiles(const QStringList& files, const QString& baseFolder)
{
    KeepingViewsParallel(*this, [&] {
        QStringList media;
        for (const QString& path : files) {
            if (IsPlaylist(path)) {
                ListBox1->AddItems(media);
                media.clear();
                LoadPlaylistFile(path, baseFolder.isEmpty() ? FolderOf(path) : baseFolder);
                ListBox1->AddItems(ListBox3->Items());
                ListBox3->Clear();
            } else {
                media.append(path);
            }
        }
        ListBox1->AddItems(media);
    });
    AppendMissingNames(*ListBox1, *ListBox2);
    ListBox2->SetItemIndex(0);
    ListBox1->SetItemIndex(0);
}

// The files of a confirmed dialog: playlists among them are read with the first chosen file's
// folder as their base.
void TForm1::AddDialogFiles(TOpenDialog& dialog)
{
    AddChosenFiles(dialog.Files, FolderOf(dialog.FileName));
}

void TForm1::AddDroppedFile(const QString& path)
{
    const QString name = DisplayName(path);
    if (!PassesDropFilter(name))
        return;
    if (IsPlaylist(name)) {
        LoadPlaylistFile(path, FolderOf(path));
        MoveStagedEntriesToPlaylist();
    } else {
        ListBox1->Add(path);
        ListBox2->Add(name);
    }
}

void TForm1::WMDropFiles(const QStringList& paths)
{
    RecordListChange(ListChange::Kinds::Appended, [&] {
        KeepingViewsParallel(*this, [&] {
            for (const QString& path : paths)
                AddDroppedFile(path);
        });
    });
    Label1->SetCaption(CountOnTwoLines(*ListBox1));
}

void TForm1::Im1Click()
{
    OpenInPlaceOfPlaylist([this] { return OpenDialog1.Execute(); }, [this] { AddDialogFiles(OpenDialog1); });
}

// Opening: when choose() confirms, the playlist is emptied and append() fills it. Confirmed or
// not, the selected entry then plays.
void TForm1::OpenInPlaceOfPlaylist(const std::function<bool()>& choose, const std::function<void()>& append)
{
    if (ListBox1->Count() == 0) {
        ResetDisplay();
        Label2->SetCaption(QStringLiteral("------"));
    }
    if (choose()) {
        RecordListChange(ListChange::Kinds::Replaced, [&] {
            ForgetEntriesAbsentAtRestore();
            ListBox1->Clear();
            ListBox2->Clear();
            ListBox3->Clear();
            append();
        });
        Label1->SetCaption(CountOnTwoLines(*ListBox1));
        if (const int selected = ListBox1->ItemIndex(); selected >= 0)
            Label2->SetCaption(ShowFullPaths ? ListBox1->Item(selected) : ListBox2->Item(selected));
    }
    // Also after a cancelled dialog: the selected entry starts again.
    if (ListBox1->Count() > 0)
        PlayCurrent();
}

void TForm1::Image13Click()
{
    if (!OpenDialog2.Execute())
        return;
    RecordListChange(ListChange::Kinds::Appended, [this] {
        ListBox2->Clear();
        AddDialogFiles(OpenDialog2);
    });
    Label1->SetCaption(CountOnOneLine(*ListBox1));
}

// Appends the media files of one folder, not of its subfolders, kind by kind in the order of
// MediaKinds.cmake; the matches of one kind come in name order. Only ListBox1's selection moves to the first entry.
void TForm1::Image12Click()
{
    if (!LastFolder.isEmpty() && !FolderExists(LastFolder))
        LastFolder.clear();
    if (const std::optional<QString> folder
        = m_dialogs.SelectDirectory(QStringLiteral("Выберите каталог"), LastFolder))
        RecordListChange(ListChange::Kinds::Appended, [&] { AddFolderFiles(*folder); });
    // Also when cancelled.
    Label1->SetCaption(CountOnTwoLines(*ListBox1));
}

void TForm1::AddFolderFiles(const QString& folder)
{
    LastFolder = folder;
    const QString prefix = FolderPrefix(LastFolder);
    KeepingViewsParallel(*this, [&] {
        for (const MediaKind& kind : kMediaKinds) {
            const QStringList names = FindFiles(prefix + QStringLiteral("*.") + QLatin1String(kind.Extension));
            if (kind.Role == MediaRole::playlist) {
                for (const QString& name : names)
                    LoadPlaylistFile(prefix + name, prefix);
                MoveStagedEntriesToPlaylist();
            } else {
                QStringList paths;
                paths.reserve(names.size());
                for (const QString& name : names)
                    paths.append(prefix + name);
                ListBox1->AddItems(paths);
                ListBox2->AddItems(names);
            }
        }
    });
    ListBox1->SetItemIndex(0);
}

// Paths given from outside the window (the command line, another launch, MPRIS) open as "Открыть"
// opens chosen files, or with enqueue are appended as "Добавить файл" appends them, but keeping the
// current entry (the dialog selects the first): what plays and what is selected stay. Each folder
// among them is added as "Добавить каталог" adds one, each file as if chosen alone in a dialog, so
// that a playlist's relative lines are read against its own folder.
void TForm1::OpenGivenPaths(const QStringList& paths, bool enqueue)
{
    // Each run of files between folders is added as one change of the lists: one layout and one
    // selection, not one per path, so that a hundred thousand paths take a moment, not minutes.
    const auto append = [&] {
        QStringList files;
        const auto addFiles = [&] {
            if (!files.isEmpty())
                AddChosenFiles(std::exchange(files, {}), QString());
        };
        for (const QString& path : paths) {
            if (FolderExists(path)) {
                addFiles();
                AddFolderFiles(path);
            } else {
                files.append(path);
            }
        }
        addFiles();
    };
    // The count is written also when a playlist among the paths cannot be read: the entries read
    // before it stay, and the label counts them.
    if (enqueue) {
        RecordListChange(ListChange::Kinds::Appended, [&] {
            const int current = ListBox1->ItemIndex();
            const auto keepCurrent = qScopeGuard([&] {
                ListBox1->SetItemIndex(current);
                ListBox2->SetItemIndex(current);
                Label1->SetCaption(CountOnOneLine(*ListBox1));
            });
            append();
        });
    } else {
        const auto writeCount = qScopeGuard([&] { Label1->SetCaption(CountOnTwoLines(*ListBox1)); });
        OpenInPlaceOfPlaylist([] { return true; }, append);
    }
}
