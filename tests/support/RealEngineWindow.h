#pragma once

#include "app/TForm1.h"
#include "platform/controls/TApplication.h"
#include "platform/engine/MpvMediaPlayer.h"
#include "platform/engine/FfmpegTrackProbe.h"
#include "platform/engine/MpvOutputVolume.h"
#include "platform/files/BackgroundExistenceCheck.h"
#include "tests/support/FakeFileLookups.h"
#include "tests/support/FakeDialogs.h"
#include "tests/support/WindowInput.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

// How the engine plays: as time goes, or as fast as it can, so that a track plays to its end in a
// few milliseconds.
enum class Pace { RealTime, Untimed };

// The window as the program builds it, over the real libmpv and its output level, with dialogs
// answered by the test and a private settings folder. The engine's sound and picture go nowhere.
// The playlist holds `paths` (none is checked); the window is shown and past its first activation
// (which restores the play modes); error boxes are recorded in `dialogs`. The engine can be given
// options of its own instead, to send its sound elsewhere.
struct RealEngineWindow {
    explicit RealEngineWindow(Pace pace = Pace::Untimed, const QStringList& paths = {})
        : RealEngineWindow(EngineOptions(pace), paths)
    {
    }
    explicit RealEngineWindow(const MpvOptions& engineOptions, const QStringList& paths = {}) : player(engineOptions)
    {
        qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
        TApplication::Instance()->OnException = [this](const QString& message) { dialogs.ShowError(message); };
        window = std::make_unique<TForm1>(TForm1Services {player, volume, dialogs, probe, existence, lookups});
        AddEntries(*window, paths);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_VERIFY(window->Panel3->isHidden());
    }
    ~RealEngineWindow()
    {
        window.reset();
        TApplication::Instance()->OnException = nullptr;
    }

    QString SettingsFolder() const { return configHome.path() + QStringLiteral("/brovex-player"); }

    static MpvOptions EngineOptions(Pace pace)
    {
        MpvOptions options = {{"ao", "null"}, {"vo", "null"}};
        if (pace == Pace::Untimed)
            options += {{"ao-null-untimed", "yes"}, {"untimed", "yes"}};
        return options;
    }

    QTemporaryDir configHome;
    MpvMediaPlayer player;
    MpvOutputVolume volume {player};
    FakeDialogs dialogs;
    FfmpegTrackProbe probe;
    BackgroundExistenceCheck existence;
    // Entries are added at once, so that a test plays them right after adding them.
    FakeFileLookups lookups;
    std::unique_ptr<TForm1> window;
};
