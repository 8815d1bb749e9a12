/*
 * Joins two sources of notice, a watcher on the folders and a notifier on the mount table, into
 * the one signal Changed. Each call of Watch compares the wanted folders with the watcher's own
 * list, so folders in both keep their watch undisturbed.
 */
#include "platform/files/FolderWatch.h"

#include <QSet>

#include <fcntl.h>

FolderWatch::FolderWatch()
{
    connect(&m_folders, &QFileSystemWatcher::directoryChanged, this, &FolderWatch::Changed);
}

bool FolderWatch::Watch(const QStringList& folders)
{
    const QStringList watched = m_folders.directories();
    const QSet<QString> wanted(folders.begin(), folders.end());
    QStringList gone;
    for (const QString& folder : watched) {
        if (!wanted.contains(folder))
            gone.append(folder);
    }
    if (!gone.isEmpty())
        m_folders.removePaths(gone);
    QStringList added;
    for (const QString& folder : wanted) {
        if (!watched.contains(folder))
            added.append(folder);
    }
    // addPaths returns the paths it could not watch: two added and one refused gives true, two
    // added and two refused gives false.
    const qsizetype refused = added.isEmpty() ? 0 : m_folders.addPaths(added).size();

    // The mount table is watched while any folder is.
    if (wanted.isEmpty()) {
        // The notifier goes first, as it listens on the descriptor closed next.
        m_mountTableChanged.reset();
        m_mountTable.Close();
    } else if (!m_mountTableChanged) {
        WatchMountTable();
    }
    return added.size() > refused;
}

// Where the mount table cannot be read, only the folders are watched.
void FolderWatch::WatchMountTable()
{
    m_mountTable.Reset(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
    if (m_mountTable.Get() < 0)
        return;
    m_mountTableChanged = std::make_unique<QSocketNotifier>(m_mountTable.Get(), QSocketNotifier::Exception);
    connect(m_mountTableChanged.get(), &QSocketNotifier::activated, this, &FolderWatch::Changed);
}
