#include "platform/dialogs/FileDialogs.h"

bool TOpenDialog::Execute()
{
    const std::optional<QStringList> chosen = m_dialogs.OpenFiles(Options);
    if (!chosen || chosen->isEmpty())
        return false;
    Files = *chosen;
    FileName = Files.first();
    return true;
}

bool TSaveDialog::Execute()
{
    FileDialogRequest request = Options;
    request.InitialFileName = FileName;
    const std::optional<QString> chosen = m_dialogs.SaveFile(request);
    if (!chosen)
        return false;
    FileName = *chosen;
    return true;
}
