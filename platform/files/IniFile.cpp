/*
 * Holds the file as a list of lines, each with its own line end, so that joining them gives back
 * every byte that was not edited. The constructor reads and splits the file once; later reads
 * search those lines with Find and parse the one it lands on, without going back to the disk. A
 * write edits a copy of the lines, replaces the file with their joined bytes and adopts the copy
 * only once that has succeeded. A reason kept in m_notFullyRead blocks every later write by the
 * object.
 */
#include "platform/files/IniFile.h"

#include "platform/core/NativePath.h"
#include "platform/core/PlatformError.h"
#include "platform/files/SafeFile.h"

#include <cerrno>
#include <limits>

namespace {

// Settings files are a few hundred bytes; reading more than this would only let a stray big file
// in the settings' place slow the start down.
constexpr qsizetype kReadLimit = 1024 * 1024;

const QByteArray kWindowsLineEnd = QByteArrayLiteral("\r\n");

// Other stands for blank lines, comments and lines that are neither header nor key: Find passes
// over them, and a write puts them back as they were.
struct ParsedLine {
    enum Kind { Section, Key, Other };
    Kind kind = Other;
    QByteArray name;  // the section's or the key's name, blanks removed
    QByteArray value; // a key's value, blanks removed
};

ParsedLine Parse(const QByteArray& line)
{
    const QByteArray text = line.trimmed();
    if (text.startsWith(';') || text.startsWith('#'))
        return {};
    if (text.startsWith('[')) {
        // The last bracket ends the name and what follows it is ignored: "[Main] ; note" is
        // section "Main", "[a]b]" is "a]b".
        const qsizetype close = text.lastIndexOf(']');
        if (close < 0)
            return {};
        return {ParsedLine::Section, text.sliced(1, close - 1).trimmed(), {}};
    }
    // The first "=" separates, so "a=b=c" has the value "b=c". A line that begins with "=" has no
    // name and is no key.
    const qsizetype equals = text.indexOf('=');
    if (equals <= 0)
        return {};
    return {ParsedLine::Key, text.left(equals).trimmed(), text.mid(equals + 1).trimmed()};
}

bool SameName(const QByteArray& name, const QString& wanted)
{
    return QString::fromUtf8(name).compare(wanted, Qt::CaseInsensitive) == 0;
}

int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Not below either base, so the caller's one comparison refuses both a stray character and a
    // hexadecimal letter in a decimal number.
    return 99;
}

std::optional<int> ParseInteger(const QByteArray& text)
{
    qsizetype i = 0;
    const bool negative = text.startsWith('-');
    if (negative || text.startsWith('+'))
        ++i;
    int base = 10;
    if (text.mid(i, 2).toLower() == "0x") {
        base = 16;
        i += 2;
    } else if (text.mid(i, 1) == "$") {
        base = 16;
        i += 1;
    }
    // A sign or prefix with no digits after it, such as "-" or "0x", is no number, nor is an empty
    // text.
    if (i == text.size())
        return std::nullopt;
    quint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i]);
        if (digit >= base)
            return std::nullopt;
        magnitude = magnitude * quint64(base) + quint64(digit);
        // Tested after each digit, so the next multiplication starts from at most 32 bits and
        // cannot overflow the 64 of magnitude, however long the text is.
        if (magnitude > std::numeric_limits<quint32>::max())
            return std::nullopt;
    }
    if (base == 16) {
        // Hexadecimal spells out the 32 bits themselves: "$FFFFFFFF" is -1.
        const quint32 bits = quint32(magnitude);
        // Negation wraps within 32 bits: "-$1" gives $FFFFFFFF, which is -1.
        return int(negative ? 0u - bits : bits);
    }
    // The sign is applied in 64 bits before the range test, so "-2147483648" is accepted while
    // "2147483648" is refused.
    const qint64 value = negative ? -qint64(magnitude) : qint64(magnitude);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

// Width of the line end at text[i]: "\r\n", "\n" and a lone "\r" each end a line.
qsizetype LineEndWidth(const QByteArray& text, qsizetype i)
{
    if (text[i] == '\n')
        return 1;
    if (text[i] != '\r')
        return 0;
    return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
}

QString UnableToWrite(const QString& path, const QString& reason)
{
    return QStringLiteral("Не удаётся записать в %1: %2").arg(path, reason);
}

} // namespace

TIniFile::TIniFile(const FileInFolder& file) : TIniFile(file.path, file)
{
}

TIniFile::TIniFile(const QString& path) : TIniFile(path, std::nullopt)
{
}

