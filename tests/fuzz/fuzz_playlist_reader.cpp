// Fuzzes the playlist reader. The input is a playlist read as if it lay in a small folder of real
// entries (files with odd names, a folder, a pipe, a dangling link) at a fixed place, made once, so
// that relative, absolute and wildcard lines of the inputs find something. The playlist itself is
// an in-memory file, rewritten for every input: a file on disk, truncated and written again and
// again, makes the file system flush it each time, and the fuzzer then waits on the disk. The file is read as the window reads
// every playlist (LoadPlaylistFile into the staging list). For every input:
// - the streaming reader passes the same lines as a plain split of the whole text, decoded first
//   when it is UTF-16 (empty lines aside: they name nothing, and a text of a byte-order mark alone
//   may count as one);
// - every entry the window accepts comes from one of those lines, in their order, spells the path
//   the line names byte for byte, and is there.
#include "WindowFixture.h"

#include "platform/controls/TApplication.h"
#include "platform/core/NativePath.h"
#include "platform/core/PlatformError.h"
#include "platform/files/FileSearch.h"
#include "playlist/PlaylistLines.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <cstdio>
#include <cstdlib>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Seeds in tests/fuzz/playlist_reader name entries under this folder.
const QString kFolder = QStringLiteral("/tmp/brovex-fuzz-playlist");
constexpr qsizetype kLongestPath = 4095;

void MakeFile(const QByteArray& path)
{
    QFile file(PathFromNative(path));
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
}

void MakeFolderOfEntries()
{
    QDir(kFolder).removeRecursively();
    const QByteArray folder = kFolder.toUtf8();
    if (!QDir().mkpath(kFolder + QStringLiteral("/sub")) || !QDir().mkpath(kFolder + QStringLiteral("/folder.mp3")))
        std::abort();
    for (const char* name : {"a.mp3", "Track2.mp3", "track10.mp3", "name with spaces.wav", ".hidden.ogg",
                             "кириллица.mp3", "not\xff" "utf8.mp3", "sub/b.mp3", "sub/c d.wav"})
        MakeFile(folder + '/' + name);
    if (mkfifo(folder + "/pipe.mp3", 0600) != 0 || symlink("nowhere", folder + "/dangling.mp3") != 0)
        std::abort();
}

// A text that begins with a UTF-16 byte-order mark, decoded whole: its characters in UTF-8, a
// surrogate that is not half of a pair as the replacement character. Any other text as it is.
QByteArray DecodedWhole(const QByteArray& text)
{
    QStringConverter::Encoding encoding;
    if (text.startsWith("\xFF\xFE"))
        encoding = QStringConverter::Utf16LE;
    else if (text.startsWith("\xFE\xFF"))
        encoding = QStringConverter::Utf16BE;
    else
        return text;
    QString decoded = QStringDecoder(encoding).decode(text);
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        if (decoded[i].isHighSurrogate() && i + 1 < decoded.size() && decoded[i + 1].isLowSurrogate())
            ++i;
        else if (decoded[i].isSurrogate())
            decoded[i] = QChar::ReplacementCharacter;
    }
    return decoded.toUtf8();
}

// The non-empty lines of a whole playlist text, as an editor shows them.
QList<QByteArray> PlainSplit(QByteArray text)
{
    text = DecodedWhole(text);
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0)
        text.truncate(nul);
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        if (end > start && end - start <= kLongestPath)
            lines.append(text.sliced(start, end - start));
        start = end + (text.mid(end, 2) == "\r\n" ? 2 : 1);
    }
    return lines;
}

// The path a playlist line names, as bytes: absolute lines as they are, the others below the
// playlist's folder, with "\" read as "/".
QByteArray PathOfLine(QByteArray line)
{
    if (line.startsWith('/'))
        return line;
    return kFolder.toUtf8() + '/' + line.replace('\\', '/');
}

[[noreturn]] void Fail(const char* what, const QByteArray& text)
{
    std::fprintf(stderr, "%s\n--- playlist ---\n%s\n", what, text.toPercentEncoding("/ \r\n").constData());
    std::abort();
}

WindowFixture* fixture = nullptr;
int playlistFile = -1;

// The in-memory playlist file, now holding exactly the text. Returns its path.
QString WritePlaylist(const QByteArray& text)
{
    if (ftruncate(playlistFile, 0) != 0)
        std::abort();
    for (qsizetype done = 0; done < text.size();) {
        const ssize_t written = pwrite(playlistFile, text.constData() + done, size_t(text.size() - done), done);
        if (written <= 0)
            std::abort();
        done += written;
    }
    return QStringLiteral("/proc/self/fd/%1").arg(playlistFile);
}

} // namespace

// AddressSanitizer keeps 256 MB of freed memory out of use to catch late uses, so every input's
// buffers (the reader's 64 KiB chunk, each listing's) land on fresh pages that the system must
// fault in and AddressSanitizer fill: that, not the reader, cost most of each run. A smaller
// quarantine still catches a use right after a free, which is all one input can do.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=16:max_malloc_fill_size=0";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new TApplication(*argc, *argv);
    MakeFolderOfEntries();
    playlistFile = memfd_create("list.m3u", MFD_CLOEXEC);
    if (playlistFile < 0)
        std::abort();
    fixture = new WindowFixture;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = WritePlaylist(text);

    QList<QByteArray> streamed;
    ReadPlaylistLines(path, [&](const QByteArray& line) {
        if (!line.isEmpty())
            streamed.append(line);
    });
    const QList<QByteArray> lines = PlainSplit(text);
    if (streamed != lines)
        Fail("the streaming reader and a plain split disagree", text);

    TForm1& window = *fixture->window;
    window.LoadPlaylistFile(path, kFolder + QStringLiteral("/"));
    const QStringList accepted = window.ListBox3->Items();
    window.ListBox3->Clear();

    qsizetype next = 0;
    for (const QString& entry : accepted) {
        const QByteArray bytes = PathToNative(entry);
        while (next < lines.size() && PathOfLine(lines[next]) != bytes)
            ++next;
        if (next == lines.size())
            Fail("an accepted entry is not a line of the playlist, or out of order", text);
        if (lines[next].startsWith('#'))
            Fail("a comment was accepted", text);
        ++next;
    }
    // Asked all at once, as the load itself asks: an input of many wildcard lines over a big
    // folder (the one above, say) would otherwise list it again for every entry.
    if (FilesExist(accepted).contains(false))
        Fail("an accepted entry is not there", text);
    if (!fixture->dialogs.Errors.isEmpty())
        Fail("reading a playlist showed an error box", text);
    return 0;
}
