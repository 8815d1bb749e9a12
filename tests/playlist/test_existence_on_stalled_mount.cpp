// A mount that stops answering (a network share, a FUSE file system whose server went away) holds
// nothing of the window: a playlist line naming a file on it, the same file given with --enqueue,
// and the last list at start. The window answers throughout, the close does not wait for the mount,
// and the entries come, in their places, once the mount answers. The mount is a real FUSE file
// system (tests/support/stalling_fs.py) whose every look waits while the test holds it.
#include "platform/files/BackgroundFileLookups.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestMain.h"
#include "tests/support/WindowFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <functional>

#include <memory>

namespace {

// How long the window may take to answer. Its own work takes milliseconds; the bound is generous
// for a loaded machine, and far below what a held look would cost (the whole stall).
constexpr qint64 kAnswerMs = 100;
// How long the mount is held while the window is watched.
constexpr int kStallMs = 600;

// A FUSE mount holding far.mp3, stalled from the start until Answer.
class StalledMount {
public:
    StalledMount()
    {
        m_mountPoint = m_folder.path() + "/mount";
        m_flag = m_folder.path() + "/stalled";
        QDir().mkpath(m_mountPoint);
        MediaFixtures::WriteFileAt(m_flag, "");
        if (!QFile::exists("/dev/fuse"))
            return;
        m_server.setProcessChannelMode(QProcess::ForwardedChannels);
        m_server.start("/usr/bin/python3", {qEnvironmentVariable("PLAYER_SOURCE_DIR") + "/tests/support/stalling_fs.py", m_mountPoint, m_flag, "far.mp3"});
        if (!m_server.waitForStarted(5000))
            return;
        QElapsedTimer waited;
        waited.start();
        while (!Mounted() && waited.elapsed() < 5000 && m_server.state() == QProcess::Running)
            QThread::msleep(20);
    }
    ~StalledMount()
    {
        Answer();
        if (Mounted())
            QProcess::execute("umount", {m_mountPoint});
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished(5000);
    }

    // Read from the kernel's table, not by a look at the mount point (which would not answer).
    bool Mounted() const
    {
        QFile table("/proc/self/mountinfo");
        return table.open(QIODevice::ReadOnly) && table.readAll().contains(" " + m_mountPoint.toUtf8() + " ");
    }
    QString Far() const { return m_mountPoint + "/far.mp3"; }
    void Answer() { QFile::remove(m_flag); }

private:
    QTemporaryDir m_folder;
    QString m_mountPoint;
    QString m_flag;
    QProcess m_server;
};

// The longest the window's thread left a 5 ms timer waiting, over ms milliseconds.
qint64 LongestWait(int ms)
{
    QElapsedTimer sinceTick;
    QElapsedTimer watched;
    qint64 longest = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.restart());
    });
    ticks.start(5);
    sinceTick.start();
    watched.start();
    while (watched.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return std::max(longest, sinceTick.elapsed());
}

// The time fn takes on the window's thread.
qint64 TimeOf(const std::function<void()>& fn)
{
    QElapsedTimer timer;
    timer.start();
    fn();
    return timer.elapsed();
}

} // namespace

class StalledMountTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void theWindowAnswersWhileTheMountStalls_data();
    void theWindowAnswersWhileTheMountStalls();
    void theCloseDoesNotWaitForTheLastList();

private:
    std::unique_ptr<StalledMount> m_mount;
    QTemporaryDir m_music;
    QString m_near;
};

void StalledMountTest::init()
{
    m_mount = std::make_unique<StalledMount>();
    if (!m_mount->Mounted())
        QSKIP("no FUSE here (needs /dev/fuse, root and Debian's python3-fusepy)");
    m_near = MediaFixtures::WriteFileAt(m_music.path() + "/near.mp3", "data");
}

void StalledMountTest::cleanup()
{
    m_mount.reset();
}

void StalledMountTest::theWindowAnswersWhileTheMountStalls_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("a playlist line") << "line";
    QTest::newRow("--enqueue") << "enqueue";
    QTest::newRow("the last list at start") << "restore";
}

void StalledMountTest::theWindowAnswersWhileTheMountStalls()
{
    QFETCH(QString, way);
    const QString far = m_mount->Far();
    BackgroundFileLookups lookups;
    WindowFixture fixture([&](WindowFixture& f) {
        f.lookupsUsed = &lookups;
        if (way == "restore") {
            MediaFixtures::WriteFileAt(f.SettingsFolder() + "/mpsett.ini", "[MP]\r\nautoplay=1\r\n");
            MediaFixtures::WriteFileAt(f.SettingsFolder() + "/mptemp.m3u", (m_near + "\r\n" + far + "\r\n").toUtf8());
        }
    });
    TForm1& window = *fixture.window;
    QStringList expected {m_near, far};

    const qint64 asked = TimeOf([&] {
        if (way == "restore") {
            window.show();
            return;
        }
        window.show();
        QTRY_VERIFY(window.Panel3->isHidden());
        if (way == "line") {
            const QString playlist = MediaFixtures::WriteFileAt(m_music.path() + "/list.m3u", ("near.mp3\r\n" + far + "\r\n").toUtf8());
            window.WMDropFiles({playlist});
        } else {
            window.OpenFiles({far}, true);
            expected = QStringList {far};
        }
    });
    if (way == "restore") {
        QVERIFY2(asked < kAnswerMs, qPrintable(QString::number(asked)));
        QTRY_VERIFY_WITH_TIMEOUT(window.Panel3->isHidden(), int(kAnswerMs));
    }
    const qint64 longest = LongestWait(kStallMs);
    qInfo("%s: the window's longest wait while the mount stalled: %lld ms", qPrintable(way), longest);
    QVERIFY2(longest < kAnswerMs, qPrintable(QString::number(longest)));
    QCOMPARE(window.ListBox1->Count(), 0);
    QVERIFY(fixture.player.Calls.isEmpty());

    m_mount->Answer();
    QTRY_COMPARE(window.ListBox1->Items(), expected);
    QCOMPARE(window.ListBox2->Items().last(), QStringLiteral("far.mp3"));
    if (way == "restore") {
        // The autoplay waits for the restored list, and plays its first entry.
        QCOMPARE(fixture.player.Calls.value(0), "Open " + m_near);
        QCOMPARE(window.ListBox1->ItemIndex(), 0);
    }
}

// Closed while the last list is still looked for, the window ends at once and leaves the user's
// list as it was; the settings are saved.
void StalledMountTest::theCloseDoesNotWaitForTheLastList()
{
    BackgroundFileLookups lookups;
    const QByteArray lastRun = (m_near + "\r\n" + m_mount->Far() + "\r\n").toUtf8();
    WindowFixture fixture([&](WindowFixture& f) {
        f.lookupsUsed = &lookups;
        MediaFixtures::WriteFileAt(f.SettingsFolder() + "/mptemp.m3u", lastRun);
    });
    fixture.window->show();
    QTRY_VERIFY(fixture.window->Panel3->isHidden());
    QTest::qWait(50);

    const qint64 closing = TimeOf([&] { fixture.window->close(); });
    QVERIFY2(closing < kAnswerMs, qPrintable(QString::number(closing)));
    QFile file(fixture.SettingsFolder() + "/mptemp.m3u");
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), lastRun);
    QVERIFY(QFile::exists(fixture.SettingsFolder() + "/mpsett.ini"));

    m_mount->Answer();
    QTest::qWait(100);
    QCOMPARE(fixture.window->ListBox1->Count(), 0);
}

PLAYER_TEST_MAIN(StalledMountTest)
#include "test_existence_on_stalled_mount.moc"
