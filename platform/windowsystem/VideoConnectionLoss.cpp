/*
 * Ties the process-wide watch on the engine's connections to an object's lifetime, from
 * constructor to destructor.
 */
#include "platform/windowsystem/VideoConnectionLoss.h"

#include "platform/windowsystem/WindowSystem.h"

VideoConnectionLoss::VideoConnectionLoss(std::function<void()> onLoss)
{
    WindowSystem::WatchEngineConnections(std::move(onLoss));
}

VideoConnectionLoss::~VideoConnectionLoss()
{
    WindowSystem::StopWatchingEngineConnections();
}
