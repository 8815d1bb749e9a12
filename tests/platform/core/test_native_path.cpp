// A path read from the file system goes back to it byte for byte, whatever its bytes.
#include "platform/core/NativePath.h"
#include "tests/support/TestMain.h"

namespace {

// How a byte that is not part of valid UTF-8 is carried in a path.
QString Byte(unsigned char byte)
{
    return QString(QChar(char16_t(0xDC00 + byte)));
}

} // namespace

class NativePathTest : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ASCII") << QByteArray("/music/a.mp3") << QStringLiteral("/music/a.mp3");
        QTest::newRow("Cyrillic") << QByteArray("/музыка/песня.mp3") << QStringLiteral("/музыка/песня.mp3");
        QTest::newRow("Latin-1 byte") << QByteArray("/m/caf\xe9.mp3") << "/m/caf" + Byte(0xe9) + ".mp3";
        // A byte-order mark is a character of the name like any other, first or not.
        QTest::newRow("name starting with a byte-order mark")
            << QByteArray("\xEF\xBB\xBFsong.mp3") << QStringLiteral("\uFEFFsong.mp3");
        QTest::newRow("byte-order mark beside an invalid byte")
            << QByteArray("\xEF\xBB\xBF\xff.mp3") << QStringLiteral("\uFEFF") + Byte(0xff) + ".mp3";
        QTest::newRow("character beyond 16 bits, then an invalid byte")
            << QByteArray("\xF0\x9F\x8E\xB5\x80") << QStringLiteral("\U0001F3B5") + Byte(0x80);
        QTest::newRow("encoded surrogate is three bytes") << QByteArray("\xED\xB2\x80") << Byte(0xed) + Byte(0xb2) + Byte(0x80);
    }

    void roundTrip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QCOMPARE(PathFromNative(bytes), shown);
        QCOMPARE(PathToNative(PathFromNative(bytes)), bytes);
    }
};

PLAYER_TEST_MAIN(NativePathTest)
#include "test_native_path.moc"
