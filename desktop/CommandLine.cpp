/*
 * Turns the raw argument bytes of a launch into a CommandLine: options set its flags or requested
 * action, and the remaining arguments become cleaned paths in the order given. It is a single
 * pass, and the first unusable argument ends it with a refusal that carries the message to show.
 * Each argument is tested as bytes and converted only once its kind is known.
 */
#include "desktop/CommandLine.h"

#include "platform/core/FileUrl.h"
#include "platform/core/NativePath.h"

#include <QDir>
#include <QRegularExpression>

namespace {

// Starts from a fresh CommandLine, so paths and flags gathered before the bad argument are
// dropped.
CommandLine Refusal(const QString& problem)
{
    CommandLine refused;
    refused.Action = CommandLine::Request::Refuse;
    refused.Problem = problem;
    return refused;
}

// The argument as it may be shown in a message: its bytes as a path keeps them.
QString Shown(const QByteArray& argument)
{
    return PathFromNative(argument);
}

// "scheme:" at the start, as URLs begin (RFC 3986); a path such as "a:b.mp3" has no "//" after it.
bool LooksLikeUrl(const QByteArray& argument)
{
    // Latin-1 maps each byte to one character, so an argument in any encoding can be matched.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return scheme.match(QString::fromLatin1(argument)).hasMatch();
}

bool IsFileUrl(const QByteArray& argument)
{
    // A bare "file:" is left to be an ordinary name, while "FILE:/a.mp3" counts even without "//".
    return argument.size() > 5 && argument.first(5).toLower() == "file:";
}

QString Absolute(const QByteArray& argument, const QString& workingDirectory)
{
    const QString path = PathFromNative(argument);
    // Works on the text alone: "../b.mp3" in "/home/a" gives "/home/b.mp3". An empty working
    // directory would put a relative name at the root, so the caller refuses that first.
    return QDir::cleanPath(path.startsWith(QLatin1Char('/')) ? path : workingDirectory + QLatin1Char('/') + path);
}

} // namespace

CommandLine ParseCommandLine(const QByteArrayList& arguments, const QString& workingDirectory)
{
    CommandLine result;
    bool optionsEnded = false;
    for (const QByteArray& argument : arguments) {
        // Help and version do not end the loop: a later bad argument still refuses, and the last
        // of the two wins.
        if (!optionsEnded && argument.startsWith('-')) {
            if (argument == "--")
                optionsEnded = true;
            else if (argument == "--enqueue")
                result.Enqueue = true;
            else if (argument == "--help" || argument == "-h")
                result.Action = CommandLine::Request::ShowHelp;
            else if (argument == "--version")
                result.Action = CommandLine::Request::ShowVersion;
            else
                return Refusal(QStringLiteral("unknown option %1 (try --help)").arg(Shown(argument)));
        } else if (argument.isEmpty()) {
            // Otherwise it would resolve to the working directory itself.
            return Refusal(QStringLiteral("an empty argument names no file"));
        } else if (IsFileUrl(argument)) {
            const FileUrlPath read = PathOfFileUrl(argument);
            if (!read.Path)
                return Refusal(QStringLiteral("%1 cannot be opened: %2").arg(Shown(argument), read.Problem));
            result.Paths.append(QDir::cleanPath(*read.Path));
        } else if (LooksLikeUrl(argument)) {
            return Refusal(QStringLiteral("%1: only local files can be opened, not URLs").arg(Shown(argument)));
        } else if (!argument.startsWith('/') && workingDirectory.isEmpty()) {
            return Refusal(QStringLiteral("%1: the current folder cannot be read; give the full path").arg(Shown(argument)));
        } else {
            result.Paths.append(Absolute(argument, workingDirectory));
        }
    }
    return result;
}

QString CommandLineUsage()
{
    return QStringLiteral(
        "Usage: brovex-player [--enqueue] [FILE | FOLDER | PLAYLIST | file:// URL] ...\n"
        "\n"
        "Plays audio and video files. Files given open in place of the playlist and the first one\n"
        "plays; a folder adds its media files, a .m3u playlist its entries. When the player is\n"
        "already running, the files go to its window and this launch ends.\n"
        "\n"
        "  --enqueue   add the files to the end of the playlist, without starting playback\n"
        "  --help      show this text\n"
        "  --version   show the version\n"
        "  --          every argument after this one is a file, even if it begins with -\n");
}
