#pragma once

#include "platform/Dialogs.h"

#include <QObject>

class QSocketNotifier;
class QWidget;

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

// Ends the program when it is told to from outside: SIGTERM (a shutdown, `kill`), SIGINT (Ctrl+C
// in the terminal that started it), SIGHUP (that terminal was closed) or the end of the desktop
// session (logout). The dialogs stop showing boxes, every box or dialog that is open closes, and
// the window then closes just as the window manager's close button does: its close handling saves
// what it must (reporting failures on stderr), and closing the main window ends the program.
//
// A signal handler may do next to nothing, so it only writes a byte into a pipe; the event loop
// sees the byte and does the rest on the interface thread, also while a box runs its own loop. The
// handlers are process-wide, so there is one of these at a time; the handlers that were there
// before come back when it goes.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    TerminationSignals(QWidget& window, DialogsUntilTermination& dialogs);
    ~TerminationSignals() override;

    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    void OnSignalReceived();
    void CloseWindowOnceNoBoxIsOpen();

    QWidget& m_window;
    DialogsUntilTermination& m_dialogs;
    QSocketNotifier* m_notifier = nullptr;
};
