/*
 * Gives each media key a shortcut on the window that runs the matching command inside WaysIn::Run,
 * with its errors going to TApplication::RunShowingErrors.
 */
#include "desktop/MediaKeys.h"

#include "app/TForm1.h"
#include "platform/controls/TApplication.h"
#include "platform/core/WaysIn.h"

#include <QShortcut>

#include <utility>

MediaKeys::MediaKeys(TForm1& form)
{
    const std::pair<Qt::Key, void (TForm1::*)()> keys[] = {
        {Qt::Key_MediaPlay, &TForm1::TogglePlayPause},
        {Qt::Key_MediaTogglePlayPause, &TForm1::TogglePlayPause},
        {Qt::Key_MediaPause, &TForm1::PausePlaying},
        {Qt::Key_MediaStop, &TForm1::Stop},
        {Qt::Key_MediaNext, &TForm1::Next},
        {Qt::Key_MediaPrevious, &TForm1::Previous},
        {Qt::Key_VolumeMute, &TForm1::ToggleMute},
    };
    for (const auto& [key, command] : keys) {
        auto* shortcut = new QShortcut(QKeySequence(key), &form);
        // Holding a key down gives its command once; repeats would flip play/pause or mute back
        // and forth.
        shortcut->setAutoRepeat(false);
        // The command is captured by value because the table ends with the constructor.
        connect(shortcut, &QShortcut::activated, this, [&form, command = command] {
            WaysIn::Run(&form, [&form, command] { TApplication::RunShowingErrors([&] { (form.*command)(); }); });
        });
    }
}
