#include "app/TForm1.h"

#include "platform/core/NativePath.h"
#include "platform/files/SafeFile.h"
#include "playlist/DisplayName.h"
#include "playlist/FoundEntries.h"

// Stages a playlist's entries in ListBox3, read on the caller's thread.
void TForm1::LoadPlaylistFile(const QString& path, const QString& baseFolder)
{
    FoundEntries found;
    FindPlaylistEntries(path, baseFolder, found);
    ListBox3->AddItems(found.Paths);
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
