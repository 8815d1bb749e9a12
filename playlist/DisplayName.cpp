/*
 * Cuts a path to its last part.
 */
#include "playlist/DisplayName.h"

QString DisplayName(const QString& path)
{
    // Without "/", -1 + 1 = 0 keeps everything.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}
