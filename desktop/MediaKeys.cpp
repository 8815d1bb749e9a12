#include "desktop/MediaKeys.h"

#include "app/TForm1.h"
#include "platform/controls/TApplication.h"

#include <QShortcut>

#include <functional>
#include <utility>

MediaKeys::MediaKeys(TForm1& form)
{
    const std::pair<Qt::Key, std::function<void()>> keys[] = {
        {Qt::Key_MediaPlay, [&form] { form.Image1Click(); }},
        {Qt::Key_MediaTogglePlayPause, [&form] { form.Image1Click(); }},
        {Qt::Key_MediaPause, [&form] { form.Image5Click(); }},
        {Qt::Key_MediaStop, [&form] { form.Image4Click(); }},
        {Qt::Key_MediaNext, [&form] { form.Image3Click(); }},
        {Qt::Key_MediaPrevious, [&form] { form.Image2Click(); }},
        // The mute button then shows its picture for the new state, as after a click.
        {Qt::Key_VolumeMute, [&form] { form.Image8Click(); form.Image8MouseUp(); }},
    };
    for (const auto& [key, action] : keys) {
        auto* shortcut = new QShortcut(QKeySequence(key), &form);
        shortcut->setAutoRepeat(false);
        connect(shortcut, &QShortcut::activated, this, [action = action] { TApplication::RunShowingErrors(action); });
    }
}
