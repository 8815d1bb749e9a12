#include "app/TForm1.h"

#include "platform/files/FileSearch.h"
#include "playlist/FoundEntries.h"

#include <QSet>

#include <limits>
#include <utility>

// The last-run playlist keeps what the user had, also what could not be shown. An entry whose file
// was not there at the restore (on a drive not mounted this time) is left out of the list, as
// designed, but is not forgotten: the close writes it back where it stood, so that it is shown
// again at the first start that finds its file. Should its file appear while the window runs (the
// drive plugged in), it comes back to its place in the list at once.

namespace {

// The nearest folder of the path that is there, without its trailing "/" (but "/" itself).
QString NearestFolderThere(const QString& path)
{
    QString folder = FolderOf(path);
    while (folder.size() > 1 && !FolderExists(folder))
        folder = FolderOf(folder.chopped(1));
    return folder.size() > 1 ? folder.chopped(1) : folder;
}

// What a look for the awaited files found: which are there, and the folders to watch for the others.
struct AwaitedFiles {
    QList<bool> Present;
    QStringList Folders;
};

AwaitedFiles LookForAwaitedFiles(const QStringList& paths)
{
    AwaitedFiles found {.Present = FilesExist(paths, Entries::RegularFiles)};
    QSet<QString> folders;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (!found.Present[i])
            folders.insert(NearestFolderThere(paths[i]));
    }
    found.Folders = folders.values();
    return found;
}

} // namespace

// The list as shown, with every entry left out at the restore put back after the entries that
// came before it in the file. An entry the user has since added again is shown, and is written
// once, where it is shown.
QStringList TForm1::LastRunEntries() const
{
    const QStringList shown = ListBox1->Items();
    if (m_absentAtRestore.isEmpty())
        return shown;
    const QSet<QString> shownSet(shown.begin(), shown.end());
    QStringList entries;
    entries.reserve(shown.size() + m_absentAtRestore.size());
    qsizetype next = 0;
    const auto putBackUpTo = [&](qsizetype row) {
        for (; next < m_absentAtRestore.size() && m_absentAtRestore[next].KeptBefore <= row; ++next) {
            if (!shownSet.contains(m_absentAtRestore[next].Path))
                entries.append(m_absentAtRestore[next].Path);
        }
    };
    for (qsizetype row = 0; row < shown.size(); ++row) {
        putBackUpTo(row);
        entries.append(shown[row]);
    }
    putBackUpTo(std::numeric_limits<qsizetype>::max());
    return entries;
}

// The user cleared the list or opened another in its place: the entries left out go with it, and
// so does the last list still being looked for.
void TForm1::ForgetEntriesAbsentAtRestore()
{
    m_absentAtRestore.clear();
    m_lastRunForgotten = m_lastRunPending;
}

// Called once, after the restore: every entry left out is awaited.
void TForm1::AwaitEntriesAbsentAtRestore()
{
    for (const AbsentEntry& absent : std::as_const(m_absentAtRestore))
        m_awaitedPaths.insert(absent.Path);
    if (m_awaitedPaths.isEmpty())
        return;
    connect(&m_absentFolders, &FolderWatch::Changed, this, [this] { LookForReturnedEntries(); });
    LookForReturnedEntries();
}

// Looks for the awaited files still left out of the list, one look at a time: a change while one
// looks asks for one more when it answers.
void TForm1::LookForReturnedEntries()
{
    if (m_returnLookAsked) {
        m_returnLookAgain = true;
        return;
    }
    QStringList looked;
    for (const AbsentEntry& absent : std::as_const(m_absentAtRestore)) {
        if (m_awaitedPaths.contains(absent.Path))
            looked.append(absent.Path);
    }
    if (looked.isEmpty())
        return;
    m_returnLookAsked = true;
    m_returnLookAgain = false;
    m_lookups.Ask([this, looked] {
        return FileLookups::Answer([this, looked, found = LookForAwaitedFiles(looked)] {
            ReturnEntriesFound(looked, found.Present, found.Folders);
        });
    });
}

// The entries whose files were found go back to their places, together, as one change; those
// left out stay after the same entries as before. Then the watch moves to the folders now nearest
// the files still awaited; a folder newly watched may have changed before its watch began, so it
// is looked at once more.
void TForm1::ReturnEntriesFound(const QStringList& looked, const QList<bool>& present, const QStringList& folders)
{
    m_returnLookAsked = false;
    QSet<QString> found;
    for (qsizetype i = 0; i < looked.size(); ++i) {
        if (present[i]) {
            found.insert(looked[i]);
            m_awaitedPaths.remove(looked[i]);
        }
    }
    // An entry the user has added again meanwhile is already shown: it is not put in twice.
    const QStringList shown = ListBox1->Items();
    const QSet<QString> shownSet(shown.begin(), shown.end());
    QList<int> rows;
    QStringList paths;
    QList<AbsentEntry> stillAbsent;
    for (const AbsentEntry& absent : std::as_const(m_absentAtRestore)) {
        const int returnedBefore = static_cast<int>(rows.size());
        if (found.contains(absent.Path) && !shownSet.contains(absent.Path)) {
            rows.append(absent.KeptBefore + returnedBefore);
            paths.append(absent.Path);
        } else {
            stillAbsent.append({absent.KeptBefore + returnedBefore, absent.Path});
        }
    }
    if (!rows.isEmpty()) {
        InsertEntries(rows, paths);
        m_absentAtRestore = stillAbsent;
    }

    const bool newlyWatched = m_absentFolders.Watch(m_awaitedPaths.isEmpty() ? QStringList() : folders);
    if (std::exchange(m_returnLookAgain, false) || newlyWatched)
        LookForReturnedEntries();
}

// The list saved at the close is not changed after it.
void TForm1::StopAwaitingAbsentEntries()
{
    m_awaitedPaths.clear();
    m_absentFolders.Watch({});
}
