#include "platform/core/NativePath.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// Length of the valid UTF-8 sequence starting at bytes[i], or 0 when it is not one.
int ValidSequenceLength(const QByteArray& bytes, qsizetype i)
{
    const auto byte = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = byte(i);
    int length = 0;
    char32_t minimum = 0;
    char32_t value = 0;
    if (lead < 0x80) {
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, value = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > bytes.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        const unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not valid UTF-8.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}

// Decodes UTF-8 as it is. QString::fromUtf8 drops a byte-order mark at the start, which in a name
// is a character like any other: the name would lose three bytes and name another file.
QString DecodeUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder(bytes);
}

} // namespace

QString PathFromNative(const QByteArray& bytes)
{
    // Nearly every name is valid UTF-8: decode it in one go, and go byte by byte only when the
    // decoder had to replace something.
    QString decoded = DecodeUtf8(bytes);
    if (!decoded.contains(QChar::ReplacementCharacter))
        return decoded;

    QString path;
    path.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        const int length = ValidSequenceLength(bytes, i);
        if (length == 0) {
            path.append(QChar(char16_t(kEscapeBase + static_cast<unsigned char>(bytes[i]))));
            ++i;
        } else {
            path.append(DecodeUtf8(QByteArrayView(bytes.constData() + i, length)));
            i += length;
        }
    }
    return path;
}

QByteArray PathToNative(const QString& path)
{
    const auto isEscapedByte = [](QChar c) { return c.unicode() >= kEscapeBase + 0x80 && c.unicode() <= kEscapeBase + 0xFF; };
    if (std::none_of(path.begin(), path.end(), isEscapedByte))
        return path.toUtf8();

    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype runStart = 0;
    const auto flushRun = [&](qsizetype end) {
        if (end > runStart)
            bytes.append(QStringView(path).mid(runStart, end - runStart).toUtf8());
    };
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i].unicode();
        const bool secondHalfOfPair = i > 0 && path[i - 1].isHighSurrogate();
        if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF && !secondHalfOfPair) {
            flushRun(i);
            bytes.append(static_cast<char>(unit - kEscapeBase));
            runStart = i + 1;
        }
    }
    flushRun(path.size());
    return bytes;
}
