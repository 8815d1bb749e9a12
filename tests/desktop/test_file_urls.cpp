// One reading of file:// URLs for every way they come in: a drop from the file manager, the
// command line and MPRIS OpenUri take the same URLs to the same paths, and refuse the same ones.
#include "desktop/CommandLine.h"
#include "desktop/Mpris.h"
#include "platform/core/NativePath.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestMain.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowInput.h"

#include <QDBusConnection>
#include <QTemporaryDir>

#include <unistd.h>

class FileUrlsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sameEverywhere_data();
    void sameEverywhere();

private:
    QTemporaryDir m_media;
};

void FileUrlsTest::initTestCase()
{
    QVERIFY(m_media.isValid());
    for (const QByteArray& name : {QByteArray("a.mp3"), QByteArray("b c.mp3"), QByteArray("Песня.mp3"), QByteArray("\xff\xfe.mp3")})
        MediaFixtures::WriteFileAt(m_media.path() + u'/' + PathFromNative(name), "not played by the fake");
}

// Qt cannot name a file that is not valid UTF-8, so the temporary folder could not remove it.
void FileUrlsTest::cleanupTestCase()
{
    QCOMPARE(unlink((PathToNative(m_media.path()) + "/\xff\xfe.mp3").constData()), 0);
}

void FileUrlsTest::sameEverywhere_data()
{
    // %1 is the media folder, as a path beginning with "/". The path is the file's name in it;
    // empty for a URL refused everywhere.
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<QByteArray>("name");

    QTest::newRow("no host") << QByteArray("file://%1/a.mp3") << QByteArray("a.mp3");
    QTest::newRow("localhost") << QByteArray("file://localhost%1/a.mp3") << QByteArray("a.mp3");
    QTest::newRow("LOCALHOST") << QByteArray("file://LOCALHOST%1/a.mp3") << QByteArray("a.mp3");
    QTest::newRow("an encoded space") << QByteArray("file://%1/b%20c.mp3") << QByteArray("b c.mp3");
    QTest::newRow("encoded Cyrillic") << QByteArray("file://%1/%D0%9F%D0%B5%D1%81%D0%BD%D1%8F.mp3")
                                      << QByteArray("Песня.mp3");
    QTest::newRow("bytes that are not UTF-8") << QByteArray("file://%1/%FF%FE.mp3") << QByteArray("\xff\xfe.mp3");
    QTest::newRow("another host") << QByteArray("file://otherhost%1/a.mp3") << QByteArray();
    QTest::newRow("a host that begins with localhost") << QByteArray("file://localhost.example.org%1/a.mp3")
                                                       << QByteArray();
    QTest::newRow("a NUL byte") << QByteArray("file://%1/a.mp3%00.txt") << QByteArray();
    QTest::newRow("a line feed") << QByteArray("file://%1/a%0A.mp3") << QByteArray();
    QTest::newRow("a carriage return") << QByteArray("file://%1/a%0D.mp3") << QByteArray();
    QTest::newRow("http") << QByteArray("http://example.com%1/a.mp3") << QByteArray();
}

void FileUrlsTest::sameEverywhere()
{
    QFETCH(QByteArray, url);
    QFETCH(QByteArray, name);
    const QByteArray folder = PathToNative(m_media.path());
    url.replace("%1", folder);
    const QStringList expected = name.isEmpty() ? QStringList() : QStringList {PathFromNative(folder + '/' + name)};

    // The command line: the path, or the program refuses to start with a reason.
    const CommandLine line = ParseCommandLine({url}, QStringLiteral("/"));
    QCOMPARE(line.Paths, expected);
    QCOMPARE(line.Action == CommandLine::Request::Refuse, expected.isEmpty());
    if (expected.isEmpty())
        QVERIFY(!line.Problem.isEmpty());

    WindowFixture fixture;
    TForm1& window = *fixture.window;
    window.show();
    QTRY_VERIFY(window.Panel3->isHidden());

    // A drop: the file is added, or nothing is.
    Drop(window, {QUrl::fromEncoded(url)});
    QCOMPARE(window.ListBox1->Items(), expected);
    window.ListBox1->Clear();
    window.ListBox2->Clear();

    // MPRIS: the file is added, or the request is refused with a reason.
    Mpris mpris(window, QDBusConnection(QStringLiteral("no bus")));
    const QString refusal = mpris.OpenUri(QString::fromLatin1(url));
    QCOMPARE(window.ListBox1->Items(), expected);
    QCOMPARE(refusal.isEmpty(), !expected.isEmpty());
}

PLAYER_TEST_MAIN(FileUrlsTest)
#include "test_file_urls.moc"
