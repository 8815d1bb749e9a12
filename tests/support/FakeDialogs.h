#pragma once

#include "platform/dialogs/Dialogs.h"

#include <QList>
#include <deque>
#include <functional>

// Dialogs answered from a script. Each dialog takes the next answer of its queue (nothing in the
// queue means the user cancels) and records what it was asked; message and error boxes are
// recorded instead of shown.
class FakeDialogs : public Dialogs {
public:
    std::deque<std::optional<QStringList>> OpenAnswers;
    std::deque<std::optional<QString>> SaveAnswers;
    std::deque<std::optional<QString>> DirectoryAnswers;

    QList<FileDialogRequest> OpenRequests;
    QList<FileDialogRequest> SaveRequests;
    QStringList DirectoryCaptions;
    QStringList DirectoryStarts;
    QStringList Messages;
    QStringList Errors;

    // Runs while a file or folder dialog is "open", to look at the window behind it.
    std::function<void()> WhileDialogIsOpen;

    std::optional<QStringList> OpenFiles(const FileDialogRequest& request) override;
    std::optional<QString> SaveFile(const FileDialogRequest& request) override;
    std::optional<QString> SelectDirectory(const QString& caption, const QString& startFolder) override;
    void ShowMessage(const QString& text) override;
    void ShowError(const QString& text) override;
};
