#pragma once

#include "platform/dialogs/DialogsUntilTermination.h"

#include <QObject>

class QSocketNotifier;
class QWidget;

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
