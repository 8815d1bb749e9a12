#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Reads a playlist file line by line, streaming it, so that a file of hundreds of megabytes needs
// no more memory than its longest useful line.
//
// Lines end with CR LF, a lone CR or a lone LF; the last line needs no line end. The text ends at
// the first NUL byte: what follows it is not read. A UTF-8 byte-order mark at the very start is
// not part of the first line. A text that begins with a UTF-16 byte-order mark (little or big
// endian), as Windows editors save "Unicode" text, is decoded from UTF-16 first and its lines
// passed as UTF-8 (its first NUL character ends it); what does not decode (an odd last byte, a
// lone surrogate) names nothing. A line longer than any path can be (4095 bytes) names nothing and
// is skipped unread. Every other line, empty ones included, is passed to onLine as its exact bytes.
//
// Throws PlatformError naming the file when it cannot be opened or read; lines already passed
// stay passed.
void ReadPlaylistLines(const QString& path, const std::function<void(const QByteArray& line)>& onLine);
