// The two message buttons, clicked as the user clicks them: the autoplay switch and the credits.
#include "tests/support/TestMain.h"
#include "tests/support/WindowFixture.h"

#include <QFile>

// Sends real mouse clicks to two images of the window and compares the messages its dialogs
// record. Each test builds its own fixture, so the switch and the message list start fresh.
class MessageButtonsTest : public QObject {
    Q_OBJECT

private slots:
    void autoplaySwitchSaysWhichWayItIsNow();
    void creditsStartWithTheCyrillicEs();
};

void MessageButtonsTest::autoplaySwitchSaysWhichWayItIsNow()
{
    WindowFixture fixture;
    TForm1& window = *fixture.window;
    QVERIFY(!window.AutoPlay);

    QTest::mouseClick(window.Image16, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(fixture.dialogs.Messages, QStringList {"Автопроигрывание при старте True"});
    QVERIFY(window.AutoPlay);
    QTest::mouseClick(window.Image16, Qt::LeftButton, {}, QPoint(5, 5));
    // Messages accumulate, so the second click is checked against both texts; each tells the state
    // after its click.
    QCOMPARE(fixture.dialogs.Messages,
             (QStringList {"Автопроигрывание при старте True", "Автопроигрывание при старте False"}));
    QVERIFY(!window.AutoPlay);

    // The switch itself writes nothing; the close writes the value of that moment.
    QTest::mouseClick(window.Image16, Qt::LeftButton, {}, QPoint(5, 5));
    // Button1's text is used as the settings file's path. The third click left the switch on, so
    // the close must write 1, not the starting 0.
    QVERIFY(!QFile::exists(window.Button1->text()));
    window.FormClose();
    QFile settings(window.Button1->text());
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QVERIFY(settings.readAll().contains("\r\nautoplay=1\r\n"));
}

void MessageButtonsTest::creditsStartWithTheCyrillicEs()
{
    WindowFixture fixture;
    QTest::mouseClick(fixture.window->Image11, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(fixture.dialogs.Messages, QStringList {"Сreation of the programmer: Трымбель ;-)"});
    // U+0421 looks just like a Latin C, so only its code point tells them apart.
    QCOMPARE(fixture.dialogs.Messages[0][0], QChar(0x0421));
    QCOMPARE(fixture.dialogs.Messages[0].mid(1, 8), "reation ");
}

PLAYER_TEST_MAIN(MessageButtonsTest)
#include "test_message_buttons.moc"
