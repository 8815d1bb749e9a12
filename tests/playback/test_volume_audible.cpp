// What the listener hears when the slider and the mute button are used: the window with the real
// engine and the real output level, the engine's sound written to a file by its pcm output
// (after the volume, as fast as it decodes) in place of a sound card. A generated 440 Hz tone is
// played four times in a row: at the start level (full), with the slider at half, muted, and
// muted with the slider moved afterwards. The samples written must be loud, quieter, silent and
// audible again.
#include "platform/core/NativePath.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/RealEngineWindow.h"
#include "tests/support/TestMain.h"

#include <QFile>

#include <cmath>

namespace {

constexpr int kSampleRate = 44100;
constexpr double kToneSeconds = 1.0;
constexpr int kPlays = 4;

// The engine's sound, appended to one file as raw 16-bit mono samples: the plays follow each
// other in the file.
MpvOptions SoundInto(const QString& file)
{
    return {{"ao", "pcm"},
            {"ao-pcm-file", PathToNative(file)},
            {"ao-pcm-waveheader", "no"},
            {"ao-pcm-append", "yes"},
            {"audio-format", "s16"},
            {"audio-channels", "mono"},
            {"audio-samplerate", QByteArray::number(kSampleRate)}};
}

// The root mean square of the middle 80 % of one play, so that the edges between plays do not
// count.
double LevelOfPlay(const QByteArray& sound, int play)
{
    const auto* samples = reinterpret_cast<const qint16*>(sound.constData());
    const qint64 playLength = sound.size() / 2 / kPlays;
    const qint64 first = play * playLength + playLength / 10;
    const qint64 count = playLength * 8 / 10;
    double sum = 0;
    for (qint64 i = first; i < first + count; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / count);
}

double Decibels(double level)
{
    return level > 0 ? 20 * std::log10(level / 32768.0) : -INFINITY;
}

} // namespace

class VolumeAudibleTest : public QObject {
    Q_OBJECT

private slots:
    void loudQuieterSilentAudibleAgain();
};

void VolumeAudibleTest::loudQuieterSilentAudibleAgain()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString tone = MediaFixtures::Tone(folder.path(), "tone.wav", 440, kToneSeconds);
    QVERIFY(!tone.isEmpty());
    const QString soundFile = folder.filePath("heard.pcm");

    {
        RealEngineWindow real(SoundInto(soundFile));
        TForm1& window = *real.window;
        MpvMediaPlayer& player = real.player;
        const auto playTone = [&] {
            player.FileName = tone;
            player.Open();
            player.Play();
            QTRY_VERIFY_WITH_TIMEOUT(player.EndReached(), 20000);
        };

        QCOMPARE(window.TrackBar1->value(), 65535);
        playTone();
        if (QTest::currentTestFailed())
            return;

        window.TrackBar1->setValue(32768);
        playTone();
        if (QTest::currentTestFailed())
            return;

        window.Image8Click();
        QVERIFY(window.Muted);
        playTone();
        if (QTest::currentTestFailed())
            return;

        window.TrackBar1->setValue(65535);
        QVERIFY(window.Muted);
        playTone();
        if (QTest::currentTestFailed())
            return;
    }

    QFile file(soundFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray sound = file.readAll();
    const qint64 samplesPerPlay = qint64(kSampleRate * kToneSeconds);
    QVERIFY2(std::abs(sound.size() / 2 - kPlays * samplesPerPlay) < samplesPerPlay / 20,
             qPrintable(QStringLiteral("%1 samples written, %2 expected")
                            .arg(sound.size() / 2).arg(kPlays * samplesPerPlay)));

    const double full = LevelOfPlay(sound, 0);
    const double half = LevelOfPlay(sound, 1);
    const double muted = LevelOfPlay(sound, 2);
    const double movedWhileMuted = LevelOfPlay(sound, 3);
    qInfo("levels heard (dB of full scale): full %.1f, slider at half %.1f, muted %.1f, "
          "muted and the slider moved to full %.1f",
          Decibels(full), Decibels(half), Decibels(muted), Decibels(movedWhileMuted));

    QVERIFY2(full > 1000, "the tone at full level is not loud");
    QVERIFY2(half < full / 2 && half > full / 50, "the slider at half is not clearly quieter");
    QCOMPARE(muted, 0.0);
    QVERIFY2(std::abs(movedWhileMuted - full) < full / 20,
             "moving the slider while muted does not bring the sound back at its level");
}

PLAYER_TEST_MAIN(VolumeAudibleTest)
#include "test_volume_audible.moc"
