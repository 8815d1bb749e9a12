#pragma once

#include "platform/dialogs/Dialogs.h"

// An open dialog as the window keeps it: its settings, and after a confirmed Execute the chosen
// files (FileName is the first of them). Each dialog opens in the folder it was last confirmed in
// (Options.InitialDir), as the platform's common dialog did; a folder that is gone is not offered.
class TOpenDialog {
public:
    explicit TOpenDialog(Dialogs& dialogs) : m_dialogs(dialogs) {}

    FileDialogRequest Options;
    QStringList Files;
    QString FileName;

    // Shows the dialog; false when the user cancels.
    bool Execute();

private:
    Dialogs& m_dialogs;
};

// A save dialog; it offers the name chosen last in this run again, and opens in the folder it was
// last confirmed in, as the open dialog does.
class TSaveDialog {
public:
    explicit TSaveDialog(Dialogs& dialogs) : m_dialogs(dialogs) {}

    FileDialogRequest Options;
    QString FileName;

    bool Execute();

private:
    Dialogs& m_dialogs;
};
