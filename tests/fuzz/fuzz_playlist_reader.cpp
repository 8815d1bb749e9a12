// Fuzzes the playlist reader. The input is a playlist file inside a small folder of real entries
// (files with odd names, a folder, a pipe, a dangling link) at a fixed place, so that relative,
// absolute and wildcard lines of the inputs find something. The file is read as the window reads
// every playlist (LoadPlaylistFile into the staging list). For every input:
// - the streaming reader passes the same lines as a plain split of the whole text (empty lines
//   aside: they name nothing, and a text of a byte-order mark alone may count as one);
// - every entry the window accepts comes from one of those lines, in their order, spells the path
//   the line names byte for byte, and is there.
#include "WindowFixture.h"

#include "platform/FileSearch.h"
#include "platform/NativePath.h"
#include "platform/PlatformError.h"
#include "platform/TApplication.h"
#include "playlist/PlaylistLines.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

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

// The non-empty lines of a whole playlist text, as an editor shows them.
QList<QByteArray> PlainSplit(QByteArray text)
{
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

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new TApplication(*argc, *argv);
    MakeFolderOfEntries();
    fixture = new WindowFixture;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = kFolder + QStringLiteral("/list.m3u");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
            std::abort();
    }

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

    // One listing per folder, as the load itself does: an input of many wildcard lines over a
    // big folder (the one above, say) would otherwise list it again for every entry.
    FileSearchSession search;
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
        if (!search.FileExists(entry))
            Fail("an accepted entry is not there", text);
    }
    if (!fixture->dialogs.Errors.isEmpty())
        Fail("reading a playlist showed an error box", text);
    return 0;
}
