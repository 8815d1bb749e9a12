#pragma once

#include <QObject>

class TForm1;

// The keyboard's media keys (play, pause, stop, next, previous, mute) while the player's window
// has the focus: each acts as the window's button does. (On a desktop that takes the media keys
// for itself they reach the player through MPRIS instead.)
class MediaKeys : public QObject {
    Q_OBJECT

public:
    explicit MediaKeys(TForm1& form);
};
