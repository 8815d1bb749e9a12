#pragma once

#include "FakeDialogs.h"
#include "FakeExistenceCheck.h"
#include "FakeFileLookups.h"
#include "FakeMediaPlayer.h"
#include "FakeOutputVolume.h"
#include "FakeTrackProbe.h"
#include "app/TForm1.h"

#include <QTemporaryDir>
#include <functional>
#include <memory>

// A window built with fake platform services and a private settings folder: the media player,
// the output volume, the dialogs, the probe of files, the check of their existence and the looks at the disk
// (answered at once) are fakes,
// $XDG_CONFIG_HOME is a fresh temporary folder, and the application's error boxes are recorded in
// `dialogs`. `prepare` runs before the window is built, to set up the fakes (a start volume, say),
// the settings folder, or a real check in place of the fake.
struct WindowFixture {
    explicit WindowFixture(const std::function<void(WindowFixture&)>& prepare = {});
    ~WindowFixture();

    // Where the window keeps its settings file and last-run playlist.
    QString SettingsFolder() const;

    QTemporaryDir configHome;
    FakeMediaPlayer player;
    FakeOutputVolume volume;
    FakeDialogs dialogs;
    FakeTrackProbe probe;
    FakeExistenceCheck existence;
    ExistenceCheck* existenceUsed = &existence;
    FakeFileLookups lookups;
    FileLookups* lookupsUsed = &lookups;
    std::unique_ptr<TForm1> window;
};
