// What is heard where one entry ends and the next begins: the window with the real engine plays
// consecutive pieces cut from one generated tone, each a file of its own, joined by the player as
// the window decides what follows each. The engine's pcm output writes what would be heard into a
// file. The samples written must be the uncut tone: every sample once, in order, with nothing
// between the pieces; and each piece must follow the one before by a join of the player's, not by
// a new Open.
#include "platform/core/NativePath.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/PrivateSoundServer.h"
#include "tests/support/RealEngineWindow.h"
#include "tests/support/TestMain.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kSampleRate = 48000;   // Opus's own rate: no format resamples
constexpr int kWindow = kSampleRate / 100;        // for the level of the difference
constexpr int kShiftWindow = kSampleRate / 20;    // for the alignment: long enough to average out a codec's noise
// The pieces: lengths that are no multiple of any codec's frame.
constexpr qint64 kPieceStart[] = {0, 28001, 109002};
constexpr qint64 kPieceLength[] = {28001, 81001, 79999};
constexpr qint64 kToneSamples = 189001;

// The engine's sound as raw 16-bit mono samples at the tone's rate, into a file. The pcm output
// writes as fast as the engine decodes: a piece is decoded to its end within milliseconds, often
// before the window, following the join to it, has handed the engine the file after it. In real
// time a filter (FFmpeg's arealtime) holds the decoded sound to twice the pace of playback, as a
// sound card holds it to the pace itself, so that the window has the piece's time to do so, as for
// a listener. It passes the samples unchanged; its limit makes it start its clock anew on each
// piece, whose time starts at zero again. It holds back whole frames, though, and a WavPack piece
// is one frame: the sound is first cut into frames of 10 ms (asetnsamples, without padding the
// last), as a sound card takes it in small blocks.
MpvOptions SoundInto(const QString& file, Pace pace)
{
    MpvOptions options = {{"ao", "pcm"},
                          {"ao-pcm-file", PathToNative(file)},
                          {"ao-pcm-waveheader", "no"},
                          {"audio-format", "s16"},
                          {"audio-channels", "mono"},
                          {"audio-samplerate", QByteArray::number(kSampleRate)},
                          {"vo", "null"}};
    if (pace == Pace::RealTime)
        options += {{"af", "lavfi=[asetnsamples=n=480:p=0,arealtime=speed=2:limit=0.1]"}};
    return options;
}

QVector<qint16> Samples(const QByteArray& bytes)
{
    QVector<qint16> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

QVector<qint16> WavSamples(const QString& wav)
{
    QFile file(wav);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray content = file.readAll();
    const qsizetype data = content.indexOf("data");
    return data < 0 ? QVector<qint16> {} : Samples(content.mid(data + 8));
}

double RmsDifference(const QVector<qint16>& heard, qsizetype from, const QVector<qint16>& expected, qsizetype start, int count)
{
    double sum = 0;
    for (int i = 0; i < count; ++i) {
        const double difference = heard[from + i] - expected[start + i];
        sum += difference * difference;
    }
    return std::sqrt(sum / count);
}

// Where the heard samples stray from the expected ones: every 50 ms must match the expected
// samples at their own place better than one or two samples earlier or later, and every 10 ms
// differ from them by no more than tolerance (root mean square). Empty when all do.
QString FirstMismatch(const QVector<qint16>& heard, const QVector<qint16>& expected, double tolerance)
{
    if (heard.size() < expected.size())
        return QStringLiteral("%1 samples heard, %2 expected").arg(heard.size()).arg(expected.size());
    for (qsizetype start = 2; start + kShiftWindow + 2 <= expected.size(); start += kShiftWindow) {
        int best = 0;
        double bestDifference = RmsDifference(heard, start, expected, start, kShiftWindow);
        for (int shift : {-2, -1, 1, 2}) {
            if (const double difference = RmsDifference(heard, start + shift, expected, start, kShiftWindow); difference < bestDifference) {
                best = shift;
                bestDifference = difference;
            }
        }
        if (best != 0)
            return QStringLiteral("from sample %1 on the sound matches the tone %2 samples away").arg(start).arg(best);
    }
    for (qsizetype start = 0; start + kWindow <= expected.size(); start += kWindow) {
        if (const double difference = RmsDifference(heard, start, expected, start, kWindow); difference > tolerance)
            return QStringLiteral("at sample %1 the sound differs from the tone by %2 (RMS)").arg(start).arg(difference);
    }
    return {};
}

// Runs `also` after each join the player announces, once the window has followed it.
void AfterEachJoin(RealEngineWindow& real, std::function<void()> also)
{
    real.player.OnMovedToNextFile = [follow = real.player.OnMovedToNextFile, also = std::move(also)] {
        follow();
        also();
    };
}

} // namespace

class GaplessJoinsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void piecesJoinIntoTheUncutTone_data();
    void piecesJoinIntoTheUncutTone();
    void listPlaysOnWhenTheEngineIsAheadOfTheWindow();
    void aChangeOfRateJoinsWithoutAGap();
    void anOpenedFileHasTheOutputInItsOwnRate();
    void aJoinedFileOfMoreChannelsHasTheOutputMadeForThem();
    void joinsInTheOutputsFormatKeepTheOutput();

private:
    QTemporaryDir m_media;
    QString m_tone;
    QVector<qint16> m_toneSamples;
};

void GaplessJoinsTest::initTestCase()
{
    QVERIFY(m_media.isValid());
    m_tone = MediaFixtures::Tone(m_media.path(), "tone.wav", 440, double(kToneSamples + kSampleRate) / kSampleRate, kSampleRate);
    m_toneSamples = WavSamples(m_tone);
    QVERIFY(m_toneSamples.size() > kToneSamples);
}

void GaplessJoinsTest::piecesJoinIntoTheUncutTone_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<Repeat>("repeatMode");
    // Lossless formats give back the very samples. Lossy ones give them back changed by the codec:
    // on this tone (peak 4096) MP3 at 192 kbit/s is off by up to 95 RMS in a 10 ms window (about
    // -0.2 dB in level), Opus by up to 115 in the first 10 ms of a piece. Their tolerance, 150,
    // lies above that and below what a lost or doubled sample costs (a shift of the rest of the
    // tone by one sample, 167 RMS, which the alignment check also finds by itself); a gap of 1 ms
    // of silence in a window stands out at over 900.
    QTest::addColumn<double>("tolerance");

    QTest::newRow("WAV, repeat the list") << "wav" << Repeat::List << 0.0;
    QTest::newRow("FLAC, repeat the list") << "flac" << Repeat::List << 0.0;
    QTest::newRow("Opus, repeat the list") << "opus" << Repeat::List << 150.0;
    QTest::newRow("MP3 with its LAME tag, repeat the list") << "mp3" << Repeat::List << 150.0;
    QTest::newRow("WavPack, repeat the list") << "wv" << Repeat::List << 0.0;
    QTest::newRow("WAV, repeat the track") << "wav" << Repeat::Track << 0.0;
}

