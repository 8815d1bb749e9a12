#include "platform/windowsystem/TerminationSignals.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Shared with the signal handler, which can reach nothing else.
int g_pipe[2] = {-1, -1};
struct sigaction g_previous[std::size(kSignals)];

void OnTerminationSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a request to close: losing this byte loses nothing.
    [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

// Closes the boxes and dialogs that are open: each one's own loop then returns as if the user had
// cancelled it.
void CloseOpenBoxes()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || !widget->isModal())
            continue;
        if (auto* dialog = qobject_cast<QDialog*>(widget))
            dialog->reject();
        else
            widget->close();
    }
}

} // namespace

TerminationSignals::TerminationSignals(QWidget& window, DialogsUntilTermination& dialogs)
    : m_window(window), m_dialogs(dialogs)
{
    // Logout: the session manager first asks every program to commit its data, then tells it to
    // die, and Qt then quits. Only the end closes the window (and saves): the same request to
    // commit also comes for a checkpoint of a session that goes on, where the program must not
    // end.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QCoreApplication::aboutToQuit, this, [this] {
            m_dialogs.BeginEnding();
            m_window.close();
        });
    }

    Q_ASSERT(g_pipe[0] < 0);
    // Without a pipe (no file descriptors left) the signals keep ending the program at once.
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::OnSignalReceived);

    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // the interrupted system calls go on as if nothing happened
    for (size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &action, &g_previous[i]);
}

TerminationSignals::~TerminationSignals()
{
    if (g_pipe[0] < 0)
        return;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &g_previous[i], nullptr);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TerminationSignals::OnSignalReceived()
{
    char bytes[64];
    while (read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    m_dialogs.BeginEnding();
    CloseOpenBoxes();
    // The box's loop returns only once this handler has: what called the box goes on (quietly)
    // before the window closes, so a close never runs in the middle of another step.
    QMetaObject::invokeMethod(this, &TerminationSignals::CloseWindowOnceNoBoxIsOpen, Qt::QueuedConnection);
}

void TerminationSignals::CloseWindowOnceNoBoxIsOpen()
{
    // A box opened in the meantime, by code that asked the desktop's dialogs directly.
    if (QApplication::activeModalWidget()) {
        CloseOpenBoxes();
        QMetaObject::invokeMethod(this, &TerminationSignals::CloseWindowOnceNoBoxIsOpen, Qt::QueuedConnection);
        return;
    }
    m_window.close();
}
