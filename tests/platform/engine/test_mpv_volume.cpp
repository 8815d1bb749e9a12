#include "platform/core/PlatformError.h"
#include "platform/engine/MpvMediaPlayer.h"
#include "platform/engine/MpvOutputVolume.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <functional>

namespace {

// The 16-bit samples of a WAV file, read chunk by chunk as the format lays them out.
QList<qint16> SamplesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const auto number = [&](qsizetype at, int size) {
        return size == 2 ? qFromLittleEndian<quint16>(bytes.constData() + at) : qFromLittleEndian<quint32>(bytes.constData() + at);
    };
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return {};
    QList<qint16> samples;
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        // The sizes of a file still being written are not final: the data runs to its end.
        const qsizetype size = std::min<qsizetype>(number(at + 4, 4), bytes.size() - at - 8);
        if (id == "fmt ") {
            // The extensible format (0xFFFE) names the real one in its first sub-format field.
            const quint32 format = number(at + 8, 2) == 0xFFFE ? number(at + 32, 2) : number(at + 8, 2);
            if (format != 1 || number(at + 22, 2) != 16)
                return {}; // not 16-bit PCM
        }
        if (id == "data") {
            for (qsizetype i = 0; i + 1 < size; i += 2)
                samples.append(static_cast<qint16>(number(at + 8 + i, 2)));
        }
        at += 8 + size + (size & 1);
    }
    return samples;
}

int PeakOf(const QList<qint16>& samples)
{
    int peak = 0;
    for (const qint16 sample : samples)
        peak = std::max(peak, std::abs(int(sample)));
    return peak;
}

// What the test does with the volume and the player, with the tone's path, before it plays the
// tone to its end.
using Steps = std::function<void(MpvMediaPlayer& player, MpvOutputVolume& volume, const QString& tone)>;

void Open(MpvMediaPlayer& player, const QString& file)
{
    player.FileName = file;
    player.Open();
}

} // namespace

Q_DECLARE_METATYPE(Steps)

// What the player's output level does to what is heard, proved without a sound card: the engine's
// pcm output writes the sound it would have played, after the volume, to a WAV file.
class MpvVolumeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_media.isValid());
        m_tone = MediaFixtures::Tone(m_media.path(), "tone.wav", 440, 1.0);
        m_source = SamplesOf(m_tone);
        QVERIFY(PeakOf(m_source) > 1000);
    }

    void levelIsHeard_data()
    {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<double>("lowest");  // peak heard, as a share of the tone's own peak
        QTest::addColumn<double>("highest");
        const double cubeOfHalf = 0.125;      // the engine's volume curve is cubic
        QTest::newRow("full level at start") << Steps([](auto& player, auto&, const QString& tone) {
            Open(player, tone);
        }) << 0.97 << 1.03;
        QTest::newRow("half level") << Steps([](auto& player, auto& volume, const QString& tone) {
            Open(player, tone);
            volume.SetVolume(0x80008000);
        }) << cubeOfHalf * 0.9 << cubeOfHalf * 1.1;
        QTest::newRow("muted") << Steps([](auto& player, auto& volume, const QString& tone) {
            Open(player, tone);
            volume.SetVolume(0);
        }) << 0.0 << 0.0;
        QTest::newRow("muted, then the level set again") << Steps([](auto& player, auto& volume, const QString& tone) {
            Open(player, tone);
            volume.SetVolume(0);
            volume.SetVolume(0xFFFFFFFF);
        }) << 0.97 << 1.03;
        QTest::newRow("muted before any file was open") << Steps([](auto& player, auto& volume, const QString& tone) {
            volume.SetVolume(0);
            Open(player, tone);
        }) << 0.0 << 0.0;
        QTest::newRow("half level kept across files") << Steps([](auto& player, auto& volume, const QString& tone) {
            Open(player, tone);
            volume.SetVolume(0x80008000);
            Open(player, tone);
        }) << cubeOfHalf * 0.9 << cubeOfHalf * 1.1;
        QTest::newRow("muted while a file failed to open") << Steps([](auto& player, auto& volume, const QString& tone) {
            Open(player, tone);
            const QString missing = tone + ".missing";
            const QString error = ErrorOf([&] { Open(player, missing); });
            QVERIFY2(error.contains(missing), qPrintable("the open did not fail: " + error));
            volume.SetVolume(0);
            Open(player, tone);
        }) << 0.0 << 0.0;
    }

    void levelIsHeard()
    {
        QFETCH(Steps, steps);
        QFETCH(double, lowest);
        QFETCH(double, highest);
        QTemporaryDir folder;
        const QString heard = folder.path() + "/heard.wav";
        {
            MpvMediaPlayer player({{"ao", "pcm"},
                                   {"ao-pcm-file", heard.toUtf8()},
                                   {"ao-pcm-waveheader", "yes"},
                                   {"audio-format", "s16"},
                                   {"vo", "null"}});
            MpvOutputVolume volume(player);
            steps(player, volume, m_tone);
            player.Play();
            QTRY_VERIFY(player.EndReached());
        } // the engine ends and closes the WAV file

        const QList<qint16> samples = SamplesOf(heard);
        // Silence must be samples of silence, not a missing sound.
        QVERIFY2(samples.size() >= m_source.size() * 0.95, qPrintable(QString::number(samples.size())));
        const double share = double(PeakOf(samples)) / PeakOf(m_source);
        QVERIFY2(share >= lowest && share <= highest, qPrintable(QString::number(share)));
    }

    void volumeReadsBackWhatWasWritten_data()
    {
        QTest::addColumn<quint32>("written");
        QTest::newRow("half on both channels") << quint32(0x80008000);
        QTest::newRow("full") << quint32(0xFFFFFFFF);
        QTest::newRow("lowest step") << quint32(0x00010001);
        QTest::newRow("silence") << quint32(0);
        QTest::newRow("unequal channels") << quint32(0x20008000);
    }

    void volumeReadsBackWhatWasWritten()
    {
        QFETCH(quint32, written);
        MpvMediaPlayer player({{"ao", "null"}, {"vo", "null"}});
        MpvOutputVolume volume(player);
        QCOMPARE(volume.GetVolume(), quint32(0xFFFFFFFF));
        volume.SetVolume(written);
        QCOMPARE(volume.GetVolume(), written);
    }

private:
    QTemporaryDir m_media;
    QString m_tone;
    QList<qint16> m_source;
};

PLAYER_TEST_MAIN(MpvVolumeTest)
#include "test_mpv_volume.moc"
