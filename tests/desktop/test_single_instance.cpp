// The hand-over from a later launch to the running player, through the local socket (no session
// bus), both ends in this process: the files a launch hands over open once it has had the answer
// in time and confirmed; a launch that gave up (it opens a window of its own) never has its files
// opened as well. Only the launch's own monotonic clock decides: no wall clock of one process is
// compared with another's, so a launch whose clock is behind, or a clock step, changes nothing.
#include "desktop/SingleInstance.h"
#include "tests/support/TestMain.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>

using Outcome = SingleInstance::Outcome;
Q_DECLARE_METATYPE(Outcome)

class SingleInstanceTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_runtime;
    const QString m_settings = QStringLiteral("/home/user/.config/brovex-player");

    // A later launch, in a thread of its own as in a process of its own; blocks until it ends.
    static std::unique_ptr<QThread> Launch(const QStringList& paths, std::atomic<Outcome>& outcome, const QString& settings)
    {
        std::unique_ptr<QThread> launch(QThread::create([&outcome, paths, settings] {
            SingleInstance later(settings);
            outcome = later.Start(paths, true);
        }));
        launch->start();
        return launch;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
        qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=") + m_runtime.path().toUtf8() + "/no-bus");
    }

    void handedOverFilesOpen()
    {
        SingleInstance running(m_settings);
        QCOMPARE(running.Start({}, false), Outcome::Running);
        QSignalSpy handedOver(&running, &SingleInstance::FilesHandedOver);

        std::atomic<Outcome> outcome {Outcome::Running};
        const std::unique_ptr<QThread> launch = Launch({"/music/a.mp3", "/music/b.mp3"}, outcome, m_settings);
        QTRY_VERIFY(launch->isFinished());
        QCOMPARE(outcome.load(), Outcome::HandedOver);
        QTRY_COMPARE(handedOver.size(), 1);
        QCOMPARE(handedOver[0][0].toStringList(), QStringList({"/music/a.mp3", "/music/b.mp3"}));
        QCOMPARE(handedOver[0][1].toBool(), true);
    }

    // The running player is busy past the launch's 2 s: the launch gives up and opens its own
    // window, and the player, when it reads the request at last, must not open the files too.
    void aLaunchThatGaveUpNeverOpensItsFiles()
    {
        SingleInstance running(m_settings);
        QCOMPARE(running.Start({}, false), Outcome::Running);
        QSignalSpy handedOver(&running, &SingleInstance::FilesHandedOver);

        std::atomic<Outcome> outcome {Outcome::Running};
        const std::unique_ptr<QThread> launch = Launch({"/music/a.mp3"}, outcome, m_settings);
        QVERIFY(launch->wait(10000)); // this thread's event loop is busy meanwhile
        QCOMPARE(outcome.load(), Outcome::Alone);
        QTest::qWait(500);
        QCOMPARE(handedOver.size(), 0);
    }

    // The launch confirmed in time, but the player reads the confirmation late (busy, or the
    // launch's process slow to be run): its files still open. Only a hand-over never confirmed is
    // forgotten, and only after a minute.
    void confirmationReadLateStillOpensTheFiles()
    {
        SingleInstance running(m_settings);
        QCOMPARE(running.Start({}, false), Outcome::Running);
        QSignalSpy handedOver(&running, &SingleInstance::FilesHandedOver);
        const qulonglong handOver = running.Open(QByteArray("/music/a.mp3\0", 13), true, m_settings.toUtf8());
        QVERIFY(handOver != 0);
        QTest::qWait(400);
        running.Confirm(handOver);
        QTRY_COMPARE(handedOver.size(), 1);
        QCOMPARE(handedOver[0][0].toStringList(), QStringList {"/music/a.mp3"});
    }

    void anotherSettingsFolderIsAnotherPlayer()
    {
        SingleInstance running(m_settings);
        QCOMPARE(running.Start({}, false), Outcome::Running);
        QSignalSpy handedOver(&running, &SingleInstance::FilesHandedOver);
        std::atomic<Outcome> outcome {Outcome::Running};
        const std::unique_ptr<QThread> launch = Launch({"/music/a.mp3"}, outcome, m_settings + "-other");
        QTRY_VERIFY(launch->isFinished());
        QCOMPARE(outcome.load(), Outcome::Alone);
        QTest::qWait(100);
        QCOMPARE(handedOver.size(), 0);
    }
};

PLAYER_TEST_MAIN(SingleInstanceTest)
#include "test_single_instance.moc"
