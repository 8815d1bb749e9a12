#include "app/TForm1.h"
#include "desktop/CommandLine.h"
#include "desktop/MediaKeys.h"
#include "desktop/Mpris.h"
#include "desktop/SingleInstance.h"
#include "platform/controls/Fonts.h"
#include "platform/controls/SkinResources.h"
#include "platform/controls/TApplication.h"
#include "platform/core/NativePath.h"
#include "platform/core/PlatformError.h"
#include "platform/core/WaysIn.h"
#include "platform/dialogs/QtDialogs.h"
#include "platform/engine/FfmpegTrackProbe.h"
#include "platform/engine/MpvMediaPlayer.h"
#include "platform/engine/MpvOutputVolume.h"
#include "platform/files/BackgroundExistenceCheck.h"
#include "platform/files/BackgroundFileLookups.h"
#include "platform/files/SettingsFolder.h"
#include "platform/files/WorkingDirectory.h"
#include "platform/windowsystem/StartupGuard.h"
#include "platform/windowsystem/TerminationSignals.h"
#include "platform/windowsystem/VideoConnectionLoss.h"
#include "platform/windowsystem/WindowSystem.h"

#include <cstdio>

namespace {

// One line on stderr, with the bytes of any path in it as they were given.
void Complain(const QString& problem)
{
    std::fprintf(stderr, "brovex-player: %s\n", PathToNative(problem).constData());
}

} // namespace

int main(int argc, char** argv)
{
    // The command line is read before anything is shown: --help, --version and a bad argument
    // end the program here, without a window.
    QByteArrayList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    const CommandLine commandLine = ParseCommandLine(arguments, WorkingDirectory());
    switch (commandLine.Action) {
    case CommandLine::Request::ShowHelp:
        std::fputs(CommandLineUsage().toUtf8().constData(), stdout);
        return 0;
    case CommandLine::Request::ShowVersion:
        std::printf("brovex-player %s\n", BROVEX_VERSION);
        return 0;
    case CommandLine::Request::Refuse:
        Complain(commandLine.Problem);
        return 2;
    case CommandLine::Request::OpenWindow:
        break;
    }

    ReportFatalStartupErrorsOnOneLine();
    // Qt sees none of the arguments: they are all the player's.
    int qtArgc = 1;
    TApplication application(qtArgc, argv);
    application.SetHintColor(QColor(0, 255, 0));
    application.SetHintHidePause(999999);
    application.SetTitle(QStringLiteral("Медиа плеер"));
    LoadInterfaceFonts();

    // A player already running takes the files, and this launch ends.
    SingleInstance instance(SettingsFolder());
    switch (instance.Start(commandLine.Paths, commandLine.Enqueue)) {
    case SingleInstance::Outcome::HandedOver:
        return 0;
    case SingleInstance::Outcome::Alone:
        Complain(instance.Problem());
        break;
    case SingleInstance::Outcome::Running:
        break;
    }

    QtDialogs desktopDialogs;
    DialogsUntilTermination dialogs(desktopDialogs);
    application.OnException = [&dialogs](const QString& message) { dialogs.ShowError(message); };
    MpvMediaPlayer mediaPlayer;
    MpvOutputVolume volume(mediaPlayer);
    FfmpegTrackProbe probe;
    BackgroundExistenceCheck existence;
    BackgroundFileLookups lookups;
    // A video window killed from outside ends the video, not the program.
    VideoConnectionLoss videoConnectionLoss([&mediaPlayer] { mediaPlayer.VideoWindowLost(); });
    // The video window is the player's: its class and icon, not the engine's.
    WindowSystem::NameEngineWindowsForThePlayer(LoadWindowIcon());

    try {
        TForm1 Form1({mediaPlayer, volume, dialogs, probe, existence, lookups});
        // The files given open once the window has restored the last playlist; later launches
        // hand theirs over while it runs.
        Form1.OpenFiles(commandLine.Paths, commandLine.Enqueue);
        QObject::connect(&instance, &SingleInstance::FilesHandedOver, &Form1, [&Form1](const QStringList& paths, bool enqueue) {
            WaysIn::Run(&Form1, [&Form1, paths, enqueue] {
                TApplication::RunShowingErrors([&] { Form1.OpenFiles(paths, enqueue); });
            });
        });
        Form1.show();
        Mpris mpris(Form1, QDBusConnection::sessionBus());
        MediaKeys mediaKeys(Form1);
        // SIGTERM, SIGINT, SIGHUP and logout close the window as the user would, so its settings
        // and playlist are saved. Installed after show(): the restore that show() queues then runs
        // before any close a signal asks for, and never saves defaults over the user's files.
        TerminationSignals termination(Form1, dialogs);
        const int status = application.exec();
        return Form1.SaveFailedAtClose ? 1 : status;
    } catch (const PlatformError& error) {
        // The window could not be built (a skin resource is missing, for instance).
        application.ShowException(error.Message());
        return 1;
    }
}
