#include "playlist/PlaylistLines.h"

#include "platform/PlatformError.h"
#include "platform/SafeFile.h"

#include <algorithm>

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

} // namespace

void ReadPlaylistLines(const QString& path, const std::function<void(const QByteArray& line)>& onLine)
{
    const std::unique_ptr<QFile> file = OpenForReading(path);
    LineCollector line(onLine);
    QByteArray chunk(kChunkSize, Qt::Uninitialized);
    // A CR ended the last line; an LF right after it belongs to the same line end.
    bool afterCarriageReturn = false;
    for (;;) {
        const qint64 count = file->read(chunk.data(), chunk.size());
        if (count < 0)
            throw PlatformError(QStringLiteral("Cannot read file %1: %2").arg(path, file->errorString()));
        if (count == 0)
            break;
        const char* at = chunk.constData();
        const char* const end = at + count;
        while (at < end) {
            if (afterCarriageReturn && *at == '\n') {
                afterCarriageReturn = false;
                ++at;
                continue;
            }
            afterCarriageReturn = false;
            const char* const stop = std::find_if(at, end, EndsLineOrText);
            line.Append(at, stop);
            if (stop == end)
                break;
            if (*stop == '\0') {
                line.EndText();
                return;
            }
            line.EndLine();
            afterCarriageReturn = *stop == '\r';
            at = stop + 1;
        }
    }
    line.EndText();
}
