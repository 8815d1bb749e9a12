/*
 * Measures a top-level window with its frame and moves it by the frame's corner. On X11 the server
 * is asked directly, by climbing the window tree; elsewhere Qt's own geometry is used. MoveFrameTo
 * builds on CurrentWindowFrame and does nothing when that has no answer.
 */
#include "platform/WindowFrame.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#if QT_CONFIG(xcb)
#include <X11/Xlib.h>
#endif

bool CanPositionWindows()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

namespace {

#if QT_CONFIG(xcb)
// The window manager's frame is the ancestor of the window that is a child of the root window.
std::optional<WindowFrame> X11WindowFrame(Display* display, Window window)
{
    Window frame = window;
    for (;;) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, frame, &root, &parent, &children, &count))
            return std::nullopt;
        // XQueryTree allocates a new child list on each round of the climb, and only the parent is
        // wanted.
        if (children)
            XFree(children);
        // A parent of 0 means the climb began at the root itself. With no frame around it, the
        // window is its own frame.
        if (parent == root || parent == 0)
            break;
        frame = parent;
    }
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, frame, &attributes))
        return std::nullopt;
    // X11 leaves the border out of the width and height: 800 wide with a border of 2 takes up 804.
    const int border = attributes.border_width;
    return WindowFrame {QRect(attributes.x, attributes.y, attributes.width + 2 * border,
                              attributes.height + 2 * border),
                        attributes.map_state == IsViewable};
}
#endif

} // namespace

std::optional<WindowFrame> CurrentWindowFrame(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    // Without a platform window there is nothing to measure, and winId() further down would create
    // one.
    if (!handle || !handle->handle())
        return std::nullopt;
#if QT_CONFIG(xcb)
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || !x11->display())
            return std::nullopt;
        return X11WindowFrame(x11->display(), static_cast<Window>(handle->winId()));
    }
#endif
    return WindowFrame {window.frameGeometry(), window.isVisible() && !window.isMinimized()};
}

void MoveFrameTo(QWidget& window, QPoint corner)
{
    QWindow* handle = window.windowHandle();
    const std::optional<WindowFrame> frame = CurrentWindowFrame(window);
    if (!handle || !frame)
        return;
    QPoint client = handle->geometry().topLeft();
#if QT_CONFIG(xcb)
    // Where the client area is now on the server, not in Qt's last known geometry.
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>(); x11 && x11->display()) {
        Display* display = x11->display();
        int x = 0;
        int y = 0;
        Window child = 0;
        if (XTranslateCoordinates(display, static_cast<Window>(handle->winId()), DefaultRootWindow(display),
                                  0, 0, &x, &y, &child))
            client = QPoint(x, y);
    }
#endif
    // setPosition places the client area, so that is shifted by the distance the frame must
    // travel: frame at (100, 100), client at (104, 124), corner (0, 0) gives (4, 24).
    handle->setPosition(client + (corner - frame->Geometry.topLeft()));
}
