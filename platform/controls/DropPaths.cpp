#include "platform/controls/DropPaths.h"

#include "platform/core/NativePath.h"

#include <QUrl>

QStringList LocalPathsOfDrop(const QMimeData& data)
{
    QStringList paths;
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile())
            continue;
        // The percent-encoded form still holds the name's bytes exactly; toLocalFile() would turn
        // bytes that are not UTF-8 into replacement characters.
        const QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
        paths << PathFromNative(QByteArray::fromPercentEncoding(encoded));
    }
    return paths;
}
