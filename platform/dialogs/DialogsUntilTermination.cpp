/*
 * Chooses for each call between the desktop's dialogs and an immediate return that opens nothing.
 * The flag is read only on entry, so a dialog already open when it is set still gives its own
 * answer.
 */
#include "platform/dialogs/DialogsUntilTermination.h"

#include <cstdio>

namespace {

void ToStandardError(const QString& text)
{
    // The temporary byte array lives until this statement ends, so the pointer stays valid for
    // fprintf.
    std::fprintf(stderr, "brovex-player: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

std::optional<QStringList> DialogsUntilTermination::OpenFiles(const FileDialogRequest& request)
{
    return m_ending ? std::nullopt : m_desktop.OpenFiles(request);
}

std::optional<QString> DialogsUntilTermination::SaveFile(const FileDialogRequest& request)
{
    return m_ending ? std::nullopt : m_desktop.SaveFile(request);
}

std::optional<QString> DialogsUntilTermination::SelectDirectory(const QString& caption, const QString& startFolder)
{
    return m_ending ? std::nullopt : m_desktop.SelectDirectory(caption, startFolder);
}

void DialogsUntilTermination::ShowMessage(const QString& text)
{
    if (m_ending)
        ToStandardError(text);
    else
        m_desktop.ShowMessage(text);
}

void DialogsUntilTermination::ShowError(const QString& text)
{
    if (m_ending)
        ToStandardError(text);
    else
        m_desktop.ShowError(text);
}
