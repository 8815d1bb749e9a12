#pragma once

#include "platform/dialogs/Dialogs.h"

// The dialogs of a program that may be told to end from outside. Until then every call goes to
// the desktop's dialogs. Once the program is ending, no box or dialog opens any more: messages and
// errors go to stderr, and every file or folder dialog answers as if the user had cancelled, so
// that nothing waits for a click that will never come.
class DialogsUntilTermination : public Dialogs {
public:
    explicit DialogsUntilTermination(Dialogs& desktop) : m_desktop(desktop) {}

    void BeginEnding() { m_ending = true; }
    bool Ending() const { return m_ending; }

    std::optional<QStringList> OpenFiles(const FileDialogRequest& request) override;
    std::optional<QString> SaveFile(const FileDialogRequest& request) override;
    std::optional<QString> SelectDirectory(const QString& caption, const QString& startFolder) override;
    void ShowMessage(const QString& text) override;
    void ShowError(const QString& text) override;

private:
    Dialogs& m_desktop;
    bool m_ending = false;
};
