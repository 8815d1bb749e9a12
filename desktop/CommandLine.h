#pragma once

#include <QByteArrayList>
#include <QString>
#include <QStringList>


// What a launch asks for: brovex-player [--enqueue] [FILE | FOLDER | PLAYLIST | file:// URL] …
struct CommandLine {
    enum class Request {
        OpenWindow,   // the window, with the given paths (none: the window as it always starts)
        ShowHelp,
        ShowVersion,
        Refuse,       // Problem says why, in one line; the program ends with status 2
    };

    Request Action = Request::OpenWindow;
    // The paths given, absolute, in their order; bytes that are not UTF-8 kept (see NativePath.h).
    QStringList Paths;
    // Append the paths as "Добавить файл" does instead of opening them in place of the playlist.
    bool Enqueue = false;
    QString Problem;
};

// Reads the arguments after the program's name, as the bytes the shell or the desktop passed.
// Relative paths are taken against workingDirectory; file:// URLs become the paths they name.
// Nothing is looked up on disk: a missing file is the window's to report, as for a typed name in
// the open dialog.
CommandLine ParseCommandLine(const QByteArrayList& arguments, const QString& workingDirectory);

// The text of --help.
QString CommandLineUsage();
