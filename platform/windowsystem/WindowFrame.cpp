/*
 * Reads and moves a window's frame by the server's answers, or by Qt's geometry where the window
 * system does not answer for itself.
 */
#include "platform/windowsystem/WindowFrame.h"

#include "platform/windowsystem/WindowSystem.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

bool CanPositionWindows()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

std::optional<WindowFrame> CurrentWindowFrame(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    if (!handle || !handle->handle())
        return std::nullopt;
    // An empty answer from the server is passed on, not replaced by Qt's geometry, so MoveFrameTo
    // then moves nothing.
    if (WindowSystem::AnswersForItself())
        return WindowSystem::ServerFrame(window);
    return WindowFrame {window.frameGeometry(), window.isVisible() && !window.isMinimized()};
}

void MoveFrameTo(QWidget& window, QPoint corner)
{
    QWindow* handle = window.windowHandle();
    const std::optional<WindowFrame> frame = CurrentWindowFrame(window);
    if (!handle || !frame)
        return;
    // Where the client area is now on the server, not in Qt's last known geometry.
    const QPoint client = WindowSystem::ServerClientOrigin(window).value_or(handle->geometry().topLeft());
    // setPosition places the client area, not the frame: with the frame at (100, 80), the client
    // at (104, 110) and the corner (0, 0), the client goes to (4, 30).
    handle->setPosition(client + (corner - frame->Geometry.topLeft()));
}
