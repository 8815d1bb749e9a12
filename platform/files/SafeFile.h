#pragma once

#include "platform/core/PlatformError.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

// What the functions below raise: the message names the file and gives the system's reason;
// the error number and the reason alone are kept for callers that word their own message.
class FileError : public PlatformError {
public:
    // The message is "<failure>: <reason>"; the reason is the system's words for the error number
    // unless one is given.
    FileError(const QString& failure, int errorNumber, const QString& reason = {});

    int ErrorNumber() const { return m_errorNumber; }
    // Why, in plain words, such as "No such file or directory".
    QString Reason() const { return m_reason; }

private:
    FileError(int errorNumber, const QString& reason, const QString& failure);

    int m_errorNumber;
    QString m_reason;
};

// A file named inside a folder that is held open: it is read and written in that very folder,
// wherever the folder's path leads in the meantime (a folder renamed, or replaced by a link, never
// redirects it). The descriptor stays its owner's; the path names the file in messages.
struct FileInFolder {
    int folder;
    QByteArray name;
    QString path;
};

// Reads a whole file. Throws FileError("Cannot open file <path>: <reason>"), also for a folder.
QByteArray ReadWholeFile(const QString& path);

// Opens a file for reading, for streaming through big files. Throws FileError("Не удаётся открыть файл
// <path>: <reason>"), also for a folder.
std::unique_ptr<QFile> OpenForReading(const QString& path);
std::unique_ptr<QFile> OpenForReading(const FileInFolder& file);

// Writes the file whole or not at all: the contents go to a temporary file in the same folder,
// are flushed to the disk, and the temporary file then replaces the old one in a single rename,
// so a crash or a full disk never leaves a half-written file behind. On any failure the temporary
// file is removed, the old file stays exactly as it was, and FileError("Не удаётся создать файл
// <path>: <reason>") is thrown. A file that exists keeps its permission bits; a link is written
// through, so the file it points to gets the new contents and the link stays a link, when the user
// owns the link and that file; any other link is replaced by the new file.
void WriteFileAtomically(const QString& path, const QByteArray& contents);
void WriteFileAtomically(const FileInFolder& file, const QByteArray& contents);

// Removes the temporary files that writes of this file left behind when the program was killed
// half-way (hidden files named after it, as WriteFileAtomically names them). Only regular files of
// the user with exactly that naming go; anything else, and any failure, is left alone.
void RemoveLeftoverTemporaryFiles(const QString& path);
void RemoveLeftoverTemporaryFiles(const FileInFolder& file);