// Repeating the list, the three pieces play one after the other, and the third joins the first
// again; repeating the track, one piece plays into itself, twice over.
void GaplessJoinsTest::piecesJoinIntoTheUncutTone()
{
    QFETCH(QString, suffix);
    QFETCH(Repeat, repeatMode);
    QFETCH(double, tolerance);

    QStringList pieces;
    for (int i = 0; i < 3; ++i)
        pieces.append(MediaFixtures::Cut(m_tone, m_media.path(), QStringLiteral("piece%1-%2.%3").arg(i + 1).arg(int(repeatMode)).arg(suffix),
                                         kPieceStart[i], kPieceLength[i]));
    QVector<qint16> expected;
    QList<int> entriesFollowed;
    if (repeatMode == Repeat::List) {
        expected = m_toneSamples.mid(0, kToneSamples);
        entriesFollowed = {1, 2, 0};
    } else {
        pieces = pieces.mid(1, 1);
        const QVector<qint16> piece = m_toneSamples.mid(kPieceStart[1], kPieceLength[1]);
        expected = piece + piece;
        entriesFollowed = {0, 0};
    }

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString soundFile = folder.filePath("heard.pcm");
    {
        RealEngineWindow real(SoundInto(soundFile, Pace::RealTime), pieces);
        TForm1& window = *real.window;
        // The entry the window shows after each join the player announces: each piece follows the
        // one before without a new Open, up to the end of the last piece compared.
        QList<int> followed;
        AfterEachJoin(real, [&] { followed.append(window.ListBox2->ItemIndex()); });
        window.SetRepeatMode(repeatMode);
        window.Play();
        QTRY_VERIFY_WITH_TIMEOUT(followed.size() >= entriesFollowed.size(), 10000);
        QCOMPARE(followed.mid(0, entriesFollowed.size()), entriesFollowed);
        QVERIFY2(real.dialogs.Errors.isEmpty(), qPrintable(real.dialogs.Errors.join('\n')));
    }
    // The engine has closed its sound output, and the file holds all it wrote.
    QFile file(soundFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString mismatch = FirstMismatch(Samples(file.readAll()), expected, tolerance);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

// With the engine untimed, a piece has often played out before the window hands the engine the one
// after it: the engine has paused at the end, sometimes between the player's Play and its report,
// and then takes the late file, paused. The list must play on all the same, by joins or by the
// window's own end-of-track rule, and never stand silent on an entry.
void GaplessJoinsTest::listPlaysOnWhenTheEngineIsAheadOfTheWindow()
{
    QStringList pieces;
    for (int i = 0; i < 3; ++i)
        pieces.append(MediaFixtures::Cut(m_tone, m_media.path(), QStringLiteral("ahead%1.wav").arg(i + 1), kPieceStart[i], kPieceLength[i]));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    RealEngineWindow real(SoundInto(folder.filePath("heard.pcm"), Pace::Untimed), pieces);
    TForm1& window = *real.window;
    int entriesStarted = 0;
    QString caption = window.Label3->Caption();
    window.SetRepeatMode(Repeat::List);
    window.Play();
    // Every entry started, joined or opened, shows its number; the list goes round and round.
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 if (window.Label3->Caption() != caption) {
                                     caption = window.Label3->Caption();
                                     ++entriesStarted;
                                 }
                                 return entriesStarted >= 12;
                             }()),
                             20000);
    QVERIFY2(real.dialogs.Errors.isEmpty(), qPrintable(real.dialogs.Errors.join('\n')));
}

