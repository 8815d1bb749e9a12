#include "platform/files/FileSearch.h"

#include "platform/core/NativePath.h"

#include <QHash>
#include <QStringView>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

struct SplitPattern {
    QString folder;
    QString name;
};

// A pattern without "/" names an entry of the current folder.
SplitPattern Split(const QString& pattern)
{
    const qsizetype slash = pattern.lastIndexOf(u'/');
    if (slash < 0)
        return {QStringLiteral("."), pattern};
    return {slash == 0 ? QStringLiteral("/") : pattern.left(slash), pattern.mid(slash + 1)};
}

bool HasWildcard(const QString& name)
{
    return name.contains(u'*') || name.contains(u'?');
}

bool ExistsLiterally(const QString& path)
{
    struct stat status;
    return lstat(PathToNative(path).constData(), &status) == 0;
}

// A regular file, or a link that leads to one.
bool IsRegularFileAt(int folder, const char* name)
{
    struct stat status;
    return fstatat(folder, name, &status, 0) == 0 && S_ISREG(status.st_mode);
}

// Calls visit(name, folder) with the bytes of every entry of the folder but "." and ".." until visit
// returns false. A folder that cannot be opened or read lists nothing (or what was read before the
// failure).
template <typename Visit>
void ForEachEntry(const QString& folder, Visit visit)
{
    DIR* directory = opendir(PathToNative(folder).constData());
    if (!directory)
        return;
    while (const dirent* entry = readdir(directory)) {
        const char* bytes = entry->d_name;
        const QByteArrayView name(bytes);
        if (name == ".." || name == ".")
            continue;
        if (!visit(name, dirfd(directory)))
            break;
    }
    closedir(directory);
}

bool IsAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Sets `folded` to a name as the search compares it: case-folded. Plain ASCII names, the common
// case, are folded byte by byte into the same buffer, several times faster than full Unicode
// folding and without an allocation per name, which keeps a scan of a folder of 100,000 files
// close to the cost of listing it.
void FoldName(QByteArrayView bytes, QString& folded)
{
    if (!IsAscii(bytes)) {
        folded = PathFromNative(bytes.toByteArray()).toCaseFolded();
        return;
    }
    folded.resize(bytes.size());
    QChar* out = folded.data();
    for (const char c : bytes)
        *out++ = QLatin1Char(c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c);
}

QString FoldedName(QByteArrayView bytes)
{
    QString folded;
    FoldName(bytes, folded);
    return folded;
}

// Width in UTF-16 units of the character at text[i]: a surrogate pair is one character, and so is
// a lone surrogate, which stands for one byte of a name that is not valid UTF-8.
qsizetype CharacterWidth(QStringView text, qsizetype i)
{
    const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    return pair ? 2 : 1;
}

// Wildcard match of a case-folded mask against a case-folded name. On a mismatch after a "*",
// that "*" takes one more character and matching resumes after it; only the last "*" needs to be
// retried, which keeps the match linear for the masks people write.
bool MatchesMask(QStringView mask, QStringView name)
{
    qsizetype m = 0;
    qsizetype n = 0;
    qsizetype afterStar = -1;
    qsizetype starTakesUpTo = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == u'*') {
            afterStar = ++m;
            starTakesUpTo = n;
        } else if (m < mask.size() && mask[m] == u'?') {
            ++m;
            n += CharacterWidth(name, n);
        } else if (m < mask.size() && mask[m] == name[n]) {
            ++m;
            ++n;
        } else if (afterStar >= 0) {
            starTakesUpTo += CharacterWidth(name, starTakesUpTo);
            m = afterStar;
            n = starTakesUpTo;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == u'*')
        ++m;
    return m == mask.size();
}

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

qsizetype EndOfDigits(QStringView text, qsizetype i)
{
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    return i;
}

// Natural order of two case-folded names: runs of digits compare by their value, everything else
// character by character. The order is the same in every locale, so a folder's files come in the
// same order on every machine (a collator of the user's locale would reorder them per language,
// and under the C locale ignores digit runs altogether).
int CompareNaturally(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            const qsizetype endA = EndOfDigits(a, i);
            const qsizetype endB = EndOfDigits(b, j);
            while (i + 1 < endA && a[i] == u'0')
                ++i;
            while (j + 1 < endB && b[j] == u'0')
                ++j;
            if (endA - i != endB - j)
                return endA - i < endB - j ? -1 : 1;
            if (const int order = a.sliced(i, endA - i).compare(b.sliced(j, endB - j)))
                return order;
            i = endA;
            j = endB;
        } else if (a[i] != b[j]) {
            return a[i] < b[j] ? -1 : 1;
        } else {
            ++i;
            ++j;
        }
    }
    return int(i < a.size()) - int(j < b.size());
}

struct Match {
    QString folded;
    QString name;
};

