#pragma once

#include "platform/files/SafeFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// A profile (INI) file as the Windows profile functions read and write it, which is the form the
// settings file has always had:
//
// - "[Section]" headers and "key=value" lines; section and key names compared without regard to
//   case; blanks around section names, keys and values ignored; lines starting with ";" or "#" are
//   comments. Only the first section of a name and the first key of a name in it count.
// - An integer is decimal with an optional sign, or hexadecimal after "0x" or "$" (up to 32 bits,
//   so "$FFFFFFFF" is -1). Anything else, including an empty value, trailing characters or a
//   decimal number outside 32 bits, reads as the default. A boolean is an integer, true when not 0.
// - Each write replaces the whole file at once (never half-written). An existing key's line is
//   rewritten in place; a missing key goes after the last key of its section, a missing section at
//   the end of the file. Every other byte stays as it was, line ends included; a new file gets
//   Windows line ends ("\r\n") so it reads the same in a Windows editor.
// - A missing file, a folder in its place, an unreadable file or garbage reads as empty. Only the
//   first 1 MiB of a file is read. A write is refused ("Не удаётся записать в <path>: <reason>") when
//   the file on disk could not be read whole, so that writing a setting never destroys a file this
//   object did not fully see.
class TIniFile {
public:
    explicit TIniFile(const QString& path);
    // The file of that name in a folder held open (FileInFolder): read and written there.
    explicit TIniFile(const FileInFolder& file);

    // Why the file on disk could not be read whole (a folder, a device or a pipe in its place, a
    // link that loops, no permission, more than 1 MiB); empty when it was read or is missing.
    QString NotFullyRead() const { return m_notFullyRead; }

    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
    // A text value, such as a folder, taken as a path's bytes (PathFromNative). A value longer than
    // a path may be (kLongestText) reads as the default.
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;

    // Both throw PlatformError("Не удаётся записать в <path>: <reason>") and then change nothing.
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);

    // Several values written in one replacement of the file, so that a crash leaves either all of
    // them or none. Throws as WriteInteger does. A value is an integer (a boolean is 0 or 1) or a
    // text, written as a path's bytes (PathToNative). A text of more than one line, or longer than
    // a path may be (kLongestText), cannot be a value: it is not written, and its key keeps what it
    // held. So no value written can make the file too big to be read.
    struct Setting {
        Setting(const QString& section, const QString& key, int value);
        Setting(const QString& section, const QString& key, const QString& text);
        QString section;
        QString key;
        QByteArray value;
    };
    void WriteValues(const QList<Setting>& settings);

    // The longest text value read or written, in bytes: the longest path the system takes (PATH_MAX,
    // 4096 bytes, counts the terminating NUL byte).
    static constexpr qsizetype kLongestText = 4095;

private:
    struct Line {
        QByteArray text;
        QByteArray end; // "\r\n", "\n", "\r", or empty for a last line without one
    };
    struct Location {
        qsizetype header = -1;      // the section's header line
        qsizetype key = -1;         // the key's line
        qsizetype lastKey = -1;     // the section's last key line, or its header when it has none
    };

    TIniFile(const QString& path, const std::optional<FileInFolder>& inFolder);
    static Location Find(const QList<Line>& lines, const QString& section, const QString& key);
    std::optional<QByteArray> Value(const QString& section, const QString& key) const;
    void SetValue(QList<Line>& lines, const QString& section, const QString& key, const QByteArray& value) const;

    QString m_path;
    std::optional<FileInFolder> m_inFolder; // where it is read and written, when not by path
    QList<Line> m_lines;
    QByteArray m_lineEnd;       // for new lines: the file's own line end
    QString m_notFullyRead;     // why the file on disk could not be read whole; empty when it was
};
