#pragma once

#include <QTemporaryDir>

// A settings folder of the benchmark's own for as long as it lives, so that the window it builds
// never reads or writes the user's settings and last-run playlist (nor starts their music).
// Made before the window is.
struct PrivateSettings {
    QTemporaryDir folder;
    PrivateSettings() { qputenv("XDG_CONFIG_HOME", folder.path().toUtf8()); }
};
