#include "platform/files/FileSearch.h"

#include "platform/core/NativePath.h"

#include <QHash>
#include <QStringView>

#include <algorithm>
#include <array>
#include <bitset>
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

bool IsWildcard(QChar c)
{
    return c == u'*' || c == u'?';
}

// Where a mask's fixed text (a run without wildcards) must appear in a name that matches it.
enum class Anchor { Beginning, Ending, Anywhere };

struct FixedPart {
    Anchor anchor;
    qsizetype from;
    qsizetype length; // 0: the mask has no fixed text at all ("*", "???")
};

// The runs of a mask without wildcards: each is text that a name must hold to match the mask.
std::vector<FixedPart> FixedPartsOf(QStringView mask)
{
    std::vector<FixedPart> parts;
    for (qsizetype from = 0; from < mask.size();) {
        qsizetype to = from;
        while (to < mask.size() && !IsWildcard(mask[to]))
            ++to;
        if (to > from) {
            const Anchor anchor = from == 0 ? Anchor::Beginning : to == mask.size() ? Anchor::Ending : Anchor::Anywhere;
            parts.push_back({anchor, from, to - from});
        }
        from = to + 1;
    }
    return parts;
}

// The characters that begin a fixed part filed to be found anywhere in a name, one bit per pair
// of UTF-16 units (folded into 16 bits): most positions of a name begin no such part, and one
// test of a bit passes them over without hashing the text that follows.
class PartBeginnings {
public:
    void Add(QStringView part) { m_bits[Key(part, 0)] = true; }
    bool MayBeginAt(QStringView name, qsizetype at) const { return m_bits[Key(name, at)]; }

private:
    static std::size_t Key(QStringView text, qsizetype at)
    {
        const char16_t second = at + 1 < text.size() ? text[at + 1].unicode() : u'\0';
        return (std::size_t(text[at].unicode()) * 31 + second) & 0xFFFF;
    }
    std::bitset<0x10000> m_bits;
};

// Case-folded masks of one folder, each with the indexes of the patterns that hold it.
using FolderMasks = QHash<QString, QList<qsizetype>>;

// Lists the folder once and sets the answer of every pattern whose mask a name matches. Each mask
// is filed under one of its fixed parts, and each name is tried only against the masks whose
// fixed part it holds, looked up by hashing the name's beginning, ending or inner text at each
// length that those parts have. Only masks without fixed text ("*", "?*?") are tried against every
// name. A mask that has matched is not tried again, and the listing stops once every mask has
// matched. So a playlist of thousands of wildcard lines over one big folder costs about one
// listing of that folder, whether its masks begin with "*" or not.
void MatchFolder(const QString& folder, const FolderMasks& masks, Entries entries, QList<bool>& answers)
{
    struct Mask {
        QStringView text;
        const QList<qsizetype>* patterns;
    };
    using Groups = QHash<QStringView, std::vector<Mask>>;
    // For each anchor: by the length of the fixed part (shortest first), then by the part itself.
    std::map<qsizetype, Groups> byBeginning;
    std::map<qsizetype, Groups> byEnding;
    std::map<qsizetype, Groups> anywhere;
    // A part of one character is found by its first unit alone: its "second" is any.
    PartBeginnings anywhereBeginnings;
    PartBeginnings endingBeginnings;
    bool anywhereSingles = false;
    std::vector<Mask> withoutFixedText;
    // Each mask is filed under the one of its fixed parts that the fewest masks share (the longer
    // on a tie): masks that all end in ".mp3" but differ in the middle are told apart by the middle.
    std::array<QHash<QStringView, qsizetype>, 3> sharing;
    for (auto mask = masks.cbegin(); mask != masks.cend(); ++mask) {
        for (const FixedPart& part : FixedPartsOf(mask.key()))
            ++sharing[std::size_t(part.anchor)][QStringView(mask.key()).sliced(part.from, part.length)];
    }
    for (auto mask = masks.cbegin(); mask != masks.cend(); ++mask) {
        const QStringView text = mask.key();
        FixedPart part {Anchor::Anywhere, 0, 0};
        qsizetype fewest = 0;
        for (const FixedPart& candidate : FixedPartsOf(text)) {
            const qsizetype shared = sharing[std::size_t(candidate.anchor)][text.sliced(candidate.from, candidate.length)];
            if (part.length == 0 || shared < fewest || (shared == fewest && candidate.length > part.length)) {
                part = candidate;
                fewest = shared;
            }
        }
        const Mask filed {text, &mask.value()};
        if (part.length == 0)
            withoutFixedText.push_back(filed);
        else if (part.anchor == Anchor::Beginning)
            byBeginning[part.length][text.sliced(part.from, part.length)].push_back(filed);
        else if (part.anchor == Anchor::Ending)
            byEnding[part.length][text.sliced(part.from, part.length)].push_back(filed);
        else
            anywhere[part.length][text.sliced(part.from, part.length)].push_back(filed);
        if (part.length > 1 && part.anchor == Anchor::Anywhere)
            anywhereBeginnings.Add(text.sliced(part.from, part.length));
        if (part.anchor == Anchor::Ending)
            endingBeginnings.Add(text.sliced(part.from, part.length));
        anywhereSingles = anywhereSingles || (part.length == 1 && part.anchor == Anchor::Anywhere);
    }
    qsizetype unanswered = masks.size();
    QString folded;
    ForEachEntry(folder, [&](QByteArrayView name, int folderDescriptor) {
        FoldName(name, folded);
        const QStringView view(folded);
        // Asked at most once per name, and only for a name that some mask matches.
        std::optional<bool> wanted;
        const auto isWanted = [&] {
            if (!wanted)
                wanted = entries == Entries::Any || IsRegularFileAt(folderDescriptor, name.data());
            return *wanted;
        };
        const auto tryMasks = [&](std::vector<Mask>& candidates) {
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
        };
        const auto tryGroup = [&](Groups& groups, QStringView part) {
            if (const auto group = groups.find(part); group != groups.end())
                tryMasks(group.value());
        };
        for (auto& [length, groups] : byBeginning) {
            if (length > view.size())
                break;
            tryGroup(groups, view.left(length));
        }
        for (auto& [length, groups] : byEnding) {
            if (length > view.size())
                break;
            if (endingBeginnings.MayBeginAt(view, view.size() - length))
                tryGroup(groups, view.right(length));
        }
        if (!anywhere.empty()) {
            for (qsizetype from = 0; from < view.size(); ++from) {
                const bool longer = anywhereBeginnings.MayBeginAt(view, from);
                if (!longer && !anywhereSingles)
                    continue;
                for (auto& [length, groups] : anywhere) {
                    if (from + length > view.size())
                        break;
                    if (length == 1 || longer)
                        tryGroup(groups, view.sliced(from, length));
                }
            }
        }
        tryMasks(withoutFixedText);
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
