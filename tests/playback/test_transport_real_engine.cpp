// The window's transport, clock and bar with the real libmpv (sound and picture go nowhere) on
// media files made for the test: what the user does with the buttons and the bar, and what the
// engine then does.
#include "tests/support/MediaFixtures.h"
#include "tests/support/NoSoundServer.h"
#include "tests/support/RealEngineWindow.h"
#include "tests/support/TestMain.h"

#include <QCursor>
#include <QFile>

namespace {

// Lengths at which the engine's own figure, within 100 ms of the file's, gives the bar the same
// step of whole milliseconds a pixel (8 and 5): the expected places come from the file's length.
constexpr qint64 kToneMs = 3200;
constexpr qint64 kVideoMs = 2000;
// Long enough that the bar's last pixels lie well before the end of the sound: the last few
// milliseconds of an MP3's length are padding, with nothing to play.
constexpr qint64 kLongToneMs = 10000;
// Shorter than the time ahead of its end at which the player takes the next file on: the next file
// is handed over as the track starts.
constexpr qint64 kShortToneMs = 2000;

QString Figures(const TMediaPlayer& player)
{
    return QStringLiteral("position %1 of %2 ms, mode %3, ended %4")
        .arg(player.Position())
        .arg(player.Length())
        .arg(int(player.Mode()))
        .arg(player.EndReached());
}

} // namespace

class TransportRealEngineTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void playPauseSeekStop_data();
    void playPauseSeekStop();
    void endOfMediaAppliesRepeatMode_data();
    void endOfMediaAppliesRepeatMode();
    void badFilesGiveOneErrorEach();
    void failureAfterOpenGivesOneBox_data();
    void failureAfterOpenGivesOneBox();
    void thumbHeldAcrossTheEndPlaysTheSameTrackOnRelease();
    void pathNameSwitchDecidesWhatFollows();

private:
    QTemporaryDir m_media;
    QString m_wav, m_mp3, m_ogg, m_avi, m_longMp3, m_undecodable, m_short;
};

void TransportRealEngineTest::initTestCase()
{
    QVERIFY(m_media.isValid());
    m_wav = MediaFixtures::Tone(m_media.path(), "tone.wav", 440, kToneMs / 1000.0);
    m_mp3 = MediaFixtures::Tone(m_media.path(), "tone.mp3", 660, kToneMs / 1000.0);
    m_ogg = MediaFixtures::Tone(m_media.path(), "tone.ogg", 880, kToneMs / 1000.0);
    m_avi = MediaFixtures::Video(m_media.path(), "clip.avi", kVideoMs / 1000.0);
    m_longMp3 = MediaFixtures::Tone(m_media.path(), "long.mp3", 550, kLongToneMs / 1000.0);
    m_undecodable = MediaFixtures::Undecodable(m_wav, m_media.path(), "undecodable.wav");
    m_short = MediaFixtures::Tone(m_media.path(), "short.wav", 770, kShortToneMs / 1000.0);
}

void TransportRealEngineTest::playPauseSeekStop_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("length");
    QTest::newRow("WAV") << m_wav << kToneMs;
    QTest::newRow("MP3") << m_mp3 << kToneMs;
    QTest::newRow("Ogg Vorbis") << m_ogg << kToneMs;
    QTest::newRow("AVI video") << m_avi << kVideoMs;
}

