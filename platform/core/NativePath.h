#pragma once

#include <QByteArray>
#include <QString>

// A path on Linux is a string of bytes, not necessarily valid UTF-8. The program keeps paths as
// QString; bytes that are not valid UTF-8 are carried as the code points U+DC80..U+DCFF (one per
// byte, as Python's "surrogateescape" does), so every path read from the file system goes back to
// it byte for byte. Every call that hands a path to the operating system or to the media engine
// goes through PathToNative.
QString PathFromNative(const QByteArray& bytes);
QByteArray PathToNative(const QString& path);
