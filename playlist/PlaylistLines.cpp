#include "playlist/PlaylistLines.h"

#include "platform/core/PlatformError.h"
#include "platform/files/SafeFile.h"

#include <QStringDecoder>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// No path on this system is longer (PATH_MAX, 4096 bytes, counts the terminating NUL byte).
constexpr qsizetype kLongestPath = 4095;
constexpr qsizetype kChunkSize = 64 * 1024;
// Editors on Windows begin a playlist saved as UTF-8 with this mark; names here are UTF-8 already,
// so it is no part of the first path.
constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");

bool EndsLineOrText(char c)
{
    return c == '\r' || c == '\n' || c == '\0';
}

// Collects the bytes of one line across chunks and hands it on when it ends.
class LineCollector {
public:
    explicit LineCollector(const std::function<void(const QByteArray&)>& onLine) : m_onLine(onLine) {}

    void Append(const char* begin, const char* end)
    {
        const qsizetype count = end - begin;
        if (m_tooLong || m_line.size() + count > kLongestPath) {
            // The rest of this line is not kept: it cannot name anything.
            m_tooLong = true;
            m_line.resize(0);
            return;
        }
        m_line.append(begin, count);
    }

    void EndLine()
    {
        if (!m_tooLong) {
            if (m_first && m_line.startsWith(kByteOrderMark))
                m_line.remove(0, kByteOrderMark.size());
            m_onLine(m_line);
        }
        m_first = false;
        m_tooLong = false;
        m_line.resize(0); // keeps the buffer for the next line
    }

    // A last line without a line end.
    void EndText()
    {
        if (!m_line.isEmpty())
            EndLine();
    }

private:
    const std::function<void(const QByteArray&)>& m_onLine;
    QByteArray m_line;
    bool m_first = true;
    bool m_tooLong = false;
};

// A surrogate that is not half of a pair stands for no character: it becomes the replacement
// character (left as it is, the conversion to UTF-8 would make it "?", a wildcard).
void ReplaceLoneSurrogates(QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
}

// Turns the bytes of a UTF-16 text, piece by piece, into the UTF-8 bytes that names are made of
// here. A character split between two pieces (an odd byte, a surrogate pair) is completed by the
// next piece; a lone surrogate becomes the replacement character, which names no file.
class Utf16ToUtf8 {
public:
    explicit Utf16ToUtf8(QStringConverter::Encoding encoding) : m_decoder(encoding) {}

    QByteArray Convert(QByteArrayView piece)
    {
        QString text = std::exchange(m_highSurrogate, QString()) + m_decoder.decode(piece);
        if (!text.isEmpty() && text.back().isHighSurrogate()) {
            m_highSurrogate = text.back();
            text.chop(1);
        }
        ReplaceLoneSurrogates(text);
        return text.toUtf8();
    }

    // What is still held at the end of the text: a high surrogate that no low one followed.
    QByteArray Finish()
    {
        QString rest = std::exchange(m_highSurrogate, QString());
        ReplaceLoneSurrogates(rest);
        return rest.toUtf8();
    }

private:
    QStringDecoder m_decoder; // skips the byte-order mark
    QString m_highSurrogate;
};

// The UTF-16 encoding that a text's byte-order mark announces, if it begins with one. Windows
// editors save "Unicode" text as UTF-16 LE with a mark.
std::optional<QStringConverter::Encoding> Utf16ByMark(QByteArrayView start)
{
    if (start.startsWith("\xFF\xFE"))
        return QStringConverter::Utf16LE;
    if (start.startsWith("\xFE\xFF"))
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

// Splits a text handed on in pieces into lines.
class LineSplitter {
public:
    explicit LineSplitter(const std::function<void(const QByteArray&)>& onLine) : m_line(onLine) {}

    // False once the text has ended at a NUL byte: what follows is not read.
    bool Split(QByteArrayView piece)
    {
        const char* at = piece.data();
        const char* const end = at + piece.size();
        while (at < end) {
            if (m_afterCarriageReturn && *at == '\n') {
                m_afterCarriageReturn = false;
                ++at;
                continue;
            }
            m_afterCarriageReturn = false;
            const char* const stop = std::find_if(at, end, EndsLineOrText);
            m_line.Append(at, stop);
            if (stop == end)
                break;
            if (*stop == '\0') {
                m_line.EndText();
                return false;
            }
            m_line.EndLine();
            m_afterCarriageReturn = *stop == '\r';
            at = stop + 1;
        }
        return true;
    }

    void EndText() { m_line.EndText(); }

private:
    LineCollector m_line;
    // A CR ended the last line; an LF right after it belongs to the same line end.
    bool m_afterCarriageReturn = false;
};

} // namespace

void ReadPlaylistLines(const QString& path, const std::function<void(const QByteArray& line)>& onLine)
{
    const std::unique_ptr<QFile> file = OpenForReading(path);
    LineSplitter lines(onLine);
    std::optional<Utf16ToUtf8> utf16;
    QByteArray chunk(kChunkSize, Qt::Uninitialized);
    for (bool first = true;; first = false) {
        const qint64 count = file->read(chunk.data(), chunk.size());
        if (count < 0)
            throw PlatformError(QStringLiteral("Не удаётся прочитать файл %1: %2").arg(path, file->errorString()));
        if (count == 0)
            break;
        const QByteArrayView piece(chunk.constData(), count);
        if (first) {
            if (const std::optional<QStringConverter::Encoding> encoding = Utf16ByMark(piece))
                utf16.emplace(*encoding);
        }
        if (!lines.Split(utf16 ? QByteArrayView(utf16->Convert(piece)) : piece))
            return;
    }
    if (utf16 && !lines.Split(utf16->Finish()))
        return;
    lines.EndText();
}
