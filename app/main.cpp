#include "app/TForm1.h"
#include "platform/Fonts.h"
#include "platform/MpvMediaPlayer.h"
#include "platform/MpvOutputVolume.h"
#include "platform/PlatformError.h"
#include "platform/QtDialogs.h"
#include "platform/StartupGuard.h"
#include "platform/TApplication.h"
#include "platform/TerminationSignals.h"

int main(int argc, char** argv)
{
    ReportFatalStartupErrorsOnOneLine();
    TApplication application(argc, argv);
    application.SetHintColor(QColor(0, 255, 0));
    application.SetHintHidePause(999999);
    application.SetTitle(QStringLiteral("Медиа плеер"));
    LoadInterfaceFonts();

    QtDialogs desktopDialogs;
    DialogsUntilTermination dialogs(desktopDialogs);
    application.SetDialogs(&dialogs);
    MpvMediaPlayer mediaPlayer;
    MpvOutputVolume volume(mediaPlayer);

    try {
        TForm1 Form1({mediaPlayer, volume, dialogs});
        Form1.show();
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
