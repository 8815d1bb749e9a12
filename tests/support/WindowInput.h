#pragma once

#include "app/TForm1.h"
#include "playlist/DisplayName.h"

#include <QTest>

// Puts the paths in the playlist, each with its name in the name view, and selects nothing. No
// file is looked at.
inline void AddEntries(TForm1& window, const QStringList& paths)
{
    QStringList names;
    for (const QString& path : paths)
        names.append(DisplayName(path));
    window.ListBox1->AddItems(paths);
    window.ListBox2->AddItems(names);
}

// A left click as the user makes it, near the control's top-left corner unless told where.
inline void Click(QWidget* control, QPoint at = QPoint(5, 5))
{
    QTest::mouseClick(control, Qt::LeftButton, {}, at);
}
