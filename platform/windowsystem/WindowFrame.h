#pragma once

#include <QPoint>
#include <QRect>
#include <optional>

class QWidget;

// A top-level window's frame as the window system has it now: the outer rectangle of the window
// manager's frame around the window (the window itself where nothing frames it), in screen
// coordinates, and whether it is on the screen (mapped, not minimised).
struct WindowFrame {
    QRect Geometry;
    bool Shown = false;
};

// False where the platform neither reports nor sets the position of a window (Wayland).
bool CanPositionWindows();

// Asks the window system itself, not Qt's last known geometry: while a window manager reparents
// and places a window, Qt's idea of the frame's corner lags behind. Nothing before the window
// exists on the window system.
std::optional<WindowFrame> CurrentWindowFrame(const QWidget& window);

// Asks the window system to put the frame's corner at the point, by moving the window by the
// distance between where its frame is now and the point. For a window the window manager has
// already framed somewhere else than asked: Qt, before it knows the frame, may have asked for the
// client area to go where the frame should.
void MoveFrameTo(QWidget& window, QPoint corner);
