#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What an open or save dialog is asked to show. The filter is written as pairs of description and
// pattern separated by "|" ("мп3|*.mp3|любые филы|*.*"); FilterIndex counts its pairs from 1.
struct FileDialogRequest {
    QString Title;
    QString Filter;
    int FilterIndex = 1;
    QString DefaultExt;
    QString InitialDir;                // the folder it opens in; empty: where it opens the first time
    QString InitialFileName;
    bool AllowMultiSelect = false;
    bool ShowHidden = false;
    bool CreatePrompt = false;         // a typed name of a missing file: ask whether to create it
    bool NoDereferenceLinks = false;   // return a symbolic link itself, not its target
    bool Resizable = false;
};

// The dialogs and message boxes of the desktop. The real one shows Qt's dialogs; tests answer
// them from a script.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The chosen files, or nothing when the user cancels.
    virtual std::optional<QStringList> OpenFiles(const FileDialogRequest& request) = 0;
    // The chosen name, or nothing when the user cancels.
    virtual std::optional<QString> SaveFile(const FileDialogRequest& request) = 0;
    // The chosen folder, or nothing when the user cancels. Starts at startFolder when it is set.
    virtual std::optional<QString> SelectDirectory(const QString& caption, const QString& startFolder) = 0;

    // A modal message box with an OK button, titled with the application title.
    virtual void ShowMessage(const QString& text) = 0;
    // A modal error box, titled with the application title.
    virtual void ShowError(const QString& text) = 0;
};
