#include "app/TForm1.h"

#include "platform/core/NativePath.h"
#include "platform/files/FileSearch.h"
#include "platform/files/SafeFile.h"
#include "playlist/DisplayName.h"
#include "playlist/PlaylistLines.h"

namespace {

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

} // namespace

void TForm1::LoadPlaylistFile(const QString& path, const QString& baseFolder, QList<AbsentEntry>* absent)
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
    // Kept aside and appended in one batch at the end: fast for a hundred thousand entries, and a
    // file that fails half-way appends nothing.
    QStringList accepted;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        if (exists[i])
            accepted.append(std::move(candidates[i]));
        else if (absent)
            absent->append({static_cast<int>(ListBox3->Count() + accepted.size()), candidates[i]});
    }
    ListBox3->AddItems(accepted);
}

QByteArray TForm1::PlaylistFileText(const QString& path, const QStringList& entries, QString& leftOutNote) const
{
    QByteArray contents;
    qsizetype leftOut = 0;
    for (const QString& entry : entries) {
        const QByteArray line = PathToNative(entry);
        // A playlist line cannot hold a line break, and a NUL byte ends the text: written, such a
        // name would become other lines and take its neighbours with it.
        if (line.contains('\n') || line.contains('\r') || line.contains('\0')) {
            ++leftOut;
            continue;
        }
        contents.append(line);
        contents.append("\r\n");
    }
    if (leftOut > 0)
        leftOutNote = QStringLiteral("%1 записей не попали в %2: в их именах есть перевод строки, а в файле "
                                     "плейлиста его быть не может.").arg(leftOut).arg(path);
    return contents;
}

void TForm1::SavePlaylistFile(const QString& path)
{
    QString leftOutNote;
    WriteFileAtomically(path, PlaylistFileText(path, ListBox1->Items(), leftOutNote));
    if (!leftOutNote.isEmpty())
        m_dialogs.ShowError(leftOutNote);
}

void TForm1::MoveStagedEntriesToPlaylist()
{
    const QStringList staged = ListBox3->Items();
    QStringList names;
    names.reserve(staged.size());
    for (const QString& path : staged)
        names.append(DisplayName(path));
    ListBox1->AddItems(staged);
    ListBox2->AddItems(names);
    ListBox3->Clear();
}

void TForm1::Image7Click()
{
    if (!SaveDialog1.Execute() || SaveDialog1.FileName.isEmpty())
        return;
    SavePlaylistFile(SaveDialog1.FileName);
}
