#include "app/TForm1.h"
#include "platform/Fonts.h"
#include "platform/MpvMediaPlayer.h"
#include "platform/MpvOutputVolume.h"
#include "platform/PlatformError.h"
#include "platform/QtDialogs.h"
#include "platform/StartupGuard.h"
#include "platform/TApplication.h"

int main(int argc, char** argv)
{
    ReportFatalStartupErrorsOnOneLine();
    TApplication application(argc, argv);
    application.SetHintColor(QColor(0, 255, 0));
    application.SetHintHidePause(999999);
    application.SetTitle(QStringLiteral("Медиа плеер"));
    LoadInterfaceFonts();

    QtDialogs dialogs;
    application.SetDialogs(&dialogs);
    MpvMediaPlayer mediaPlayer;
    MpvOutputVolume volume(mediaPlayer);

    try {
        TForm1 Form1({mediaPlayer, volume, dialogs});
        Form1.show();
        return application.exec();
    } catch (const PlatformError& error) {
        // The window could not be built (a skin resource is missing, for instance).
        application.ShowException(error.Message());
        return 1;
    }
}
