#pragma once

#include "app/TForm1.h"
#include "playlist/DisplayName.h"

#include <QMimeData>
#include <QTest>
#include <QUrl>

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

// One beat of the window's clock, delivered as its timer delivers it.
inline void ClockBeat(TForm1& window)
{
    QTimerEvent beat(window.MT1.timerId());
    QCoreApplication::sendEvent(&window.MT1, &beat);
}

// Files dragged from the file manager and dropped on the window at the given place; returns
// whether the window took the drag.
inline bool Drop(QWidget& window, const QList<QUrl>& urls, QPoint at = QPoint(150, 150))
{
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    return enter.isAccepted();
}

// A left click as the user makes it, near the control's top-left corner unless told where.
inline void Click(QWidget* control, QPoint at = QPoint(5, 5))
{
    QTest::mouseClick(control, Qt::LeftButton, {}, at);
}
