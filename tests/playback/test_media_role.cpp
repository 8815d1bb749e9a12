// The window over the real engine, playing to a PulseAudio server of the test's own: the sound
// server learns what each file's sound is for, "video" for a file with a picture and "music" for
// the rest, whichever way the player moves from file to file, while two songs joined without a gap
// keep playing into the same stream. Each stream carries the player's name and the name of its
// icon.
//
// The songs are MP3 like the videos' sound, so the engine could keep one sound output open
// throughout: the role must change all the same.
#include "tests/support/MediaFixtures.h"
#include "tests/support/PrivateSoundServer.h"
#include "tests/support/RealEngineWindow.h"
#include "tests/support/TestMain.h"

class MediaRoleTest : public QObject {
    Q_OBJECT

private slots:
    void roleFollowsEachFileOpened()
    {
        PrivateSoundServer server;
        QTRY_VERIFY2_WITH_TIMEOUT(server.Answers(), qPrintable(server.Log()), 10000);
        QTemporaryDir media;
        const QString video = MediaFixtures::Video(media.path(), "video.avi", 30);
        const QString song = MediaFixtures::Tone(media.path(), "song.mp3", 660, 30);
        RealEngineWindow real({{"ao", "pulse"}, {"vo", "null"}}, {video, song, video});
        TForm1& window = *real.window;
        Click(window.Image1);
        const QStringList expected = {"video", "music", "video"};
        for (int entry = 0; entry < expected.size(); ++entry) {
            if (entry > 0)
                window.NextTrack();
            QTRY_VERIFY(real.player.Mode() == TMPModes::mpPlaying);
            QTRY_COMPARE_WITH_TIMEOUT(server.StreamRoles().values(), QStringList {expected[entry]}, 10000);
            QCOMPARE(server.StreamProperty("application.name").values(), QStringList {"Brovex Player"});
            QCOMPARE(server.StreamProperty("media.icon_name").values(), QStringList {"org.brovex.Player"});
            // and the file plays on in the stream opened anew.
            const qint64 position = real.player.Position();
            QTRY_VERIFY(real.player.Position() >= position + 500);
        }
        QVERIFY2(real.dialogs.Errors.isEmpty(), qPrintable(real.dialogs.Errors.join('\n')));
    }

    void roleFollowsEachFileJoined()
    {
        PrivateSoundServer server;
        QTRY_VERIFY2_WITH_TIMEOUT(server.Answers(), qPrintable(server.Log()), 10000);
        QTemporaryDir media;
        const QString first = MediaFixtures::Tone(media.path(), "first.mp3", 440, 2);
        const QString second = MediaFixtures::Tone(media.path(), "second.mp3", 660, 2);
        const QString video = MediaFixtures::Video(media.path(), "video.avi", 10);
        RealEngineWindow real({{"ao", "pulse"}, {"vo", "null"}}, {first, second, video});
        Click(real.window->Image1);
        QTRY_COMPARE_WITH_TIMEOUT(server.StreamRoles().values(), QStringList {"music"}, 10000);
        const int stream = server.StreamRoles().firstKey();

        QTRY_COMPARE_WITH_TIMEOUT(real.player.FileName, second, 10000);
        QCOMPARE(server.StreamRoles(), (QMap<int, QString> {{stream, "music"}}));
        QTRY_COMPARE_WITH_TIMEOUT(real.player.FileName, video, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(server.StreamRoles().values(), QStringList {"video"}, 10000);
        const qint64 position = real.player.Position();
        QTRY_VERIFY(real.player.Position() >= position + 500);
        QVERIFY2(real.dialogs.Errors.isEmpty(), qPrintable(real.dialogs.Errors.join('\n')));
    }
};

PLAYER_TEST_MAIN(MediaRoleTest)
#include "test_media_role.moc"
