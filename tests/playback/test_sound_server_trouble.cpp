// The window over the real engine, playing to a PulseAudio server of the test's own whose only
// output is a null sink: a server that stops answering (stopped with SIGSTOP, as a debugger or a
// frozen session leaves it) never freezes the window, and the track goes on once it answers again;
// a server killed and started again gets the track's sound back by itself; a close while it is
// stopped saves the list and ends without waiting for it.
#include "tests/support/MediaFixtures.h"
#include "tests/support/PrivateSoundServer.h"
#include "tests/support/RealEngineWindow.h"
#include "tests/support/TestMain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <csignal>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace {

// Runs action, then the event loop for a while; returns the longest the window's thread went
// without answering its timer, from the start of the action.
qint64 LongestWait(const std::function<void()>& action, int forMs = 1000)
{
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    const auto answer = [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    };
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, answer);
    tick.start(10);
    clock.start();
    action();
    answer();
    QTest::qWait(forMs);
    answer();
    return longest;
}

} // namespace

class SoundServerTroubleTest : public QObject {
    Q_OBJECT

private slots:
    // A bound of correctness, not of speed: the window answers within 100 ms while the server it
    // plays to is stopped, whatever the user presses; once the server answers again, the track is
    // where the user left it.
    void stoppedServerNeverFreezesTheWindow()
    {
        PrivateSoundServer server;
        QTRY_VERIFY2_WITH_TIMEOUT(server.Answers(), qPrintable(server.Log()), 10000);
        QTemporaryDir media;
        const QString tone = MediaFixtures::Tone(media.path(), "tone.wav", 440, 20);
        RealEngineWindow real({{"ao", "pulse"}, {"vo", "null"}}, {tone});
        TForm1& window = *real.window;
        TMediaPlayer& player = real.player;
        Click(window.Image1);
        QTRY_VERIFY(player.Mode() == TMPModes::mpPlaying && player.Position() >= 500);

        server.Signal(SIGSTOP);
        // Should the window's thread wait for the server, it is let go after 3 s, so that the
        // test fails with the wait measured rather than hangs.
        std::promise<void> checked;
        std::thread rescue([&server, checkedFuture = checked.get_future()] {
            if (checkedFuture.wait_for(std::chrono::seconds(3)) == std::future_status::timeout)
                server.Signal(SIGCONT);
        });
        const auto letGo = qScopeGuard([&] {
            checked.set_value();
            rescue.join();
        });
        QTest::qWait(300);
        const qint64 pauseWait = LongestWait([&] { Click(window.Image5); });
        const qint64 resumeWait = LongestWait([&] { Click(window.Image5); });
        const qint64 volumeWait = LongestWait([&] { window.TrackBar1->setValue(30000); });
        const qint64 pauseAgainWait = LongestWait([&] { Click(window.Image5); });
        server.Signal(SIGCONT);
        QVERIFY2(pauseWait < 100 && resumeWait < 100 && volumeWait < 100 && pauseAgainWait < 100,
                 qPrintable(QStringLiteral("the window did not answer for %1, %2, %3 and %4 ms")
                                .arg(pauseWait).arg(resumeWait).arg(volumeWait).arg(pauseAgainWait)));

        QCOMPARE(player.Mode(), TMPModes::mpPaused);
        const qint64 pausedAt = player.Position();
        QTest::qWait(500);
        QCOMPARE(player.Position(), pausedAt);
        Click(window.Image5);
        QTRY_VERIFY(player.Mode() == TMPModes::mpPlaying && player.Position() >= pausedAt + 500);
        QVERIFY2(real.dialogs.Errors.isEmpty(), qPrintable(real.dialogs.Errors.join('\n')));
    }

