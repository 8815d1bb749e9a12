/*
 * Routes Qt's messages through a handler that prints the first line of a fatal one and exits, and
 * forwards the others to the handler it replaced.
 */
#include "platform/windowsystem/StartupGuard.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace {

QtMessageHandler previousHandler = nullptr;

void OneLineOnFatal(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        if (previousHandler)
            previousHandler(type, context, message);
        return;
    }
    const QString firstLine = message.section(QLatin1Char('\n'), 0, 0);
    std::fprintf(stderr, "brovex-player: cannot start: %s\n", firstLine.toLocal8Bit().constData());
    std::fflush(stderr);
    // Returning would let Qt abort; _Exit skips the normal cleanup, stdio's included, hence the
    // flush before it.
    std::_Exit(1);
}

} // namespace

void ReportFatalStartupErrorsOnOneLine()
{
    previousHandler = qInstallMessageHandler(OneLineOnFatal);
}
