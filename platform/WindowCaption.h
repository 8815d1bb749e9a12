#pragma once

class QWidget;

// Makes the window system show the window's caption exactly as it is, also when it is empty. Qt
// on X11 writes the application's name in place of an empty caption, so a caption that animates
// through an empty frame would flash the program's name. Call after every change of the caption;
// a caption that is not empty is left as Qt wrote it.
void ShowCaptionExactly(QWidget& window);
