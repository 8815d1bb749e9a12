#include "settings/WindowPosition.h"

#include "app/TForm1.h"
#include "platform/windowsystem/WindowFrame.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>

// The window's position is the corner of its frame, where the user left it. It is written back
// exactly as it was read unless the user moved the window after the restore: the window manager
// framing, placing and settling the window is no move by the user, and neither are the moments
// in which Qt's idea of the frame lags behind (a close right after start would otherwise save a
// corner a title bar away, and every run would walk the window further off).

namespace {

// The width of title bar that must lie on a screen for the user to take hold of it.
constexpr int kGrip = 48;

long long DistanceSquared(QPoint point, const QRect& area)
{
    const long long dx = std::max({area.left() - point.x(), 0, point.x() - area.right()});
    const long long dy = std::max({area.top() - point.y(), 0, point.y() - area.bottom()});
    return dx * dx + dy * dy;
}

} // namespace

QPoint PlaceWithReachableTitleBar(QPoint corner, QSize frameSize, int titleBarHeight,
                                  const QList<QRect>& screens)
{
    if (screens.isEmpty())
        return corner;
    const QRect titleBar(corner, QSize(frameSize.width(), std::max(titleBarHeight, 1)));
    const int grip = std::min(kGrip, frameSize.width());
    for (const QRect& screen : screens) {
        const QRect onScreen = screen.intersected(titleBar);
        if (onScreen.height() == titleBar.height() && onScreen.width() >= grip)
            return corner;
    }
    const QRect nearest = *std::min_element(screens.begin(), screens.end(), [&](const QRect& a, const QRect& b) {
        return DistanceSquared(corner, a) < DistanceSquared(corner, b);
    });
    // The frame's far edges first, then its near ones: a frame larger than the screen keeps its
    // title bar's left end on it.
    const int x = std::max(std::min(corner.x(), nearest.right() + 1 - frameSize.width()), nearest.left());
    const int y = std::max(std::min(corner.y(), nearest.bottom() + 1 - frameSize.height()), nearest.top());
    return {x, y};
}

void TForm1::RestoreWindowPosition(QPoint saved)
{
    m_positionRead = saved;
    if (!CanPositionWindows())
        return;
    // The frame's size and title bar as the window manager has framed the window by now; the
    // window's own size where it has not yet.
    QSize frameSize = size();
    int titleBarHeight = 1;
    if (const std::optional<WindowFrame> frame = CurrentWindowFrame(*this);
        frame && frame->Geometry.width() >= width() && frame->Geometry.height() >= height()) {
        frameSize = frame->Geometry.size();
        titleBarHeight = std::max(1, frame->Geometry.height() - height() - (frame->Geometry.width() - width()) / 2);
    }
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    const QPoint placed = PlaceWithReachableTitleBar(saved, frameSize, titleBarHeight, screens);
    m_positionPlaced = placed;

    // move() alone puts the client area at the point whenever the window manager has not framed
    // the window yet, which is the case right after the first show. setFramePosition tells the
    // window system that the point is the frame's corner (on X11 through north-west gravity,
    // which window managers honour however late they reparent). move() still comes first: pos()
    // then reports the new place at once.
    move(placed);
    if (QWindow* platformWindow = windowHandle())
        platformWindow->setFramePosition(placed);
    NoteWindowPlace();
}

// Once the frame has been seen where it was put, the window manager is done placing it: any
// other place after that is where the user moved it. Until then a frame framed elsewhere is put
// where it belongs, a few times at most, in case the window manager insists on its own place.
void TForm1::NoteWindowPlace()
{
    if (!m_positionPlaced || m_placedWindowSettled)
        return;
    const std::optional<WindowFrame> frame = CurrentWindowFrame(*this);
    if (!frame || !frame->Shown)
        return;
    if (frame->Geometry.topLeft() == *m_positionPlaced) {
        m_placedWindowSettled = true;
    } else if (m_placeCorrections < 5) {
        ++m_placeCorrections;
        MoveFrameTo(*this, *m_positionPlaced);
    }
}

QPoint TForm1::WindowPositionToSave()
{
    NoteWindowPlace();
    if (!m_placedWindowSettled)
        return m_positionRead;
    const std::optional<WindowFrame> frame = CurrentWindowFrame(*this);
    if (!frame || frame->Geometry.topLeft() == *m_positionPlaced)
        return m_positionRead;
    return frame->Geometry.topLeft();
}
