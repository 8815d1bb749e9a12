#include "platform/dialogs/FileDialogs.h"

#include <QFileInfo>

namespace {

// The request as shown: a start folder that no longer exists (a drive taken away) is left out.
FileDialogRequest Shown(FileDialogRequest request)
{
    if (!QFileInfo(request.InitialDir).isDir())
        request.InitialDir.clear();
    return request;
}

QString FolderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

bool TOpenDialog::Execute()
{
    const std::optional<QStringList> chosen = m_dialogs.OpenFiles(Shown(Options));
    if (!chosen || chosen->isEmpty())
        return false;
    Files = *chosen;
    FileName = Files.first();
    Options.InitialDir = FolderOf(FileName);
    return true;
}

bool TSaveDialog::Execute()
{
    FileDialogRequest request = Shown(Options);
    request.InitialFileName = FileName;
    const std::optional<QString> chosen = m_dialogs.SaveFile(request);
    if (!chosen)
        return false;
    FileName = *chosen;
    Options.InitialDir = FolderOf(FileName);
    return true;
}
