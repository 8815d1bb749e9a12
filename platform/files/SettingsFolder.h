#pragma once

#include "platform/core/Descriptor.h"
#include "platform/files/SafeFile.h"

#include <QString>

// The per-user folder that holds the settings file and the last-run playlist:
// $XDG_CONFIG_HOME/brovex-player, or ~/.config/brovex-player when XDG_CONFIG_HOME is unset or not
// an absolute path. The folder is created when missing, private to the user (mode 0700). Never
// throws: a folder that cannot be created is still returned, and the writes into it report the
// problem. The path has no trailing "/".
QString SettingsFolder();

// The settings folder held open from the start, so that what the player writes at close lands in
// the folder it checked, whatever happens to the folder's path meanwhile. As ssh and gpg treat
// theirs, the folder is refused when it belongs to another user or others may write into it, and
// so is every folder above it that belongs to someone other than the user or root, or that others
// may write into without the sticky bit: whoever can rename or replace a folder on the way can
// turn the next save into a write over any file of the user. A folder that is a link is used when
// the user owns the link and the folder it leads to.
class HeldSettingsFolder {
public:
    // Opens the folder, making it (and the folders above it) when missing, and checks the way to it.
    explicit HeldSettingsFolder(const QString& path);

    const QString& Path() const { return m_path; }
    // Why the folder is not used in this run, in a sentence for the user; empty when it is used.
    // A folder that could not be made is not refused: writing into it fails by itself.
    const QString& Refusal() const { return m_refusal; }

    // For the close: when the folder at Path() is no longer the one held (removed, or moved away),
    // makes it again, or takes the folder now there, under the same checks, and says so in the
    // sentence returned (empty when the folder is still in place). Throws PlatformError when the
    // folder can no longer be used or made.
    QString HoldAgainIfGone();

    // The file of that name in the held folder.
    FileInFolder File(const QString& name) const;

    // Another window of the player was started on this folder first and has not closed yet: the
    // first window holds a lock on the folder from its start until LetGo.
    bool HeldByAnotherWindow() const { return m_heldByAnotherWindow; }
    // After the close has saved: a window started from now on is a first one again.
    void LetGo();

private:
    void TakeFirstWindowsLock();

    QString m_path;
    QString m_refusal;
    Descriptor m_folder;
    bool m_heldByAnotherWindow = false;
};
