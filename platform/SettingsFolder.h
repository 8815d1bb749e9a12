#pragma once

#include <QString>

// The per-user folder that holds the settings file and the last-run playlist:
// $XDG_CONFIG_HOME/brovex-player, or ~/.config/brovex-player when XDG_CONFIG_HOME is unset or not
// an absolute path. The folder is created when missing, private to the user (mode 0700). Never
// throws: a folder that cannot be created is still returned, and the writes into it report the
// problem. The path has no trailing "/".
QString SettingsFolder();
