#include "platform/windowsystem/WindowCaption.h"

#include "platform/windowsystem/WindowSystem.h"

#include <QWidget>

void SetCaption(QWidget& window, const QString& caption)
{
    // Before the window is on the server nothing is sent either way.
    if (caption == window.windowTitle() && window.internalWinId() != 0)
        return;
    window.setWindowTitle(caption);
}

void ShowCaptionExactly(QWidget& window)
{
    if (window.windowTitle().isEmpty())
        WindowSystem::WriteBlankCaption(window);
}