void TransportRealEngineTest::playPauseSeekStop()
{
    QFETCH(QString, file);
    QFETCH(qint64, length);
    RealEngineWindow real(Pace::RealTime, {file});
    TForm1& window = *real.window;
    TMediaPlayer& player = real.player;

    Click(window.Image1);
    QCOMPARE(player.Mode(), TMPModes::mpPlaying);
    QCOMPARE(window.Label2->Caption(), file);
    // The clock learns the length in milliseconds and moves the thumb along.
    QTRY_VERIFY(window.Image6->x() >= 30);
    QVERIFY2(qAbs(window.TrackLength - length) <= 100, qPrintable(QString::number(window.TrackLength)));
    const qint64 step = length / 377;

    Click(window.Image5);
    QCOMPARE(player.Mode(), TMPModes::mpPaused);
    QTest::qWait(400);
    const qint64 pausedAt = player.Position();
    QTest::qWait(700);
    QCOMPARE(player.Position(), pausedAt);
    QCOMPARE(window.Image6->x(), int(pausedAt / step));

    // Play after Pause resumes where the track was.
    Click(window.Image1);
    QCOMPARE(player.Mode(), TMPModes::mpPlaying);
    QTRY_VERIFY(player.Position() >= pausedAt + 200);
    QVERIFY(player.Position() < pausedAt + 1500);

    // A click on the bar plays from there: x 100 is Left 88, PositionStep ms each.
    const qint64 target = step * 88;
    Click(window.Panel1, QPoint(100, 5));
    QCOMPARE(player.Mode(), TMPModes::mpPlaying);
    QTest::qWait(100);
    QVERIFY2(player.Position() >= target && player.Position() < target + 600, qPrintable(Figures(player)));

    Click(window.Image4);
    QCOMPARE(player.Mode(), TMPModes::mpStopped);
    QCOMPARE(player.Position(), 0);
    QCOMPARE(window.Image6->x(), 0);
    QTest::qWait(400);
    QCOMPARE(player.Position(), 0);
    QVERIFY2(real.dialogs.Errors.isEmpty(), qPrintable(real.dialogs.Errors.join('\n')));
}

void TransportRealEngineTest::endOfMediaAppliesRepeatMode_data()
{
    QTest::addColumn<Repeat>("repeatMode");
    QTest::addColumn<int>("clickX"); // 388: plays the last quarter second; 395: past the bar's end
    QTest::addColumn<QString>("nextFile");
    QTest::addColumn<TMPModes>("mode"); // after the end

    QTest::newRow("real end, repeat the list") << Repeat::List << 388 << "tone.wav" << TMPModes::mpPlaying;
    QTest::newRow("real end, repeat the track") << Repeat::Track << 388 << "long.mp3" << TMPModes::mpPlaying;
    QTest::newRow("real end, no repeat") << Repeat::None << 388 << "long.mp3" << TMPModes::mpStopped;
    QTest::newRow("past the bar's end, repeat the list") << Repeat::List << 395 << "tone.wav" << TMPModes::mpPlaying;
    QTest::newRow("past the bar's end, no repeat") << Repeat::None << 395 << "long.mp3" << TMPModes::mpStopped;
}

void TransportRealEngineTest::endOfMediaAppliesRepeatMode()
{
    QFETCH(Repeat, repeatMode);
    QFETCH(int, clickX);
    QFETCH(QString, nextFile);
    QFETCH(TMPModes, mode);

    RealEngineWindow real(Pace::RealTime, {m_longMp3, m_wav});
    TForm1& window = *real.window;
    TMediaPlayer& player = real.player;
    window.RepeatMode = repeatMode;
    Click(window.Image1);
    QTRY_VERIFY(window.TrackLength > 0);

    Click(window.Panel1, QPoint(clickX, 5));
    QTRY_VERIFY2(player.Position() >= kLongToneMs - 400, qPrintable(Figures(player)));
    // The track ends and the next tick applies the repeat mode: a track plays from its start, or
    // the player stands stopped at the end of the bar.
    const auto repeatModeApplied = [&] {
        if (mode == TMPModes::mpPlaying)
            return player.Mode() == TMPModes::mpPlaying && player.Position() < 1000;
        return player.Mode() == TMPModes::mpStopped && window.Image6->x() >= 377;
    };
    QTRY_VERIFY2(repeatModeApplied(), qPrintable(Figures(player)));
    QCOMPARE(player.FileName.section('/', -1), nextFile);
    // And only once.
    QTest::qWait(700);
    QVERIFY2(repeatModeApplied(), qPrintable(Figures(player)));
    QCOMPARE(player.FileName.section('/', -1), nextFile);
    QVERIFY2(real.dialogs.Errors.isEmpty(), qPrintable(real.dialogs.Errors.join('\n')));
}

