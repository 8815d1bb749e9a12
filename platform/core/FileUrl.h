#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What a file:// URL names: the path, or why it names none.
struct FileUrlPath {
    std::optional<QString> Path;
    QString Problem; // when there is no path, in a few words ("it names a file on another computer")
};

// The one reader of file:// URLs, for drops, the command line and MPRIS alike. A URL names a file
// of this computer when its host is empty or "localhost"; any other host is another computer's.
// The path's bytes are taken from the percent-encoded form, so a name that is not UTF-8 keeps them
// (see NativePath.h); bytes a desktop left unencoded (spaces, Cyrillic) are taken as they are. A
// path holding a NUL byte, a carriage return or a line feed is refused: no file name on disk can
// hold the first, and the playlist file keeps one path a line.
FileUrlPath PathOfFileUrl(const QByteArray& url);
