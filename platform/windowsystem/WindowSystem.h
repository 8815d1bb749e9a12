#pragma once

#include "platform/windowsystem/WindowFrame.h"

#include <QPoint>

#include <functional>
#include <optional>

class QImage;
class QWidget;

// What the window system is asked directly, where Qt's own answers are not exact. Each window
// system has one file that answers: WindowSystemX11.cpp on X11; WindowSystemGeneric.cpp, where
// Qt's answers are all there is. The build chooses the file. The X11 file also answers for a
// program that runs on another of Qt's platforms (offscreen, Wayland) as the generic one does.
namespace WindowSystem {

// Whether the window system answers for itself below; where it does not, Qt's answers stand.
bool AnswersForItself();

// The outer rectangle of the frame that the window manager put around a window that exists on the
// server, and whether it is shown; nothing when the server does not answer.
std::optional<WindowFrame> ServerFrame(const QWidget& window);

// Where the corner of the window's client area is on the screen now, by the server; nothing when
// the window system does not say.
std::optional<QPoint> ServerClientOrigin(const QWidget& window);

// Replaces the caption the server holds for a window with a text that shows as nothing, where the
// toolkit wrote a name of its own in place of an empty caption and a window manager would show
// one for an empty caption.
void WriteBlankCaption(QWidget& window);

// Keeps a broken connection of the engine's own video window from ending the process (see
// VideoConnectionLoss): onLoss runs on the thread that met the break. One at a time.
void WatchEngineConnections(std::function<void()> onLoss);
void StopWatchingEngineConnections();

// Gives the engine's video windows, made from now on, the window class of the player's own windows
// and this icon, in place of the engine's own name and icon: a taskbar then groups the video with
// the player and shows the player's icon. Call once, with the application made.
void NameEngineWindowsForThePlayer(const QImage& icon);

} // namespace WindowSystem
