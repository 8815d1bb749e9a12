#pragma once

class QFont;
class QWidget;

// Makes the window's typefaces available: "MS Sans Serif" from the bitmap face Debian ships with
// Wine (fontconfig does not scan that folder), and Liberation Sans (DejaVu Sans where it is
// missing) as its scalable stand-in: at 11 px its advances are within a pixel or two of the
// bitmap face's, so texts keep to the controls laid out for it. "Times New Roman" needs nothing:
// fontconfig maps it to Liberation Serif, which has the same metrics.
void LoadInterfaceFonts();

// Whether the bitmap face can draw this font as asked on a screen of this device pixel ratio:
// only at scale 1 (Qt does not scale bitmap glyphs, it spaces them), only in the weights it has,
// and only near the one size it has.
bool BitmapFaceServes(const QFont& font, double devicePixelRatio);

// Gives every control of the window (the window included) whose font the bitmap face cannot
// serve the scalable stand-in instead, at the size and weight asked for. The controls' own fonts
// (style sheets included) are taken as they stand after polishing.
void UseScalableFaceWhereNeeded(QWidget& window);
