#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The file search that playlist lines and folder scans rely on.
//
// A pattern is a path whose last component may hold the wildcards "*" (any run of characters,
// none included) and "?" (exactly one character). Without a wildcard the pattern is a plain
// existence test of that path. With one, the pattern's folder is listed once (never a tree) and
// every entry whose name matches is found, names compared without regard to case, as the file
// systems playlists come from compare them. Anything with a name counts: files, folders, links
// (even dangling ones), pipes and hidden entries; "." and ".." do not.
//
// Wildcards in the folder part are not expanded: that folder name is taken literally. An empty
// pattern and a pattern ending in "/" (no name part) find nothing, and so does a folder that
// cannot be read: a search that finds nothing is not an error.

// Does anything match the pattern?
bool FileExists(const QString& pattern);

// Names (not paths) of the entries that match the pattern's last component, in natural,
// case-insensitive order, as a file manager lists them ("track2" before "track10").
QStringList FindFiles(const QString& pattern);

// What FilesExist counts: any entry, or only regular files and links that lead to one (what a
// playlist's line may name: a folder, a pipe or a link that loops is no track).
enum class Entries { Any, RegularFiles };

// FileExists for each of many patterns at once, as for the lines of one playlist: the answer at
// index i is FileExists(patterns[i]), counting only the entries asked for. Each folder that
// wildcards name is listed once, and each name is tried only against the masks whose fixed text
// (the plain beginning, the plain ending or a run between wildcards) it holds, so a playlist of
// thousands of wildcard lines over one big folder costs about one listing of that folder.
QList<bool> FilesExist(const QStringList& patterns, Entries entries = Entries::Any);