// A missing and a corrupt file each give one clear error box; the clock, the buttons and closing
// add none, and the next file plays.
void TransportRealEngineTest::badFilesGiveOneErrorEach()
{
    const QString missing = m_media.filePath("missing.mp3");
    const QString corrupt = MediaFixtures::WriteFile(m_media.path(), "corrupt.mp3", MediaFixtures::RandomBytes(32 * 1024));
    RealEngineWindow real(Pace::RealTime, {missing, corrupt, m_ogg});
    TForm1& window = *real.window;
    window.RepeatMode = Repeat::List;

    Click(window.Image1);
    QCOMPARE(real.dialogs.Errors.size(), 1);
    QVERIFY2(real.dialogs.Errors[0].contains(missing), qPrintable(real.dialogs.Errors[0]));
    QTest::qWait(700);
    Click(window.Image4);
    Click(window.Panel1, QPoint(200, 5));
    QCOMPARE(real.dialogs.Errors.size(), 1);

    Click(window.Image3);
    QCOMPARE(real.dialogs.Errors.size(), 2);
    QVERIFY2(real.dialogs.Errors[1].contains(corrupt), qPrintable(real.dialogs.Errors[1]));
    QTest::qWait(700);
    QCOMPARE(real.dialogs.Errors.size(), 2);

    Click(window.Image3);
    QCOMPARE(real.player.FileName, m_ogg);
    QCOMPARE(real.player.Mode(), TMPModes::mpPlaying);
    QTRY_VERIFY(window.Image6->x() > 0);

    window.ListBox1->SetItemIndex(1);
    Click(window.Image1);
    QCOMPARE(real.dialogs.Errors.size(), 3);
    QTest::qWait(700);
    QVERIFY(window.close());
    QCOMPARE(real.dialogs.Errors.size(), 3);
}

void TransportRealEngineTest::failureAfterOpenGivesOneBox_data()
{
    QTest::addColumn<QByteArray>("soundOutput"); // the engine's "ao"
    QTest::addColumn<QStringList>("playlist");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("nextPlays");
    QTest::newRow("streams that cannot be decoded") << QByteArray("null") << QStringList {m_undecodable, m_wav}
                                                    << "нет ни звука, ни картинки, которые можно проиграть" << true;
    QTest::newRow("no sound server") << QByteArray("pulse") << QStringList {m_wav, m_mp3} << "вывод звука"
                                     << false;
}

// A track opens and then the engine gives it up: one box names it and says why, and the player
// stands stopped with repeat list on: the list does not walk on, box after box. Next starts the
// next entry, which plays, or fails in a box of its own.
void TransportRealEngineTest::failureAfterOpenGivesOneBox()
{
    QFETCH(QByteArray, soundOutput);
    QFETCH(QStringList, playlist);
    QFETCH(QString, reason);
    QFETCH(bool, nextPlays);
    NoSoundServer noServer;
    RealEngineWindow real(MpvOptions {{"ao", soundOutput}, {"vo", "null"}}, playlist);
    TForm1& window = *real.window;
    window.RepeatMode = Repeat::List;

    Click(window.Image1);
    QTRY_COMPARE(real.dialogs.Errors.size(), 1);
    const QString box = real.dialogs.Errors[0];
    QVERIFY2(box.contains(playlist[0]) && box.contains(reason), qPrintable(box));
    QTest::qWait(1000); // three ticks of the clock
    QCOMPARE(real.dialogs.Errors.size(), 1);
    QCOMPARE(real.player.FileName, playlist[0]);
    QCOMPARE(real.player.Mode(), TMPModes::mpNotReady);
    QCOMPARE(window.Label2->Caption(), "------");

    Click(window.Image3);
    QCOMPARE(real.player.FileName, playlist[1]);
    if (nextPlays) {
        QTRY_VERIFY(real.player.Position() >= 300);
        QCOMPARE(real.player.Mode(), TMPModes::mpPlaying);
        QCOMPARE(real.dialogs.Errors.size(), 1);
    } else {
        QTRY_COMPARE(real.dialogs.Errors.size(), 2);
        QVERIFY2(real.dialogs.Errors[1].contains(playlist[1]), qPrintable(real.dialogs.Errors[1]));
        QTest::qWait(1000);
        QCOMPARE(real.dialogs.Errors.size(), 2);
    }
}

