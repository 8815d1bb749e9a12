/*
 * Turns the bytes of a URL into a path step by step, where a failed check ends the work with a
 * reason: stray bytes are encoded, the result is parsed strictly, and the path is decoded back to
 * bytes.
 */
#include "platform/core/FileUrl.h"

#include "platform/core/NativePath.h"

#include <QUrl>

namespace {

FileUrlPath Refused(const QString& problem)
{
    return {std::nullopt, problem};
}

} // namespace

FileUrlPath PathOfFileUrl(const QByteArray& text)
{
    // Bytes a desktop left unencoded are encoded first; escapes stay as they are.
    QByteArray encoded;
    for (const char byte : text) {
        const auto value = static_cast<unsigned char>(byte);
        // A space becomes %20 and a raw 0x0A becomes %0a, padded to two digits; a percent sign
        // passes unchanged, so escapes are not encoded twice.
        if (value <= 0x20 || value >= 0x7F)
            encoded.append('%').append(QByteArray::number(value, 16).rightJustified(2, '0'));
        else
            encoded.append(byte);
    }
    const QUrl url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile())
        return Refused(QStringLiteral("it is not a file:// URL"));
    if (!url.host().isEmpty() && url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return Refused(QStringLiteral("it names a file on another computer (%1)").arg(url.host()));
    const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!path.startsWith('/'))
        return Refused(QStringLiteral("it names no absolute path"));
    // Checked after decoding, so an escaped %0A is caught like a raw one.
    if (path.contains('\0') || path.contains('\r') || path.contains('\n'))
        return Refused(QStringLiteral("its path holds a NUL byte, a carriage return or a line feed"));
    return {PathFromNative(path), {}};
}
