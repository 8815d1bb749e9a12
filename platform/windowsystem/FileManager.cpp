#include "platform/windowsystem/FileManager.h"

#include "platform/core/NativePath.h"

#include <QDesktopServices>
#include <QUrl>

bool ShowFolderInFileManager(const QString& folder)
{
    // The folder's bytes, percent-encoded, so that a name that is not UTF-8 reaches the file
    // manager as it is on disk.
    return QDesktopServices::openUrl(QUrl::fromEncoded("file://" + QUrl::toPercentEncoding(PathToNative(folder), "/")));
}
