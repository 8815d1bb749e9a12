#include "app/TForm1.h"

#include "platform/controls/TApplication.h"
#include "platform/core/PlatformError.h"
#include "playlist/CountText.h"
#include "playlist/DisplayName.h"

#include <QScopeGuard>

#include <utility>

// Every way of adding looks at the disk away from the window's thread (FoundEntries.h), and the
// window then adds what was found with the designed steps: counts, selection, play. What a drive
// that does not answer holds is only its own addition; the additions answer in the order they were
// asked, so the entries stand in the order the user added them.

namespace {

// Gives ListBox2 the names of the ListBox1 lines it lacks, so that line i of ListBox2 is again
// the name of line i of ListBox1.
void AppendMissingNames(const TListBox& paths, TListBox& names)
{
    QStringList missing;
    for (qsizetype i = names.Count(); i < paths.Count(); ++i)
        missing.append(DisplayName(paths.Items()[i]));
    names.AddItems(missing);
}

// A playlist among the files could not be read: the entries found before it were added, and the
// error goes on to the error box.
void ThrowIfUnread(const FoundEntries& found)
{
    if (found.Error)
        throw PlatformError(*found.Error);
}

} // namespace

void TForm1::FindThenAdd(std::function<FoundEntries()> find, std::function<void(const FoundEntries&)> add)
{
    m_lookups.Ask([this, find = std::move(find), add = std::move(add)] {
        return FileLookups::Answer([this, found = find(), add] {
            TApplication::RunShowingErrors([&] { add(found); });
        });
    });
}

// Appends what was found to both views (ListBox2 is emptied or parallel to ListBox1 before), and
// selects as the designed operations that found it select: the first entry in both views after
// chosen files, in ListBox1 after a folder. Nothing is selected when a playlist could not be read.
void TForm1::AppendFoundEntries(const FoundEntries& found)
{
    ListBox1->AddItems(found.Paths);
    AppendMissingNames(*ListBox1, *ListBox2);
    if (!found.LastFolder.isEmpty())
        LastFolder = found.LastFolder;
    ThrowIfUnread(found);
    if (found.ChosenFilesFound)
        ListBox2->SetItemIndex(0);
    if (found.ChosenFilesFound || found.FolderFound)
        ListBox1->SetItemIndex(0);
}

void TForm1::WMDropFiles(const QStringList& paths)
{
    FindThenAdd([paths] { return FindDroppedFiles(paths); }, [this](const FoundEntries& found) {
        RecordListChange(ListChange::Kinds::Appended, [&] {
            ListBox1->AddItems(found.Paths);
            AppendMissingNames(*ListBox1, *ListBox2);
            ThrowIfUnread(found);
        });
        Label1->SetCaption(CountOnTwoLines(*ListBox1));
    });
}

void TForm1::Im1Click()
{
    OpenInPlaceOfPlaylist([this] { return OpenDialog1.Execute(); }, [this] {
        return [files = OpenDialog1.Files, base = FolderOf(OpenDialog1.FileName)] { return FindChosenFiles(files, base); };
    });
}

// Opening: when choose() confirms, the entries the finding that chosen() gives finds take the
// place of the playlist. Confirmed or not, the selected entry then plays. With countAlways the
// count is written also when a playlist among the files cannot be read.
void TForm1::OpenInPlaceOfPlaylist(const std::function<bool()>& choose,
                                   const std::function<std::function<FoundEntries()>()>& chosen, bool countAlways)
{
    if (ListBox1->Count() == 0) {
        ResetDisplay();
        Label2->SetCaption(QStringLiteral("------"));
    }
    if (!choose()) {
        // The selected entry starts again.
        if (ListBox1->Count() > 0)
            PlayCurrent();
        return;
    }
    FindThenAdd(chosen(), [this, countAlways](const FoundEntries& found) {
        const auto writeCount = qScopeGuard([&] {
            if (countAlways)
                Label1->SetCaption(CountOnTwoLines(*ListBox1));
        });
        RecordListChange(ListChange::Kinds::Replaced, [&] {
            ForgetEntriesAbsentAtRestore();
            ListBox1->Clear();
            ListBox2->Clear();
            ListBox3->Clear();
            AppendFoundEntries(found);
        });
        Label1->SetCaption(CountOnTwoLines(*ListBox1));
        if (const int selected = ListBox1->ItemIndex(); selected >= 0)
            Label2->SetCaption(ShowFullPaths ? ListBox1->Item(selected) : ListBox2->Item(selected));
        if (ListBox1->Count() > 0)
            PlayCurrent();
    });
}

void TForm1::Image13Click()
{
    if (!OpenDialog2.Execute())
        return;
    FindThenAdd([files = OpenDialog2.Files, base = FolderOf(OpenDialog2.FileName)] { return FindChosenFiles(files, base); },
                [this](const FoundEntries& found) {
                    RecordListChange(ListChange::Kinds::Appended, [&] {
                        ListBox2->Clear();
                        AppendFoundEntries(found);
                    });
                    Label1->SetCaption(CountOnOneLine(*ListBox1));
                });
}

// Appends the media files of one folder, not of its subfolders. Only ListBox1's selection moves to
// the first entry.
void TForm1::Image12Click()
{
    if (!LastFolder.isEmpty() && !FolderExists(LastFolder))
        LastFolder.clear();
    const std::optional<QString> folder = m_dialogs.SelectDirectory(QStringLiteral("Выберите каталог"), LastFolder);
    if (!folder) {
        // Also when cancelled.
        Label1->SetCaption(CountOnTwoLines(*ListBox1));
        return;
    }
    FindThenAdd([folder = *folder] { return FindFolderFiles(folder); }, [this](const FoundEntries& found) {
        RecordListChange(ListChange::Kinds::Appended, [&] { AppendFoundEntries(found); });
        Label1->SetCaption(CountOnTwoLines(*ListBox1));
    });
}

// Paths given from outside the window (the command line, another launch, MPRIS) open as "Открыть"
// opens chosen files, or with enqueue are appended as "Добавить файл" appends them, but keeping the
// current entry (the dialog selects the first): what plays and what is selected stay. Each folder
// among them is added as "Добавить каталог" adds one, each file as if chosen alone in a dialog, so
// that a playlist's relative lines are read against its own folder. added, when given, learns
// where the entries added begin once they are there.
void TForm1::OpenGivenPaths(const QStringList& paths, bool enqueue, const AfterAdding& added)
{
    const auto find = [paths] { return FindGivenPaths(paths); };
    if (!enqueue) {
        OpenInPlaceOfPlaylist([] { return true; }, [&] { return find; }, true);
        return;
    }
    // The count is written also when a playlist among the paths cannot be read: the entries read
    // before it stay, and the label counts them.
    FindThenAdd(find, [this, added](const FoundEntries& found) {
        const int firstAdded = ListBox1->Count();
        RecordListChange(ListChange::Kinds::Appended, [&] {
            const int current = ListBox1->ItemIndex();
            ListBox1->AddItems(found.Paths);
            AppendMissingNames(*ListBox1, *ListBox2);
            if (!found.LastFolder.isEmpty())
                LastFolder = found.LastFolder;
            ListBox1->SetItemIndex(current);
            ListBox2->SetItemIndex(current);
            Label1->SetCaption(CountOnOneLine(*ListBox1));
        });
        if (added)
            added(firstAdded);
        ThrowIfUnread(found);
    });
}
