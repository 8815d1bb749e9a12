#pragma once

#include "platform/dialogs/Dialogs.h"

// The desktop's dialogs through Qt: QFileDialog for files and folders, QMessageBox for messages,
// each titled with the application's title and owned by the active window. The open dialogs
// share the folder the user was in last.
class QtDialogs : public Dialogs {
public:
    std::optional<QStringList> OpenFiles(const FileDialogRequest& request) override;
    std::optional<QString> SaveFile(const FileDialogRequest& request) override;
    std::optional<QString> SelectDirectory(const QString& caption, const QString& startFolder) override;
    void ShowMessage(const QString& text) override;
    void ShowError(const QString& text) override;

private:
    // Where the user was in the last open or add dialog.
    QString m_lastFilesFolder;
};
