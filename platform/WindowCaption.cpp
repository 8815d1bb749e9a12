#include "platform/WindowCaption.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#if QT_CONFIG(xcb)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

void SetCaption(QWidget& window, const QString& caption)
{
    // Before the window is on the server nothing is sent either way.
    if (caption == window.windowTitle() && window.internalWinId() != 0)
        return;
    window.setWindowTitle(caption);
}

void ShowCaptionExactly(QWidget& window)
{
#if QT_CONFIG(xcb)
    if (!window.windowTitle().isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    // Only a window that exists on the server has properties to replace.
    QWindow* handle = window.windowHandle();
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!handle || !handle->handle() || !x11 || !x11->display())
        return;
    Display* display = x11->display();
    const Window id = static_cast<Window>(handle->winId());
    const unsigned char nothing[] = {0};
    XChangeProperty(display, id, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace, nothing, 0);
    XChangeProperty(display, id, XA_WM_NAME, XA_STRING, 8, PropModeReplace, nothing, 0);
    XFlush(display);
#else
    (void)window;
#endif
}
