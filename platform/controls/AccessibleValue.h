#pragma once

#include <QAccessible>
#include <QString>
#include <functional>

class QWidget;

// Tells screen readers what a control shows, in the window's own words: its role, and its value as
// text (a level in percent, a position "1:23 из 3:00"). The text is asked for whenever a screen
// reader reads it, so it is always current.
void SetAccessibleValueText(QWidget& control, QAccessible::Role role, std::function<QString()> valueText);
