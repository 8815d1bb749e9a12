// Fuzzes the profile (INI) file. The input is the file on disk followed by a few writes (section,
// key, value) taken from its last bytes, made one by one or together. After the writes, for every
// input:
// - a fresh reader reads back exactly the value written last to each key;
// - every line of the old file is still there, in its order and with its own line end, except the
//   lines of the keys written, which keep their place; the only other new lines are the keys and
//   section headers written. (A last line without a line end may gain one.)
#include "platform/core/PlatformError.h"
#include "platform/files/IniFile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Names in several spellings, so that the case-insensitive matching of names is exercised too.
const QString kSections[] = {"Form", "MP", "form", "mP", "Раздел", "РАЗДЕЛ"};
const QString kKeys[] = {"left", "top", "LEFT", "povtor", "Ключ", "ключ"};

struct Line {
    QByteArray text;
    QByteArray end;
    bool operator==(const Line&) const = default;
};

QList<Line> SplitLines(const QByteArray& text)
{
    QList<Line> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        qsizetype width = 0;
        if (end < text.size())
            width = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1;
        lines.append({text.sliced(start, end - start), text.sliced(end, width)});
        start = end + width;
    }
    return lines;
}

// The key a "key=value" line sets, blanks removed, or an empty name for any other line.
QByteArray KeyOfLine(const QByteArray& text)
{
    const QByteArray trimmed = text.trimmed();
    if (trimmed.startsWith('[') || trimmed.startsWith(';') || trimmed.startsWith('#'))
        return {};
    const qsizetype equals = trimmed.indexOf('=');
    return equals > 0 ? trimmed.left(equals).trimmed() : QByteArray();
}

QString Folded(const QString& name)
{
    return name.toCaseFolded();
}

[[noreturn]] void Fail(const char* what, const QByteArray& before, const QByteArray& after)
{
    std::fprintf(stderr, "%s\n--- before ---\n%s\n--- after ---\n%s\n", what,
                 before.toPercentEncoding(" =[];#").constData(), after.toPercentEncoding(" =[];#").constData());
    std::abort();
}

QByteArray ReadBack(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    return file.readAll();
}

// A RAM disk keeps the flush of every write cheap.
QString TemporaryRoot()
{
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder(TemporaryRoot() + QStringLiteral("/brovex-fuzz-profile-XXXXXX"));
    const QString path = folder.filePath(QStringLiteral("mpsett.ini"));

    FuzzedDataProvider input(data, size);
    struct Write {
        QString section;
        QString key;
        int value;
    };
    QList<Write> writes;
    const bool oneByOne = input.ConsumeBool();
    const int writeCount = input.ConsumeIntegralInRange(1, 4);
    for (int i = 0; i < writeCount; ++i) {
        const QString& section = kSections[input.ConsumeIntegralInRange<size_t>(0, std::size(kSections) - 1)];
        const QString& key = kKeys[input.ConsumeIntegralInRange<size_t>(0, std::size(kKeys) - 1)];
        writes.append({section, key, input.ConsumeIntegral<int>()});
    }
    const std::vector<uint8_t> bytes = input.ConsumeRemainingBytes<uint8_t>();
    const QByteArray before(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(before) != before.size())
            std::abort();
    }

    TIniFile ini(path);
    QHash<QString, int> expected; // by folded "section\nkey"
    QList<TIniFile::Setting> batch;
    for (const Write& write : writes) {
        (void)ini.ReadInteger(write.section, write.key, 0);
        expected[Folded(write.section) + u'\n' + Folded(write.key)] = write.value;
        batch.append({write.section, write.key, write.value});
    }
    try {
        if (oneByOne) {
            for (const Write& write : writes)
                ini.WriteInteger(write.section, write.key, write.value);
        } else {
            ini.WriteValues(batch);
        }
    } catch (const PlatformError& error) {
        Fail(qPrintable(error.Message()), before, before);
    }
    const QByteArray after = ReadBack(path);

    const TIniFile reread(path);
    for (const Write& write : writes) {
        const int wanted = expected[Folded(write.section) + u'\n' + Folded(write.key)];
        // Two different defaults: a key that is not found reads as one of them, not as the value.
        if (reread.ReadInteger(write.section, write.key, 1) != wanted
            || reread.ReadInteger(write.section, write.key, 2) != wanted)
            Fail("a written value does not read back", before, after);
    }

    // Walk the new file's lines against the old one's.
    const auto isWrittenKey = [&](const QByteArray& name) {
        for (const Write& write : writes) {
            if (QString::fromUtf8(name).compare(write.key, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    const auto isWrittenHeader = [&](const QByteArray& text) {
        for (const Write& write : writes) {
            if (text == '[' + write.section.toUtf8() + ']')
                return true;
        }
        return false;
    };
    const QList<Line> oldLines = SplitLines(before);
    const QList<Line> newLines = SplitLines(after);
    qsizetype o = 0;
    for (const Line& line : newLines) {
        const bool oldLeft = o < oldLines.size();
        // The old last line may have gained a line end.
        const bool sameEnd = oldLeft
            && (line.end == oldLines[o].end || (o == oldLines.size() - 1 && oldLines[o].end.isEmpty()));
        if (sameEnd && line.text == oldLines[o].text) {
            ++o;
        } else if (sameEnd && !KeyOfLine(oldLines[o].text).isEmpty()
                   && KeyOfLine(line.text) == KeyOfLine(oldLines[o].text) && isWrittenKey(KeyOfLine(line.text))) {
            ++o; // a written key replaced in place
        } else if (!isWrittenKey(KeyOfLine(line.text)) && !isWrittenHeader(line.text)) {
            Fail("a line that was not written appeared, or an old line changed", before, after);
        }
    }
    if (o != oldLines.size())
        Fail("an old line is missing", before, after);
    return 0;
}
