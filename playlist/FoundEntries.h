#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the ways of adding find on disk: the files a folder holds, the lines of a playlist whose
// files are there, whether a given path is a folder. These look at the file system, which may not
// answer for long (a stalled mount): the window asks them away from its thread (FileLookups) and
// appends what they found when they answer. They touch nothing but what they are given.

// A playlist line whose file was not there when the playlist was read: its path, and how many of
// the entries found before it (in the same FoundEntries) came before it.
struct AbsentEntry {
    int KeptBefore;
    QString Path;
};

struct FoundEntries {
    QStringList Paths;           // the entries to append, in order
    QList<AbsentEntry> Absent;   // lines left out because their file is not there, when asked for
    QString LastFolder;          // the last folder whose files were found; empty for none
    bool ChosenFilesFound = false; // a run of files was taken as if chosen in a dialog
    bool FolderFound = false;      // a folder's files were taken as the folder dialog takes them
    // A playlist could not be read: the finding stopped there, and what was found before it stays.
    std::optional<QString> Error;
};

// The folder of a path, with its trailing "/".
QString FolderOf(const QString& path);
// A folder exists when its "." entry does (a literal test of exactly that name: wildcard
// characters in the folder's own name are not expanded).
bool FolderExists(const QString& folder);

// The entries of a playlist file, relative lines read against baseFolder (which ends with "/"),
// appended to found.Paths; with keepAbsent, the lines whose files are not there go to found.Absent.
// Throws PlatformError when the file cannot be read; then nothing is appended.
void FindPlaylistEntries(const QString& path, const QString& baseFolder, FoundEntries& found, bool keepAbsent = false);

// Files chosen in a dialog: playlists among them expanded (their relative lines read against
// baseFolder, or each playlist's own folder when it is empty), the others taken as they are (a
// name typed in the dialog may not exist yet, and only playing it will tell).
FoundEntries FindChosenFiles(const QStringList& files, const QString& baseFolder);
// The media files of one folder, not of its subfolders, kind by kind in the order of
// MediaKinds.cmake, each kind's in name order; its playlists expanded.
FoundEntries FindFolderFiles(const QString& folder);
// Dropped paths: those of the kinds a drop takes, playlists expanded.
FoundEntries FindDroppedFiles(const QStringList& paths);
// Paths from outside the window: each folder as the folder dialog takes one, each run of files
// between folders as chosen files, a playlist's relative lines read against its own folder.
FoundEntries FindGivenPaths(const QStringList& paths);
