#pragma once

#include "platform/controls/TListBox.h"

#include <QString>

// The count label's two forms: on two lines after the list was opened, a folder added, files
// dropped or the list edited; on one line after files were added.
inline QString CountOnTwoLines(const TListBox& list)
{
    return QStringLiteral("Песен:\n") + QString::number(list.Count());
}

inline QString CountOnOneLine(const TListBox& list)
{
    return QStringLiteral("Песен: ") + QString::number(list.Count());
}