bool ComesBefore(const Match& a, const Match& b)
{
    if (const int order = CompareNaturally(a.folded, b.folded))
        return order < 0;
    // Names equal but for case or leading zeros: any fixed order will do.
    return a.name < b.name;
}

// Length of a mask's plain beginning, up to its first wildcard: only a name that begins the same
// can match the mask.
qsizetype PlainBeginningLength(QStringView mask)
{
    qsizetype length = 0;
    while (length < mask.size() && mask[length] != u'*' && mask[length] != u'?')
        ++length;
    return length;
}

// Case-folded masks of one folder, each with the indexes of the patterns that hold it.
using FolderMasks = QHash<QString, QList<qsizetype>>;

// Lists the folder once and sets the answer of every pattern whose mask a name matches. Each name
// is tried only against the masks that share its plain beginning, looked up by hashing the name's
// beginning at each length that those beginnings have; a mask that has matched is not tried
// again, and the listing stops once every mask has matched.
void MatchFolder(const QString& folder, const FolderMasks& masks, Entries entries, QList<bool>& answers)
{
    struct Mask {
        QStringView text;
        const QList<qsizetype>* patterns;
    };
    // By the length of the plain beginning (shortest first), then by the beginning itself.
    std::map<qsizetype, QHash<QStringView, std::vector<Mask>>> byBeginning;
    for (auto mask = masks.cbegin(); mask != masks.cend(); ++mask) {
        const QStringView text = mask.key();
        const qsizetype length = PlainBeginningLength(text);
        byBeginning[length][text.left(length)].push_back({text, &mask.value()});
    }
    qsizetype unanswered = masks.size();
    QString folded;
    ForEachEntry(folder, [&](QByteArrayView name, int folderDescriptor) {
        FoldName(name, folded);
        // Asked at most once per name, and only for a name that some mask matches.
        std::optional<bool> wanted;
        const auto isWanted = [&] {
            if (!wanted)
                wanted = entries == Entries::Any || IsRegularFileAt(folderDescriptor, name.data());
            return *wanted;
        };
        for (auto& [length, groups] : byBeginning) {
            if (length > folded.size())
                break;
            const auto group = groups.find(QStringView(folded).left(length));
            if (group == groups.end())
                continue;
            std::vector<Mask>& candidates = group.value();
            for (std::size_t i = 0; i < candidates.size();) {
                if (!MatchesMask(candidates[i].text, folded) || !isWanted()) {
                    ++i;
                    continue;
                }
                for (const qsizetype pattern : *candidates[i].patterns)
                    answers[pattern] = true;
                candidates[i] = candidates.back();
                candidates.pop_back();
                --unanswered;
            }
        }
        return unanswered > 0;
    });
}

} // namespace

bool FileExists(const QString& pattern)
{
    const SplitPattern split = Split(pattern);
    if (split.name.isEmpty())
        return false;
    if (!HasWildcard(split.name))
        return ExistsLiterally(pattern);
    const QString mask = split.name.toCaseFolded();
    bool found = false;
    ForEachEntry(split.folder, [&](QByteArrayView name, int) {
        found = MatchesMask(mask, FoldedName(name));
        return !found;
    });
    return found;
}

QStringList FindFiles(const QString& pattern)
{
    const SplitPattern split = Split(pattern);
    if (split.name.isEmpty())
        return {};
    if (!HasWildcard(split.name))
        return ExistsLiterally(pattern) ? QStringList{split.name} : QStringList{};
    const QString mask = split.name.toCaseFolded();
    std::vector<Match> matches;
    ForEachEntry(split.folder, [&](QByteArrayView name, int) {
        QString folded = FoldedName(name);
        if (MatchesMask(mask, folded))
            matches.push_back({std::move(folded), PathFromNative(name.toByteArray())});
        return true;
    });
    std::sort(matches.begin(), matches.end(), ComesBefore);
    QStringList names;
    names.reserve(qsizetype(matches.size()));
    for (const Match& match : matches)
        names.append(match.name);
    return names;
}

QList<bool> FilesExist(const QStringList& patterns, Entries entries)
{
    QList<bool> answers(patterns.size(), false);
    QHash<QString, FolderMasks> masksByFolder;
    for (qsizetype i = 0; i < patterns.size(); ++i) {
        const SplitPattern split = Split(patterns[i]);
        if (split.name.isEmpty())
            continue;
        if (HasWildcard(split.name))
            masksByFolder[split.folder][split.name.toCaseFolded()].append(i);
        else if (entries == Entries::Any)
            answers[i] = ExistsLiterally(patterns[i]);
        else
            answers[i] = IsRegularFileAt(AT_FDCWD, PathToNative(patterns[i]).constData());
    }
    for (auto folder = masksByFolder.cbegin(); folder != masksByFolder.cend(); ++folder)
        MatchFolder(folder.key(), folder.value(), entries, answers);
    return answers;
}
