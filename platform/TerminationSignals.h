#pragma once

#include <QObject>

class QSocketNotifier;
class QWidget;

// Closes the program's window, just as the window manager's close button does, when the program
// is told to end from outside: SIGTERM (a shutdown, `kill`), SIGINT (Ctrl+C in the terminal that
// started it) or the end of the desktop session (logout). The window's own close handling then
// saves what it must, and closing the main window ends the program.
//
// A signal handler may do next to nothing, so it only writes a byte into a pipe; the event loop
// sees the byte and closes the window on the interface thread. The handlers are process-wide, so
// there is one of these at a time; the handlers that were there before come back when it goes.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QWidget& window);
    ~TerminationSignals() override;

    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    void OnSignalReceived();

    QWidget& m_window;
    QSocketNotifier* m_notifier = nullptr;
};
