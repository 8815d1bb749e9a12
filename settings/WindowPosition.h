#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where a window whose frame has the given size is put for a saved frame corner: at that corner
// when its title bar can be reached there (its full height on a screen, and enough of its width
// to take hold of), else at the nearest place where the whole frame lies on the screen nearest
// to the corner. Screens are their available areas.
QPoint PlaceWithReachableTitleBar(QPoint corner, QSize frameSize, int titleBarHeight,
                                  const QList<QRect>& screens);
