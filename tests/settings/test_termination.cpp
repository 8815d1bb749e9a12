// Ending the program from outside: SIGTERM, SIGINT and the end of the session close the window the
// way the user does, so the settings and the last-run playlist are saved.
#include "platform/TerminationSignals.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestMain.h"
#include "tests/support/WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <csignal>

namespace {

// A window whose last run left one track and a position, shown as the program shows it.
struct ShownWindow {
    WindowFixture fixture {[](WindowFixture& f) {
        QVERIFY(QDir().mkpath(f.SettingsFolder()));
        for (const auto& [name, contents] : {std::pair {"mpsett.ini", "[Form]\r\nleft=40\r\ntop=30\r\n"},
                                             std::pair {"mptemp.m3u", "a.mp3\r\n"},
                                             std::pair {"a.mp3", "media"}})
            MediaFixtures::WriteFile(f.SettingsFolder(), name, contents);
    }};
    TForm1& window = *fixture.window;
    ShownWindow() { window.show(); }

    QByteArray Saved(const char* name) const
    {
        QFile file(fixture.SettingsFolder() + '/' + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
};

} // namespace

class TerminationTest : public QObject {
    Q_OBJECT

private slots:
    void signalClosesTheWindowAndSaves_data();
    void signalClosesTheWindowAndSaves();
    void quittingClosesTheWindowAndSaves();
};

void TerminationTest::signalClosesTheWindowAndSaves_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
}

void TerminationTest::signalClosesTheWindowAndSaves()
{
    QFETCH(int, signalNumber);
    struct sigaction before;
    sigaction(signalNumber, nullptr, &before);
    ShownWindow shown;
    {
        // The signal comes before the restore that show() queued has run: the restore still
        // comes first, so the close saves what was restored, not the defaults.
        TerminationSignals termination(shown.window);
        std::raise(signalNumber);
        QTRY_VERIFY(!shown.window.isVisible());
    }
    QCOMPARE(shown.Saved("mptemp.m3u"), shown.fixture.SettingsFolder().toUtf8() + "/a.mp3\r\n");
    QVERIFY2(shown.Saved("mpsett.ini").startsWith("[Form]\r\nleft=40\r\ntop=30\r\n[MP]\r\n"),
             shown.Saved("mpsett.ini").constData());

    // Once it is gone, the signal's previous handling is back.
    struct sigaction now;
    sigaction(signalNumber, nullptr, &now);
    QVERIFY(now.sa_handler == before.sa_handler);
}

void TerminationTest::quittingClosesTheWindowAndSaves()
{
    ShownWindow shown;
    QTRY_VERIFY(shown.window.Panel3->isHidden());
    TerminationSignals termination(shown.window);

    // The session's end stops the event loop without closing any window first.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!shown.window.isVisible());
    QCOMPARE(shown.Saved("mptemp.m3u"), shown.fixture.SettingsFolder().toUtf8() + "/a.mp3\r\n");
}

PLAYER_TEST_MAIN(TerminationTest)
#include "test_termination.moc"
