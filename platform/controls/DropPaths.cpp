#include "platform/controls/DropPaths.h"

#include "platform/core/FileUrl.h"

#include <QUrl>

QStringList LocalPathsOfDrop(const QMimeData& data)
{
    QStringList paths;
    for (const QUrl& url : data.urls()) {
        // Read from the encoded form, where the name's bytes are still exact: toLocalFile() would
        // turn bytes that are not UTF-8 into replacement characters.
        if (const FileUrlPath read = PathOfFileUrl(url.toEncoded()); read.Path)
            paths << *read.Path;
    }
    return paths;
}
