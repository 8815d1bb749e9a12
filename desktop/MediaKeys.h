#pragma once

#include <QObject>

class TForm1;

// The keyboard's media keys while the player's window has the focus. Play and the play/pause key
// toggle: a playing track pauses, a paused one resumes, and otherwise the selected entry plays.
// Pause only pauses; stop, next, previous and mute give their buttons' commands. (On a desktop that takes the media keys
// for itself they reach the player through MPRIS instead.)
class MediaKeys : public QObject {
    Q_OBJECT

public:
    explicit MediaKeys(TForm1& form);
};
