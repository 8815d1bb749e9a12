// Ending the program from outside: SIGTERM, SIGINT, SIGHUP and the end of the session close the
// window the way the user does, so the settings and the last-run playlist are saved; a box or
// dialog that is open then closes, and the close shows no more boxes.
#include "platform/dialogs/QtDialogs.h"
#include "platform/windowsystem/TerminationSignals.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestMain.h"
#include "tests/support/WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <csignal>
#include <functional>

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
    DialogsUntilTermination dialogs {fixture.dialogs};
    ShownWindow() { window.show(); }

    QByteArray Saved(const char* name) const
    {
        QFile file(fixture.SettingsFolder() + '/' + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
};

// Opens a box or dialog and returns when it is answered.
using OpenBox = std::function<void(TForm1&, Dialogs&)>;

} // namespace

Q_DECLARE_METATYPE(OpenBox)

class TerminationTest : public QObject {
    Q_OBJECT

private slots:
    void signalClosesTheWindowAndSaves_data();
    void signalClosesTheWindowAndSaves();
    void quittingClosesTheWindowAndSaves();
    void signalWhileABoxIsOpenEndsTheProgram_data();
    void signalWhileABoxIsOpenEndsTheProgram();
};

void TerminationTest::signalClosesTheWindowAndSaves_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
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
        TerminationSignals termination(shown.window, shown.dialogs);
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
    TerminationSignals termination(shown.window, shown.dialogs);

    // The session's end stops the event loop without closing any window first.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!shown.window.isVisible());
    QCOMPARE(shown.Saved("mptemp.m3u"), shown.fixture.SettingsFolder().toUtf8() + "/a.mp3\r\n");
}

// The desktop's real boxes and dialogs, each running its own loop until it is answered: a signal
// that comes while one is open closes it, the close runs without boxes, and whether it saved is
// known for the exit status.
void TerminationTest::signalWhileABoxIsOpenEndsTheProgram_data()
{
    using Open = OpenBox;
    QTest::addColumn<Open>("open");
    QTest::addColumn<bool>("folderCannotBeCreated");

    QTest::newRow("an error box") << Open([](TForm1&, Dialogs& d) { d.ShowError("an error"); }) << false;
    QTest::newRow("a message box") << Open([](TForm1&, Dialogs& d) { d.ShowMessage("a message"); }) << false;
    QTest::newRow("the open dialog") << Open([](TForm1&, Dialogs& d) { d.OpenFiles({}); }) << false;
    QTest::newRow("the folder dialog") << Open([](TForm1&, Dialogs& d) { d.SelectDirectory("Folder", {}); }) << false;
    // The close's own box: both files could not be written.
    QTest::newRow("the close's error box") << Open([](TForm1& w, Dialogs&) { w.close(); }) << true;
}

void TerminationTest::signalWhileABoxIsOpenEndsTheProgram()
{
    QFETCH(OpenBox, open);
    QFETCH(bool, folderCannotBeCreated);

    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    if (folderCannotBeCreated) {
        MediaFixtures::WriteFileAt(configHome.filePath("not-a-folder"), "");
        qputenv("XDG_CONFIG_HOME", configHome.filePath("not-a-folder").toUtf8());
    }
    FakeMediaPlayer player;
    FakeOutputVolume volume;
    QtDialogs desktop;
    DialogsUntilTermination dialogs(desktop);
    FakeTrackProbe probe;
    FakeExistenceCheck existence;
    TApplication::Instance()->OnException = [&dialogs](const QString& message) { dialogs.ShowError(message); };
    {
        FakeFileLookups lookups;
        TForm1 window({player, volume, dialogs, probe, existence, lookups});
        window.show();
        QTRY_VERIFY(window.Panel3->isHidden());
        TerminationSignals termination(window, dialogs);

        // The box opens from an event handler, as in the program, and the signal comes once the
        // box runs its loop.
        bool returned = false;
        QTimer signalOnceABoxIsOpen;
        signalOnceABoxIsOpen.setInterval(5);
        connect(&signalOnceABoxIsOpen, &QTimer::timeout, [&] {
            if (QApplication::activeModalWidget()) {
                signalOnceABoxIsOpen.stop();
                std::raise(SIGTERM);
            }
        });
        signalOnceABoxIsOpen.start();
        QTimer::singleShot(0, [&] {
            open(window, dialogs);
            returned = true;
        });
        QTRY_VERIFY(returned);
        QTRY_VERIFY(!window.isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(dialogs.Ending());
        QCOMPARE(window.SaveFailedAtClose, folderCannotBeCreated);
        if (!folderCannotBeCreated) {
            const QString folder = configHome.path() + "/brovex-player";
            QVERIFY(QFile::exists(folder + "/mpsett.ini"));
            QVERIFY(QFile::exists(folder + "/mptemp.m3u"));
        }
    }
    TApplication::Instance()->OnException = nullptr;
}

PLAYER_TEST_MAIN(TerminationTest)
#include "test_termination.moc"
#include "tests/support/FakeFileLookups.h"
