#pragma once

#include <QHash>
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

// FileExists for many patterns in a row, as for the lines of one playlist. Each folder that a
// wildcard names is listed once, on its first use, and the patterns are then matched against its
// names in memory: a playlist of thousands of wildcard lines over one big folder costs one listing
// of that folder. Names are kept sorted, so a mask that starts with plain characters only looks at
// the names that start with them, and the answer for a mask is kept for its repetitions. Entries
// made or removed after their folder was listed are not seen: use one of these for one load.
class FileSearchSession {
public:
    bool FileExists(const QString& pattern);

private:
    struct Listing {
        QList<QString> foldedNames; // sorted
        QHash<QString, bool> answers;  // by case-folded mask
    };
    Listing& ListingOf(const QString& folder);

    QHash<QString, Listing> m_listings;
};