// A piece at 44.1 kHz between two at 48 kHz, the output left to choose its own rate: the first
// piece opens it at 48 kHz, and the joined pieces play on in it, the middle one converted. Heard:
// all three, with no silence between them (the tone passes zero within one sample) and nothing
// cut. An output opened anew for the middle piece would have started the file of sound over.
void GaplessJoinsTest::aChangeOfRateJoinsWithoutAGap()
{
    const QStringList pieces = {
        MediaFixtures::Cut(m_tone, m_media.path(), "rate1.wav", kPieceStart[0], kPieceLength[0]),
        MediaFixtures::Tone(m_media.path(), "rate2.wav", 440, 1.0, 44100),
        MediaFixtures::Cut(m_tone, m_media.path(), "rate3.wav", kPieceStart[2], kPieceLength[2]),
    };
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    MpvOptions options = SoundInto(folder.filePath("heard.pcm"), Pace::RealTime);
    options.removeIf([](const auto& option) { return option.first == "audio-samplerate"; });
    {
        RealEngineWindow real(options, pieces);
        int joins = 0;
        AfterEachJoin(real, [&] { ++joins; });
        real.window->SetRepeatMode(Repeat::List);
        real.window->Play();
        QTRY_VERIFY_WITH_TIMEOUT(joins >= 3, 10000);
        QVERIFY2(real.dialogs.Errors.isEmpty(), qPrintable(real.dialogs.Errors.join('\n')));
    }
    QFile file(folder.filePath("heard.pcm"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QVector<qint16> heard = Samples(file.readAll());
    const qsizetype expected = kPieceLength[0] + kSampleRate + kPieceLength[2];
    QVERIFY2(heard.size() >= expected, qPrintable(QStringLiteral("%1 samples heard, %2 expected").arg(heard.size()).arg(expected)));
    const qsizetype start = std::find_if(heard.begin(), heard.end(), [](qint16 s) { return std::abs(s) > 100; }) - heard.begin();
    int quiet = 0;
    for (qsizetype i = start; i < start + expected - kSampleRate / 100; ++i) {
        quiet = std::abs(heard[i]) < 100 ? quiet + 1 : 0;
        QVERIFY2(quiet <= 2, qPrintable(QStringLiteral("silence at sample %1").arg(i)));
    }
}

// The player opening a file of another rate than the output's has the output made anew for it,
// also after a join has converted that file to the output's rate. The output writes a WAV file,
// whose header gives the rate it was opened with.
void GaplessJoinsTest::anOpenedFileHasTheOutputInItsOwnRate()
{
    const QStringList entries = {
        MediaFixtures::Cut(m_tone, m_media.path(), "open1.wav", kPieceStart[0], kPieceLength[0]),
        MediaFixtures::Tone(m_media.path(), "open2.wav", 440, 1.0, 44100),
    };
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString soundFile = folder.filePath("heard.wav");
    MpvOptions options = SoundInto(soundFile, Pace::RealTime);
    options.removeIf([](const auto& option) { return option.first == "audio-samplerate" || option.first == "ao-pcm-waveheader"; });
    const auto outputRate = [&soundFile] {
        QFile file(soundFile);
        quint32 rate = 0;
        if (file.open(QIODevice::ReadOnly) && file.size() >= 28 && file.seek(24))
            file.read(reinterpret_cast<char*>(&rate), 4);
        return rate;
    };

    RealEngineWindow real(options, entries);
    bool joined = false;
    AfterEachJoin(real, [&] { joined = true; });
    real.window->SetRepeatMode(Repeat::List);
    real.window->Play();
    QTRY_VERIFY_WITH_TIMEOUT(joined, 10000);
    QCOMPARE(real.window->ListBox2->ItemIndex(), 1);
    QCOMPARE(outputRate(), 48000u);
    real.window->PlayEntry(1);
    QTRY_COMPARE_WITH_TIMEOUT(outputRate(), 44100u, 10000);
}

// A stereo file joined after a mono one is not heard in mono: the output is made anew for its two
// channels, as the sound server sees it.
void GaplessJoinsTest::aJoinedFileOfMoreChannelsHasTheOutputMadeForThem()
{
    PrivateSoundServer server;
    QTRY_VERIFY2_WITH_TIMEOUT(server.Answers(), qPrintable(server.Log()), 10000);
    const QString stereo = MediaFixtures::Tone(m_media.path(), "channels2.wav", 440, 3.0, kSampleRate, 2);
    RealEngineWindow real({{"ao", "pulse"}, {"vo", "null"}},
                          {MediaFixtures::Tone(m_media.path(), "channels1.wav", 440, 2.0, kSampleRate), stereo});
    real.window->SetRepeatMode(Repeat::List);
    real.window->Play();
    QTRY_COMPARE_WITH_TIMEOUT(server.StreamChannels().values(), QStringList {"1"}, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(real.player.FileName, stereo, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(server.StreamChannels().values(), QStringList {"2"}, 10000);
    QVERIFY2(real.dialogs.Errors.isEmpty(), qPrintable(real.dialogs.Errors.join('\n')));
}

// Files of the output's own format joined one after the other play on in the same output: the
// sound server sees one stream all along, never one made anew (with a gap) at a join.
void GaplessJoinsTest::joinsInTheOutputsFormatKeepTheOutput()
{
    PrivateSoundServer server;
    QTRY_VERIFY2_WITH_TIMEOUT(server.Answers(), qPrintable(server.Log()), 10000);
    RealEngineWindow real({{"ao", "pulse"}, {"vo", "null"}},
                          {MediaFixtures::Tone(m_media.path(), "same1.wav", 440, 1.0, kSampleRate),
                           MediaFixtures::Tone(m_media.path(), "same2.wav", 660, 1.0, kSampleRate)});
    int joins = 0;
    AfterEachJoin(real, [&] { ++joins; });
    real.window->SetRepeatMode(Repeat::List);
    real.window->Play();
    QTRY_COMPARE_WITH_TIMEOUT(server.StreamChannels().size(), 1, 10000);
    const QList<int> stream = server.StreamChannels().keys();
    QTRY_VERIFY_WITH_TIMEOUT(joins >= 2, 10000);
    QCOMPARE(server.StreamChannels().keys(), stream);
    QVERIFY2(real.dialogs.Errors.isEmpty(), qPrintable(real.dialogs.Errors.join('\n')));
}

PLAYER_TEST_MAIN(GaplessJoinsTest)
#include "test_gapless_joins.moc"