// The thumb pressed with the mouse and held across the end of a track: the track ends and waits
// there, nothing follows it while the thumb is held (the next file, handed to the engine as the
// track started, is taken back), and letting go plays the same track from where the thumb was let
// go. Then the next entry follows it as usual.
void TransportRealEngineTest::thumbHeldAcrossTheEndPlaysTheSameTrackOnRelease()
{
    RealEngineWindow real(Pace::RealTime, {m_short, m_wav});
    TForm1& window = *real.window;
    TMediaPlayer& player = real.player;
    Click(window.Image1);
    QTRY_VERIFY(window.TrackLength > 0);
    QTRY_VERIFY2(player.Position() >= kShortToneMs / 2, qPrintable(Figures(player)));

    QTest::mousePress(window.Image6, Qt::LeftButton, {}, QPoint(12, 7));
    QTRY_VERIFY2(player.EndReached(), qPrintable(Figures(player)));
    QTest::qWait(700); // two ticks of the clock with the track at its end
    QCOMPARE(player.FileName, m_short);
    QCOMPARE(window.ListBox1->ItemIndex(), 0);
    QCOMPARE(window.Label3->Caption(), QStringLiteral("Номер дорожки:\n1"));

    // Let go with the thumb's centre about the middle of the bar.
    window.FormPaint();
    const int screenX = window.x() + 212;
    const QPoint thumbOrigin = window.Image6->mapToGlobal(QPoint(0, 0));
    QCursor::setPos(screenX, thumbOrigin.y() + 7);
    QTest::mouseMove(window.Image6, QPoint(screenX - thumbOrigin.x(), 7));
    const int left = window.Image6->x();
    QVERIFY2(left > 150 && left < 250, qPrintable(QString::number(left)));
    const qint64 releasedAt = qint64(window.TrackLength / 377) * left;
    QTest::mouseRelease(window.Image6, Qt::LeftButton, {}, QPoint(screenX - window.Image6->mapToGlobal(QPoint(0, 0)).x(), 7));
    QCOMPARE(player.FileName, m_short);
    QCOMPARE(player.Mode(), TMPModes::mpPlaying);
    QVERIFY2(player.Position() >= releasedAt && player.Position() < releasedAt + 300, qPrintable(Figures(player)));
    QTRY_VERIFY2(player.Position() >= releasedAt + 300, qPrintable(Figures(player)));
    QCOMPARE(player.FileName, m_short);

    QTRY_COMPARE_WITH_TIMEOUT(player.FileName, m_wav, 5000);
    QCOMPARE(window.ListBox1->ItemIndex(), 1);
    QVERIFY2(real.dialogs.Errors.isEmpty(), qPrintable(real.dialogs.Errors.join('\n')));
}

// The path/name switch makes the selection of the view it leaves the current entry, and what follows
// the playing track is decided from it. Entry 2 plays in the name view; adding a folder selects the
// first entry in the path view only (the next file becomes entry 1); the switch then selects entry 2
// there as well, so the track is followed by entry 3, as Next would play it.
void TransportRealEngineTest::pathNameSwitchDecidesWhatFollows()
{
    QTemporaryDir entries;
    QStringList paths;
    for (int i = 0; i < 5; ++i) {
        paths.append(entries.filePath(QStringLiteral("%1.wav").arg(i)));
        QVERIFY(QFile::copy(m_short, paths.last()));
    }
    QTemporaryDir added;
    QVERIFY(QFile::copy(m_short, added.filePath("added.wav")));
    RealEngineWindow real(Pace::RealTime, paths);
    TForm1& window = *real.window;
    TMediaPlayer& player = real.player;
    QVERIFY(window.ListBox1->isHidden());
    window.PlayEntry(2);
    real.dialogs.DirectoryAnswers.push_back(added.path());
    Click(window.Image12);
    QCOMPARE(window.ListBox1->ItemIndex(), 0);
    QCOMPARE(window.ListBox2->ItemIndex(), 2);

    Click(window.Image10);
    QCOMPARE(window.ListBox1->ItemIndex(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(player.FileName != paths[2], 5000);
    QCOMPARE(player.FileName, paths[3]);
    QCOMPARE(window.ListBox1->ItemIndex(), 3);
    QVERIFY2(real.dialogs.Errors.isEmpty(), qPrintable(real.dialogs.Errors.join('\n')));
}

PLAYER_TEST_MAIN(TransportRealEngineTest)
#include "test_transport_real_engine.moc"
