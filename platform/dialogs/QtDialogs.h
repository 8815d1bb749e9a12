#pragma once

#include "platform/dialogs/Dialogs.h"

// The desktop's dialogs through Qt: QFileDialog for files and folders, QMessageBox for messages,
// each titled with the application's title and owned by the active window. A file dialog opens in
// the request's folder; without one, an open dialog opens in the user's music folder and the save
// dialog at home.
class QtDialogs : public Dialogs {
public:
    std::optional<QStringList> OpenFiles(const FileDialogRequest& request) override;
    std::optional<QString> SaveFile(const FileDialogRequest& request) override;
    std::optional<QString> SelectDirectory(const QString& caption, const QString& startFolder) override;
    void ShowMessage(const QString& text) override;
    void ShowError(const QString& text) override;
};
