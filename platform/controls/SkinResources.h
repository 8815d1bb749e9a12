#pragma once

#include <QImage>
#include <QString>

// The skin bitmaps are compiled into the program (Qt's resource system) and loaded by their
// upper-case names, "OPEN1", "PLAY2", … Each call reads the resource anew; nothing is cached.
// A name with no bitmap raises PlatformError naming the resource.
// On a screen whose device pixel ratio is above 1 the twin drawn at twice the size ("NAME@2x",
// Qt's convention) is loaded instead, marked with ratio 2: it takes the same room in the layout,
// and a painter scales it down smoothly at ratios between 1 and 2.
QImage LoadSkinBitmap(const QString& name, qreal devicePixelRatio = 1.0);

// The decorative picture beside the playlist, decoded from its JPEG resource (its 2x twin above
// ratio 1, as for the bitmaps).
QImage LoadDecorativePicture(qreal devicePixelRatio = 1.0);

// The window icon.
QImage LoadWindowIcon();
