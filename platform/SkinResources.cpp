/*
 * Reads pictures compiled into the program and decodes them into images. The loaders share
 * ReadResource, which throws PlatformError when a resource cannot be opened; the bitmap and icon
 * loaders also throw it when the bytes do not decode.
 */
#include "platform/SkinResources.h"

#include "platform/JpegDecoder.h"
#include "platform/PlatformError.h"

#include <QFile>

namespace {

QByteArray ReadResource(const QString& resourcePath, const QString& name)
{
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(QStringLiteral("Resource %1 not found").arg(name));
    return file.readAll();
}

} // namespace

QImage LoadSkinBitmap(const QString& name)
{
    // The name enters the path unchanged, and resource paths are case-sensitive: "OPEN1" reads
    // :/resources/skin/OPEN1.bmp.
    const QByteArray bytes = ReadResource(QStringLiteral(":/resources/skin/%1.bmp").arg(name), name);
    QImage bitmap;
    if (!bitmap.loadFromData(bytes, "BMP"))
        throw PlatformError(QStringLiteral("Resource %1 is not a readable bitmap").arg(name));
    return bitmap;
}

QImage LoadDecorativePicture()
{
    return DecodeJpeg(ReadResource(QStringLiteral(":/resources/Image15.jpg"), "Image15.jpg"));
}

QImage LoadWindowIcon()
{
    QImage icon;
    if (!icon.loadFromData(ReadResource(QStringLiteral(":/resources/icon.ico"), "icon.ico"), "ICO"))
        throw PlatformError(QStringLiteral("Resource icon.ico is not a readable icon"));
    return icon;
}
