#include "platform/windowsystem/WindowSystem.h"

// A window system that Qt covers alone: the program has no connections of its own to watch, and
// every answer is Qt's.

bool WindowSystem::AnswersForItself()
{
    return false;
}

std::optional<WindowFrame> WindowSystem::ServerFrame(const QWidget&)
{
    return std::nullopt;
}

std::optional<QPoint> WindowSystem::ServerClientOrigin(const QWidget&)
{
    return std::nullopt;
}

void WindowSystem::WriteBlankCaption(QWidget&) {}

void WindowSystem::WatchEngineConnections(std::function<void()>) {}

void WindowSystem::StopWatchingEngineConnections() {}

void WindowSystem::NameEngineWindowsForThePlayer(const QImage&) {}