    // The engine's end waits for its sound output, which waits for the server: the close saves
    // the list and the settings first, and the player's end lets the engine go after about 2 s.
    void closeWithTheServerStoppedEndsWithinTheBound()
    {
        PrivateSoundServer server;
        QTRY_VERIFY2_WITH_TIMEOUT(server.Answers(), qPrintable(server.Log()), 10000);
        QTemporaryDir media;
        const QString tone = MediaFixtures::Tone(media.path(), "tone.wav", 440, 20);
        auto real = std::make_unique<RealEngineWindow>(MpvOptions {{"ao", "pulse"}, {"vo", "null"}}, QStringList {tone});
        Click(real->window->Image1);
        QTRY_VERIFY(real->player.Mode() == TMPModes::mpPlaying && real->player.Position() >= 500);

        server.Signal(SIGSTOP);
        // Should the end wait for the server, it is let go after 8 s, so that the test fails with
        // the wait measured rather than hangs.
        std::promise<void> checked;
        std::thread rescue([&server, checkedFuture = checked.get_future()] {
            if (checkedFuture.wait_for(std::chrono::seconds(8)) == std::future_status::timeout)
                server.Signal(SIGCONT);
        });
        const auto letGo = qScopeGuard([&] {
            checked.set_value();
            rescue.join();
        });
        QTest::qWait(300);
        QElapsedTimer clock;
        clock.start();
        real->window->close();
        QFile list(real->SettingsFolder() + "/mptemp.m3u");
        QVERIFY(list.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(list.readAll()).trimmed(), tone);
        QVERIFY(QFile::exists(real->SettingsFolder() + "/mpsett.ini"));
        real.reset();
        const qint64 endedMs = clock.elapsed();
        server.Signal(SIGCONT);
        QVERIFY2(endedMs < 3000, qPrintable(QStringLiteral("the close took %1 ms").arg(endedMs)));
    }

    // A server killed while the track plays, and started again: the track goes on meanwhile, with
    // no box, and its sound comes back by itself, on the new server, within a few seconds.
    // The engine keeps its sound output from file to file, so a file opened after the first one
    // finds the output already open and must get its sound back as well.
    void killedServerGetsTheSoundBackWhenItReturns_data()
    {
        QTest::addColumn<int>("filesOpened");
        QTest::newRow("the first file") << 1;
        QTest::newRow("a later file") << 2;
    }

    void killedServerGetsTheSoundBackWhenItReturns()
    {
        QFETCH(int, filesOpened);
        PrivateSoundServer server;
        QTRY_VERIFY2_WITH_TIMEOUT(server.Answers(), qPrintable(server.Log()), 10000);
        QTemporaryDir media;
        const QString first = MediaFixtures::Tone(media.path(), "first.wav", 440, 30);
        const QString second = MediaFixtures::Tone(media.path(), "second.wav", 660, 30);
        RealEngineWindow real({{"ao", "pulse"}, {"vo", "null"}}, {first, second});
        TForm1& window = *real.window;
        TMediaPlayer& player = real.player;
        Click(window.Image1);
        for (int opened = 1; opened <= filesOpened; ++opened) {
            if (opened > 1)
                window.NextTrack();
            QTRY_VERIFY(player.Mode() == TMPModes::mpPlaying && player.Position() >= 500);
        }
        QTRY_COMPARE(server.Streams(), 1);

        server.Restart();
        QTRY_VERIFY2_WITH_TIMEOUT(server.Answers(), qPrintable(server.Log()), 10000);
        QCOMPARE(server.Streams(), 0);
        const qint64 restartedAt = player.Position();
        QTRY_COMPARE_WITH_TIMEOUT(server.Streams(), 1, 10000);
        QCOMPARE(player.Mode(), TMPModes::mpPlaying);
        QTRY_VERIFY(player.Position() >= restartedAt + 500);
        QVERIFY2(real.dialogs.Errors.isEmpty(), qPrintable(real.dialogs.Errors.join('\n')));
    }
};

PLAYER_TEST_MAIN(SoundServerTroubleTest)
#include "test_sound_server_trouble.moc"
