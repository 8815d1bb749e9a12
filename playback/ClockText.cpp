/*
 * Cuts milliseconds to whole seconds and zero-pads each field after the first.
 */
#include "playback/ClockText.h"

QString ClockText(qint64 milliseconds)
{
    const qint64 seconds = milliseconds / 1000;
    // 3599999 ms is cut to 3599 s and gives 59:59; 3600000 gives 1:00:00.
    if (seconds >= 3600)
        return QStringLiteral("%1:%2:%3").arg(seconds / 3600).arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
