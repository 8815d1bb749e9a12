#pragma once

class QString;
class QWidget;

// Puts the text into the window's caption unless the caption already is that text. On X each
// change of the caption is a round trip to the server, answered by the window manager with more
// property changes, all of which wake the program; the clock sets the caption on every tick, so a
// caption that stands costs nothing. (Qt itself skips an unchanged caption, except the empty one.)
void SetCaption(QWidget& window, const QString& caption);

// Makes the window system show the window's caption exactly as it is, also when it is empty: blank,
// not the application's name (which Qt on X11 writes in place of an empty caption) nor the window
// manager's "Unnamed Window", so a caption that animates through an empty frame flashes no name.
// Call after every change of the caption, and when the window is created on the server; a caption
// that is not empty is left as Qt wrote it.
void ShowCaptionExactly(QWidget& window);
