#include "platform/windowsystem/WindowSystem.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <pthread.h>
#include <unistd.h>
#include <vector>

// After Qt's headers: Xlib defines macros (None, Bool, Status) that Qt's would trip over.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// X11, through Xlib on the connection Qt opened (its xcb platform). Under another of Qt's platforms
// the program has no X connection, and the answers are Qt's.

namespace {

// Qt's own connection to the X server, when the program runs on X11.
Display* InterfaceDisplay()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

// The window's id on the server, once it exists there.
std::optional<Window> ServerWindow(const QWidget& widget)
{
    const QWindow* handle = widget.windowHandle();
    if (!handle || !handle->handle())
        return std::nullopt;
    return static_cast<Window>(handle->winId());
}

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

// What the engine's video windows are named for: the player's window class, and its icon as
// _NET_WM_ICON holds one (width, height, then each pixel as ARGB, one long each). Set once at start.
std::mutex g_engineWindowsMutex;
QByteArray g_playerWindowClass;
std::vector<long> g_playerIconProperty;

} // namespace

// Xlib's call that names a window's class, taken over for the whole process (the program exports
// it, so the engine's library calls this one): the engine names its video window's class "mpv"
// whatever it is told, and gives it its own icon just before. A window named so here gets the
// player's class and icon instead, before it is ever shown, so no taskbar or window manager sees
// the engine's. Every other call goes to Xlib as it came.
extern "C" int XSetClassHint(Display* display, Window window, XClassHint* hint)
{
    using SetClassHint = int (*)(Display*, Window, XClassHint*);
    static const auto xlibSetClassHint = reinterpret_cast<SetClassHint>(dlsym(RTLD_NEXT, "XSetClassHint"));
    if (!xlibSetClassHint)
        return 0;
    if (!hint || !hint->res_class || std::strcmp(hint->res_class, "mpv") != 0)
        return xlibSetClassHint(display, window, hint);
    // Copied, so that no lock is held inside Xlib: a connection cut there holds this thread for
    // good (OnConnectionBroken).
    QByteArray playerClass;
    std::vector<long> icon;
    {
        const std::lock_guard lock(g_engineWindowsMutex);
        playerClass = g_playerWindowClass;
        icon = g_playerIconProperty;
    }
    if (playerClass.isEmpty())
        return xlibSetClassHint(display, window, hint);
    XClassHint players = {hint->res_name, playerClass.data()};
    const int named = xlibSetClassHint(display, window, &players);
    if (!icon.empty()) {
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(icon.data()),
                        static_cast<int>(icon.size()));
    }
    return named;
}

bool WindowSystem::AnswersForItself()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The window manager's frame is the ancestor of the window that is a child of the root window.
std::optional<WindowFrame> WindowSystem::ServerFrame(const QWidget& widget)
{
    Display* display = InterfaceDisplay();
    const std::optional<Window> window = ServerWindow(widget);
    if (!display || !window)
        return std::nullopt;
    Window frame = *window;
    for (;;) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, frame, &root, &parent, &children, &count))
            return std::nullopt;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            break;
        frame = parent;
    }
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, frame, &attributes))
        return std::nullopt;
    const int border = attributes.border_width;
    return WindowFrame {QRect(attributes.x, attributes.y, attributes.width + 2 * border,
                              attributes.height + 2 * border),
                        attributes.map_state == IsViewable};
}

std::optional<QPoint> WindowSystem::ServerClientOrigin(const QWidget& widget)
{
    Display* display = InterfaceDisplay();
    const std::optional<Window> window = ServerWindow(widget);
    if (!display || !window)
        return std::nullopt;
    int x = 0;
    int y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, *window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return std::nullopt;
    return QPoint(x, y);
}

// Qt on X11 writes the application's name in place of an empty caption, and a window manager
// shows a name of its own ("Unnamed Window") for a caption that is empty or missing. The blank
// caption is therefore a zero-width space in _NET_WM_NAME (UTF-8), which no window manager trims
// away, and a no-break space in the Latin-1 WM_NAME of older window managers: both show nothing,
// and neither is a frame the ticker types out (" ", then " t" …), which would be sent twice.
void WindowSystem::WriteBlankCaption(QWidget& widget)
{
    Display* display = InterfaceDisplay();
    const std::optional<Window> window = ServerWindow(widget);
    if (!display || !window)
        return;
    const unsigned char zeroWidthSpace[] = {0xE2, 0x80, 0x8B};
    const unsigned char noBreakSpace[] = {0xA0};
    XChangeProperty(display, *window, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace, zeroWidthSpace,
                    sizeof zeroWidthSpace);
    XChangeProperty(display, *window, XA_WM_NAME, XA_STRING, 8, PropModeReplace, noBreakSpace, sizeof noBreakSpace);
    XFlush(display);
}

void WindowSystem::WatchEngineConnections(std::function<void()> onLoss)
{
    {
        const std::lock_guard lock(g_lossMutex);
        g_onLoss = std::move(onLoss);
    }
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        g_interfaceDisplay = x11->display();
    g_previousHandler = XSetIOErrorHandler(OnConnectionBroken);
}

void WindowSystem::StopWatchingEngineConnections()
{
    XSetIOErrorHandler(g_previousHandler);
    const std::lock_guard lock(g_lossMutex);
    g_onLoss = nullptr;
}

// The class is the one Qt gives the player's windows on X11: the application's name.
void WindowSystem::NameEngineWindowsForThePlayer(const QImage& icon)
{
    const QImage argb = icon.convertToFormat(QImage::Format_ARGB32);
    std::vector<long> property;
    if (!argb.isNull()) {
        property.reserve(2 + static_cast<size_t>(argb.width()) * argb.height());
        property.push_back(argb.width());
        property.push_back(argb.height());
        for (int y = 0; y < argb.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            property.insert(property.end(), line, line + argb.width());
        }
    }
    const std::lock_guard lock(g_engineWindowsMutex);
    g_playerWindowClass = QCoreApplication::applicationName().toLocal8Bit();
    g_playerIconProperty = std::move(property);
}
