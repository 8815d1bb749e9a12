#pragma once

#include <QString>

// A time as a player shows it: 1:23, or 1:02:03 from an hour on.
QString ClockText(qint64 milliseconds);
