#pragma once

#include <QString>

// The per-user folder that holds the settings file and the last-run playlist:
// $XDG_CONFIG_HOME/brovex-player, or ~/.config/brovex-player when XDG_CONFIG_HOME is unset or not
// an absolute path. The folder is created when missing, private to the user (mode 0700). Never
// throws: a folder that cannot be created is still returned, and the writes into it report the
// problem. The path has no trailing "/".
QString SettingsFolder();

// Why the folder must not be used, or an empty string when it may. As ssh and gpg treat theirs, a
// settings folder is refused when it belongs to another user or when others may write into it:
// whoever can write there can plant links that turn the next save into a write over any file of
// the user. A folder that is a link is used when the user owns the link and the folder it leads
// to. A folder that is not there is not refused (writing into it fails by itself).
QString SettingsFolderRefusal(const QString& folder);
