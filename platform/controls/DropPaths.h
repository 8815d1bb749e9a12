#pragma once

#include <QMimeData>
#include <QStringList>

// The local files of a drop from the file manager, in the order dropped, as their exact bytes
// (names that are not valid UTF-8 included). Anything that is not a file of this computer, as
// PathOfFileUrl reads URLs, is left out.
QStringList LocalPathsOfDrop(const QMimeData& data);
