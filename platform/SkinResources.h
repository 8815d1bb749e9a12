#pragma once

#include <QImage>
#include <QString>

// The skin bitmaps are compiled into the program (Qt's resource system) and loaded by their
// upper-case names, "OPEN1", "PLAY2", … Each call reads the resource anew; nothing is cached.
// A name with no bitmap raises PlatformError naming the resource.
QImage LoadSkinBitmap(const QString& name);

// The decorative picture beside the playlist, decoded from its JPEG resource.
QImage LoadDecorativePicture();

// The window icon.
QImage LoadWindowIcon();
