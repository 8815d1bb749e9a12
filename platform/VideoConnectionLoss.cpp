#include "platform/VideoConnectionLoss.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>

#include <mutex>

#if QT_CONFIG(xcb)
#include <X11/Xlib.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <unistd.h>

namespace {

// Shared with the handler, which Xlib calls on whatever thread met the broken connection.
std::atomic<Display*> g_interfaceDisplay = nullptr;
XIOErrorHandler g_previousHandler = nullptr;
std::mutex g_lossMutex;
std::function<void()> g_onLoss;

// Holds the calling thread for good, signals and all.
[[noreturn]] void HoldThisThread()
{
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    for (;;)
        pause();
}

// Xlib's process-wide report of a broken connection. When it returns, Xlib ends the process. The
// interface's own connection is left to the handler that was there before (Qt's: it names the
// error and ends the program, as nothing can be shown without it). Any other connection is the
// engine's, met by the engine's video thread: the player is told, and that thread is held here
// for good, so that neither Xlib's exit nor the engine's further drawing on a dead connection is
// ever reached (the graphics library's software output loops for ever on one).
int OnConnectionBroken(Display* display)
{
    const bool interfaceThread = QCoreApplication::instance()
        && QThread::currentThread() == QCoreApplication::instance()->thread();
    if (display == g_interfaceDisplay.load() || interfaceThread)
        return g_previousHandler(display);
    {
        const std::lock_guard lock(g_lossMutex);
        if (!g_onLoss)
            return g_previousHandler(display);
        std::fprintf(stderr, "brovex-player: the video window's connection to the X server was cut; the video stops\n");
        std::fflush(stderr);
        g_onLoss();
    }
    HoldThisThread();
}

} // namespace

VideoConnectionLoss::VideoConnectionLoss(std::function<void()> onLoss)
{
    {
        const std::lock_guard lock(g_lossMutex);
        g_onLoss = std::move(onLoss);
    }
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        g_interfaceDisplay = x11->display();
    g_previousHandler = XSetIOErrorHandler(OnConnectionBroken);
}

VideoConnectionLoss::~VideoConnectionLoss()
{
    XSetIOErrorHandler(g_previousHandler);
    const std::lock_guard lock(g_lossMutex);
    g_onLoss = nullptr;
}

#else

// Without X11 there is no connection to lose.
VideoConnectionLoss::VideoConnectionLoss(std::function<void()>) {}
VideoConnectionLoss::~VideoConnectionLoss() = default;

#endif
