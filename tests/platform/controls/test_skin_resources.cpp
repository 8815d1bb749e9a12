// The skin as compiled into the program: all 44 bitmaps load by name at their sizes, as 8-bit
// bottom-up bitmaps sharing one colour table, each with a twin drawn at twice the size for screens
// above 100 %; a missing name is an error that names it.
#include "platform/controls/SkinResources.h"
#include "platform/controls/TImage.h"

#include "ErrorOf.h"
#include "TestMain.h"

#include <QFile>

class SkinResourcesTest : public QObject {
    Q_OBJECT

private slots:
    void bitmaps_data();
    void bitmaps();
    void oneSharedColourTable();
    void missingBitmapIsNamed();
    void decorativePictureAndIcon();
    void transparencyKeyedOnBottomLeftPixel();
};

void SkinResourcesTest::bitmaps_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    const auto rows = [](std::initializer_list<const char*> names, QSize size) {
        for (const char* name : names)
            QTest::newRow(name) << QString::fromLatin1(name) << size;
    };
    rows({"OPEN1", "OPEN2", "OPEN3", "PLAY1", "PLAY2", "PLAY3", "NAZ1", "NAZ2", "NAZ3", "VP1", "VP2",
          "VP3", "ST1", "ST2", "ST3", "PA1", "PA2", "PA3"}, {28, 25});
    rows({"BEG1", "BEG2", "BEG3"}, {25, 15});
    rows({"SAVE1", "SAVE2"}, {32, 32});
    rows({"MUTE1", "MUTE2", "MUTE22", "MUTE11", "RND11", "RND1", "RND2", "RND22", "RND3", "RND33", "N", "P"},
         {33, 16});
    rows({"BREND"}, {64, 64});
    rows({"OD", "FD", "CL"}, {35, 15});
    rows({"HL2"}, {61, 53});
    rows({"S1", "S2"}, {18, 10});
    rows({"VL1", "VL2"}, {15, 9});
}

void SkinResourcesTest::bitmaps()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);

    const QImage bitmap = LoadSkinBitmap(name);
    QCOMPARE(bitmap.size(), size);
    QCOMPARE(bitmap.format(), QImage::Format_Indexed8);
    QCOMPARE(bitmap.colorCount(), 256);

    QFile file(QStringLiteral(":/resources/skin/%1.bmp").arg(name));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const auto number = [&](int offset, int width) {
        qint64 value = 0;
        for (int i = width - 1; i >= 0; --i)
            value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
        return width == 4 ? static_cast<qint32>(value) : value;
    };
    QCOMPARE(bytes.left(2), QByteArray("BM"));
    QCOMPARE(number(14, 4), 40);           // BITMAPINFOHEADER
    QVERIFY(number(22, 4) > 0);            // positive height: stored bottom-up
    QCOMPARE(number(28, 2), 8);            // bits per pixel
    QCOMPARE(number(30, 4), 0);            // uncompressed

    // Its twin for screens above 100 %: drawn at twice the size (not the 1x bitmap's pixels
    // doubled), in the same layout room, with the same colour table and the same key colour in
    // the bottom-left corner. Fractional ratios take it too, to scale it down smoothly.
    QCOMPARE(LoadSkinBitmap(name, 1.0).devicePixelRatio(), 1.0);
    for (qreal ratio : {1.25, 2.0, 3.0}) {
        const QImage twin = LoadSkinBitmap(name, ratio);
        QCOMPARE(twin.devicePixelRatio(), 2.0);
        QCOMPARE(twin.size(), size * 2);
        QCOMPARE(twin.deviceIndependentSize().toSize(), size);
        QCOMPARE(twin.colorTable(), bitmap.colorTable());
        QCOMPARE(twin.pixel(0, twin.height() - 1), bitmap.pixel(0, bitmap.height() - 1));
        QVERIFY(twin.convertToFormat(QImage::Format_RGB32)
                != bitmap.scaled(size * 2).convertToFormat(QImage::Format_RGB32));
    }
}

void SkinResourcesTest::oneSharedColourTable()
{
    const QList<QRgb> first = LoadSkinBitmap(QStringLiteral("OPEN1")).colorTable();
    for (const char* name : {"PLAY2", "BEG3", "SAVE1", "MUTE11", "RND33", "P", "BREND", "CL", "HL2", "S2", "VL1"})
        QCOMPARE(LoadSkinBitmap(QString::fromLatin1(name)).colorTable(), first);
}

void SkinResourcesTest::missingBitmapIsNamed()
{
    TImage image;
    image.LoadFromResourceName(QStringLiteral("PLAY1"));
    QVERIFY(ErrorOf([&] { image.LoadFromResourceName(QStringLiteral("NOSUCH")); }).contains(QLatin1String("NOSUCH")));
    QCOMPARE(image.PictureName(), QStringLiteral("PLAY1"));
}

void SkinResourcesTest::decorativePictureAndIcon()
{
    QCOMPARE(LoadDecorativePicture().size(), QSize(106, 85));
    const QImage twin = LoadDecorativePicture(1.5);
    QCOMPARE(twin.size(), QSize(212, 170));
    QCOMPARE(twin.deviceIndependentSize().toSize(), QSize(106, 85));
    const QImage icon = LoadWindowIcon();
    QCOMPARE(icon.size(), QSize(32, 32));
}

void SkinResourcesTest::transparencyKeyedOnBottomLeftPixel()
{
    QImage bitmap(4, 3, QImage::Format_RGB32);
    bitmap.fill(qRgb(255, 0, 255));
    bitmap.setPixel(1, 1, qRgb(10, 20, 30));
    TImage image;
    image.setAutoSize(true);
    image.SetPicture(bitmap);
    QCOMPARE(image.size(), QSize(4, 3));
    QCOMPARE(qAlpha(image.Picture().pixel(0, 0)), 0);
    QCOMPARE(image.Picture().pixel(1, 1), qRgb(10, 20, 30));
}

PLAYER_TEST_MAIN(SkinResourcesTest)
#include "test_skin_resources.moc"
