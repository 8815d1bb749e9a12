// The window's saved position: where a saved corner puts the window (a title bar that cannot be
// reached is brought back onto a screen, anything else is kept exactly), and what a close writes
// back (the values read, unless the user moved the window after it was put in place).
#include "settings/WindowPosition.h"

#include "TestMain.h"
#include "WindowFixture.h"

#include <QScreen>

namespace {

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class WindowPositionTest : public QObject {
    Q_OBJECT

private slots:
    void placement_data()
    {
        QTest::addColumn<QPoint>("saved");
        QTest::addColumn<QPoint>("placed");
        // One 1920 x 1080 screen and a 1280 x 1024 one to its right, lower; a 404 x 436 frame
        // with a title bar 20 high.
        QTest::newRow("on the screen") << QPoint(100, 50) << QPoint(100, 50);
        QTest::newRow("the corner") << QPoint(0, 0) << QPoint(0, 0);
        QTest::newRow("border off the left edge") << QPoint(-1, 0) << QPoint(-1, 0);
        QTest::newRow("mostly off the left, a grip left") << QPoint(-356, 300) << QPoint(-356, 300);
        QTest::newRow("bottom half below the screen") << QPoint(500, 1060) << QPoint(500, 1060);
        QTest::newRow("title bar above the screen") << QPoint(-1, -20) << QPoint(0, 0);
        QTest::newRow("title bar half above") << QPoint(300, -10) << QPoint(300, 0);
        QTest::newRow("title bar below the screen") << QPoint(500, 1070) << QPoint(500, 644);
        QTest::newRow("too little of the title bar on the left") << QPoint(-370, 300) << QPoint(0, 300);
        QTest::newRow("on the second screen") << QPoint(2500, 900) << QPoint(2500, 900);
        QTest::newRow("above the second screen") << QPoint(2500, 20) << QPoint(2500, 56);
        QTest::newRow("far right of both") << QPoint(9000, 500) << QPoint(2796, 500);
        QTest::newRow("far up and left") << QPoint(-5000, -5000) << QPoint(0, 0);
    }

    void placement()
    {
        QFETCH(QPoint, saved);
        QFETCH(QPoint, placed);
        const QList<QRect> screens {QRect(0, 0, 1920, 1080), QRect(1920, 56, 1280, 1024)};
        QCOMPARE(PlaceWithReachableTitleBar(saved, QSize(404, 436), 20, screens), placed);
    }

    // Until the window has been seen where the restore put it, its place is the window system's
    // doing, not the user's: the values read are written back, whatever Qt reports meanwhile.
    void closeBeforeTheWindowIsInPlaceWritesWhatWasRead()
    {
        WindowFixture fixture([](WindowFixture& f) {
            QDir().mkpath(f.SettingsFolder());
            QFile file(f.SettingsFolder() + "/mpsett.ini");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[Form]\r\nleft=100\r\ntop=50\r\n");
        });
        TForm1& window = *fixture.window;
        window.FormActivate();
        window.move(99, 30);
        window.FormClose();
        QVERIFY(Contents(fixture.SettingsFolder() + "/mpsett.ini").startsWith("[Form]\r\nleft=100\r\ntop=50\r\n"));
    }

    // A title bar above the screen comes back onto it; a run in which the user does not move the
    // window still writes back what it read.
    void unreachableTitleBarIsBroughtBackAndTheValuesKept()
    {
        WindowFixture fixture([](WindowFixture& f) {
            QDir().mkpath(f.SettingsFolder());
            QFile file(f.SettingsFolder() + "/mpsett.ini");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[Form]\r\nleft=-1\r\ntop=-20\r\n");
        });
        TForm1& window = *fixture.window;
        window.show();
        QTRY_VERIFY(window.Panel3->isHidden());
        const QRect screen = window.screen()->availableGeometry();
        QCOMPARE(window.frameGeometry().topLeft(), screen.topLeft());
        window.FormClose();
        QVERIFY(Contents(fixture.SettingsFolder() + "/mpsett.ini").startsWith("[Form]\r\nleft=-1\r\ntop=-20\r\n"));
    }
};

PLAYER_TEST_MAIN(WindowPositionTest)
#include "test_window_position.moc"
