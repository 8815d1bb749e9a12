#pragma once

#include "platform/core/Descriptor.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QSocketNotifier>
#include <QStringList>

#include <memory>

// Tells when something may have appeared in a few folders: an entry made, removed or renamed in one
// of them, or a file system mounted or unmounted anywhere (a drive mounted on a folder that was
// there before changes nothing a watch of that folder sees). It says only that something may have
// changed; what did is for the caller to look for.
class FolderWatch : public QObject {
    Q_OBJECT

public:
    FolderWatch();

    // Watches these folders, and no others. Returns whether a folder not watched before is watched
    // now: it may have changed before its watch began. A folder that cannot be watched (the
    // system's limit of watches reached) is left out, as if it were watched.
    bool Watch(const QStringList& folders);

signals:
    void Changed();

private:
    void WatchMountTable();

    QFileSystemWatcher m_folders;
    // The kernel marks the mount table urgent when a mount comes or goes. Open while folders are
    // watched, where it can be read.
    Descriptor m_mountTable;
    std::unique_ptr<QSocketNotifier> m_mountTableChanged;
};