TIniFile::TIniFile(const QString& path, const std::optional<FileInFolder>& inFolder)
    : m_path(path), m_inFolder(inFolder)
{
    QByteArray text;
    try {
        const std::unique_ptr<QFile> file = m_inFolder ? OpenForReading(*m_inFolder) : OpenForReading(path);
        // One byte beyond the limit is asked for, to tell a file of exactly 1 MiB, which is whole,
        // from a longer one.
        text = file->read(kReadLimit + 1);
        if (file->error() != QFileDevice::NoError) {
            m_notFullyRead = file->errorString();
            text.clear();
        } else if (text.size() > kReadLimit) {
            m_notFullyRead = QStringLiteral("файл больше 1 МиБ");
            // The part that was read still serves the Read methods; only writing is refused.
            text.truncate(kReadLimit);
        }
    } catch (const FileError& error) {
        // A missing file leaves the reason empty, so a later write may create it. Any other
        // failure is recorded and blocks writing.
        if (error.ErrorNumber() != ENOENT)
            m_notFullyRead = error.Reason();
    }

    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && LineEndWidth(text, end) == 0)
            ++end;
        const qsizetype width = end < text.size() ? LineEndWidth(text, end) : 0;
        m_lines.append({text.sliced(start, end - start), text.sliced(end, width)});
        // The first line's end decides for the lines added later: "a\nb\r\n" gives "\n". It stays
        // empty only when the text is empty or is one line without an end.
        if (m_lineEnd.isEmpty())
            m_lineEnd = m_lines.last().end;
        start = end + width;
    }
    if (m_lineEnd.isEmpty())
        m_lineEnd = kWindowsLineEnd;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    const std::optional<QByteArray> text = Value(section, key);
    // A missing key and a value that is no integer both give the default.
    return text ? ParseInteger(*text).value_or(defaultValue) : defaultValue;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const std::optional<QByteArray> text = Value(section, key);
    // A key that is present with nothing after "=" counts as found, so the default is not used for
    // it.
    return text && text->size() <= kLongestText ? PathFromNative(*text) : defaultValue;
}

TIniFile::Setting::Setting(const QString& section, const QString& key, int value)
    : section(section), key(key), value(QByteArray::number(value))
{
}

TIniFile::Setting::Setting(const QString& section, const QString& key, const QString& text)
    : section(section), key(key), value(PathToNative(text))
{
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteValues({{section, key, value}});
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteValues({{section, key, value ? 1 : 0}});
}

void TIniFile::WriteValues(const QList<Setting>& settings)
{
    if (!m_notFullyRead.isEmpty())
        throw PlatformError(UnableToWrite(m_path, m_notFullyRead));

    // Edited as a copy, so that when the write throws, m_lines still holds the values from before
    // it.
    QList<Line> lines = m_lines;
    for (const Setting& setting : settings) {
        // A line break inside a value would split it into further lines at the next reading, where
        // its remainder could pass for a key or a header.
        if (setting.value.size() <= kLongestText && !setting.value.contains('\n') && !setting.value.contains('\r'))
            SetValue(lines, setting.section, setting.key, setting.value);
    }

    QByteArray text;
    for (const Line& line : lines)
        text += line.text + line.end;
    try {
        if (m_inFolder)
            WriteFileAtomically(*m_inFolder, text);
        else
            WriteFileAtomically(m_path, text);
    } catch (const FileError& error) {
        throw PlatformError(UnableToWrite(m_path, error.Reason()));
    }
    m_lines = std::move(lines);
}

// Keys before the first header belong to no section, and the search stops at the header after the
// wanted one. For the lines "[A]", "x=1", an empty one and "[B]", looking for y in A gives header
// 0, lastKey 1 and key -1, so SetValue inserts y at 2, ahead of the empty line.
TIniFile::Location TIniFile::Find(const QList<Line>& lines, const QString& section, const QString& key)
{
    Location at;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const ParsedLine line = Parse(lines[i].text);
        if (line.kind == ParsedLine::Section) {
            if (at.header >= 0)
                break;
            // lastKey starts at the header, so the first key of an empty section goes right below
            // it.
            if (SameName(line.name, section))
                at.header = at.lastKey = i;
        } else if (line.kind == ParsedLine::Key && at.header >= 0) {
            at.lastKey = i;
            if (at.key < 0 && SameName(line.name, key))
                at.key = i;
        }
    }
    return at;
}

std::optional<QByteArray> TIniFile::Value(const QString& section, const QString& key) const
{
    const Location at = Find(m_lines, section, key);
    if (at.key < 0)
        return std::nullopt;
    return Parse(m_lines[at.key].text).value;
}

void TIniFile::SetValue(QList<Line>& lines, const QString& section, const QString& key, const QByteArray& value) const
{
    const auto insert = [&](qsizetype at, const QByteArray& text) {
        // Without this the new line would run on from the old last one: "a=1" and "b=2" would
        // become "a=1b=2".
        if (at > 0 && lines[at - 1].end.isEmpty()) // the file's last line had no line end
            lines[at - 1].end = m_lineEnd;
        // A lone CR right before an empty line's LF would read as one CR LF, and the empty line
        // would be lost: the new line then ends in CR LF.
        const bool beforeLineFeed = at < lines.size() && lines[at].text.isEmpty() && lines[at].end == "\n";
        lines.insert(at, {text, m_lineEnd == "\r" && beforeLineFeed ? kWindowsLineEnd : m_lineEnd});
    };
    const QByteArray keyLine = key.toUtf8() + '=' + value;
    const Location at = Find(lines, section, key);
    if (at.key >= 0) {
        // The key keeps its spelling in the file; only blanks and the value change.
        lines[at.key].text = Parse(lines[at.key].text).name + '=' + value;
    } else if (at.header >= 0) {
        insert(at.lastKey + 1, keyLine);
    } else {
        // The header goes in first and gets a line end, so the key then lands on a line of its own
        // beneath it.
        insert(lines.size(), '[' + section.toUtf8() + ']');
        insert(lines.size(), keyLine);
    }
}
