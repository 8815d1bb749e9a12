/*
 * Loads pictures from the program's resources. For skin bitmaps and the decorative picture ArtFor
 * picks the file and its ratio, ReadResource fetches the bytes, a decoder makes the image, and the
 * ratio is set last, on the decoded image. The window icon has one file and skips the choice. A
 * resource that cannot be opened or decoded ends in a PlatformError.
 */
#include "platform/controls/SkinResources.h"

#include "platform/controls/JpegDecoder.h"
#include "platform/core/PlatformError.h"

#include <QFile>

namespace {

// The name serves only the error text; resourcePath is what gets opened.
QByteArray ReadResource(const QString& resourcePath, const QString& name)
{
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(QStringLiteral("Ресурс %1 не найден").arg(name));
    return file.readAll();
}

// The resource path of the art for this device pixel ratio: "<stem>@2x<extension>" above 1
// where that twin exists, else "<stem><extension>". Sets the ratio the art is drawn for.
QString ArtFor(const QString& stem, const QString& extension, qreal devicePixelRatio, qreal& artRatio)
{
    const QString twin = stem + QStringLiteral("@2x") + extension;
    // At a screen ratio of 1.5 an existing twin gives 2.0, the art's ratio and not the screen's.
    artRatio = devicePixelRatio > 1.0 && QFile::exists(twin) ? 2.0 : 1.0;
    return artRatio > 1.0 ? twin : stem + extension;
}

} // namespace

QImage LoadSkinBitmap(const QString& name, qreal devicePixelRatio)
{
    qreal artRatio = 1.0;
    const QString path = ArtFor(QStringLiteral(":/resources/skin/") + name, QStringLiteral(".bmp"),
                                devicePixelRatio, artRatio);
    QImage bitmap;
    if (!bitmap.loadFromData(ReadResource(path, name), "BMP"))
        throw PlatformError(QStringLiteral("Ресурс %1 не читается как картинка").arg(name));
    // With ratio 2 a twin 40 pixels wide takes 20 in the layout.
    bitmap.setDevicePixelRatio(artRatio);
    return bitmap;
}

QImage LoadDecorativePicture(qreal devicePixelRatio)
{
    qreal artRatio = 1.0;
    const QString path = ArtFor(QStringLiteral(":/resources/Image15"), QStringLiteral(".jpg"),
                                devicePixelRatio, artRatio);
    QImage picture = DecodeJpeg(ReadResource(path, path.mid(path.lastIndexOf('/') + 1)));
    picture.setDevicePixelRatio(artRatio);
    return picture;
}

QImage LoadWindowIcon()
{
    QImage icon;
    if (!icon.loadFromData(ReadResource(QStringLiteral(":/resources/icon.ico"), "icon.ico"), "ICO"))
        throw PlatformError(QStringLiteral("Ресурс icon.ico не читается как значок"));
    return icon;
}
