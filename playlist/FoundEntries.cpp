#include "playlist/FoundEntries.h"

#include "platform/core/NativePath.h"
#include "platform/core/PlatformError.h"
#include "platform/files/FileSearch.h"
#include "playlist/DisplayName.h"
#include "playlist/MediaKinds.h"
#include "playlist/PlaylistLines.h"

#include <algorithm>
#include <iterator>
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

// The folder followed by "/": the paths of its entries begin with this.
QString FolderPrefix(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// The path a playlist line names, or nothing for a comment or an empty line. A line beginning
// with "/" is absolute; any other is relative to the playlist's folder (baseFolder ends with "/").
// Playlists made on Windows separate the folders of relative lines with "\": they are read with
// "/", the separator here.
QString CandidateOfLine(const QByteArray& line, const QString& baseFolder)
{
    if (line.isEmpty() || line.front() == '#')
        return {};
    if (line.front() == '/')
        return PathFromNative(line);
    QByteArray relative = line;
    relative.replace('\\', '/');
    return baseFolder + PathFromNative(relative);
}

// Runs a finding; a playlist that cannot be read stops it, and the finding says why.
template <typename Finding>
FoundEntries Found(Finding finding)
{
    FoundEntries found;
    try {
        finding(found);
    } catch (const PlatformError& error) {
        found.Error = error.Message();
    }
    return found;
}

void FindChosenFilesInto(const QStringList& files, const QString& baseFolder, FoundEntries& found)
{
    for (const QString& path : files) {
        if (IsPlaylist(path))
            FindPlaylistEntries(path, baseFolder.isEmpty() ? FolderOf(path) : baseFolder, found);
        else
            found.Paths.append(path);
    }
    found.ChosenFilesFound = true;
}

void FindFolderFilesInto(const QString& folder, FoundEntries& found)
{
    found.LastFolder = folder;
    const QString prefix = FolderPrefix(folder);
    for (const MediaKind& kind : kMediaKinds) {
        const QStringList names = FindFiles(prefix + QStringLiteral("*.") + QLatin1String(kind.Extension));
        for (const QString& name : names) {
            if (kind.Role == MediaRole::playlist)
                FindPlaylistEntries(prefix + name, prefix, found);
            else
                found.Paths.append(prefix + name);
        }
    }
    found.FolderFound = true;
}

} // namespace

QString FolderOf(const QString& path)
{
    return path.chopped(DisplayName(path).size());
}

bool FolderExists(const QString& folder)
{
    return FileExists(FolderPrefix(folder) + QLatin1Char('.'));
}

void FindPlaylistEntries(const QString& path, const QString& baseFolder, FoundEntries& found, bool keepAbsent)
{
    QStringList candidates;
    ReadPlaylistLines(path, [&](const QByteArray& line) {
        if (QString candidate = CandidateOfLine(line, baseFolder); !candidate.isEmpty())
            candidates.append(std::move(candidate));
    });
    // Asked all at once, so that wildcard lines list their folder once for the whole file, not
    // once per line. Only a regular file (or a link to one) is a track: a line naming a folder, a
    // pipe or a link that loops is dropped like a missing file.
    const QList<bool> exists = FilesExist(candidates, Entries::RegularFiles);
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        if (exists[i])
            found.Paths.append(std::move(candidates[i]));
        else if (keepAbsent)
            found.Absent.append({static_cast<int>(found.Paths.size()), candidates[i]});
    }
}

FoundEntries FindChosenFiles(const QStringList& files, const QString& baseFolder)
{
    return Found([&](FoundEntries& found) { FindChosenFilesInto(files, baseFolder, found); });
}

FoundEntries FindFolderFiles(const QString& folder)
{
    return Found([&](FoundEntries& found) { FindFolderFilesInto(folder, found); });
}

FoundEntries FindDroppedFiles(const QStringList& paths)
{
    return Found([&](FoundEntries& found) {
        for (const QString& path : paths) {
            const QString name = DisplayName(path);
            if (!PassesDropFilter(name))
                continue;
            if (IsPlaylist(name))
                FindPlaylistEntries(path, FolderOf(path), found);
            else
                found.Paths.append(path);
        }
    });
}

FoundEntries FindGivenPaths(const QStringList& paths)
{
    return Found([&](FoundEntries& found) {
        QStringList files;
        const auto findFiles = [&] {
            if (!files.isEmpty())
                FindChosenFilesInto(std::exchange(files, {}), QString(), found);
        };
        for (const QString& path : paths) {
            if (FolderExists(path)) {
                findFiles();
                FindFolderFilesInto(path, found);
            } else {
                files.append(path);
            }
        }
        findFiles();
    });
}
