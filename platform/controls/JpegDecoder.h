#pragma once

#include <QByteArray>
#include <QImage>

// Decodes a JPEG with libjpeg. A picture libjpeg cannot read raises PlatformError instead of
// ending the program (libjpeg's own error handler calls exit()).
QImage DecodeJpeg(const QByteArray& jpeg);
