// Reading what a file says of itself with FFmpeg, on files ffmpeg made: the tags, the container,
// the length and the bit rate; broken, missing and odd files; and the answer's way back to the
// asking thread, once, never after a cancel.
#include "platform/core/NativePath.h"
#include "platform/engine/FfmpegTrackProbe.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestMain.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(TrackFacts::Kinds)

namespace {

const QStringList kTags {"title=Группа крови", "artist=Кино", "album=Группа крови (1988)"};

// A MIDI file of one note held four quarters at the default tempo of 120 a minute: two seconds.
QByteArray TwoSecondMidi()
{
    const QByteArray track("\x00\x90\x45\x70\x83\x00\x80\x45\x40\x00\xFF\x2F\x00", 13);
    return QByteArray("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60", 14) + "MTrk" + QByteArray("\x00\x00\x00", 3)
        + char(track.size()) + track;
}

TrackFacts ReadNow(const QString& path)
{
    const std::atomic<bool> cancelled = false;
    return FfmpegTrackProbe::Read(path, cancelled);
}

} // namespace

class TrackProbeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void mediaFilesSayWhatTheyHold_data();
    void mediaFilesSayWhatTheyHold();
    void otherFilesSayWhatIsKnown_data();
    void otherFilesSayWhatIsKnown();
    void nameThatIsNotUtf8IsRead();
    void playlistInsideAFileOpensNothing();
    void cancelledReadGivesUp();
    void answerComesOnceOnTheAskingThread();
    void newRequestOrCancelDropsTheAnswer();
    void probeGoneWhileReading();

private:
    QTemporaryDir m_folder;
    QString m_mp3;
};

void TrackProbeTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_mp3 = MediaFixtures::TaggedTone(m_folder.path(), "tagged.mp3", 3, kTags);
}

void TrackProbeTest::mediaFilesSayWhatTheyHold_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("format");
    QTest::addColumn<qint64>("bitRate"); // bits per second, within 2 %; 0 for any

    // The tone is mono: ffmpeg's defaults make it LAME at 64 kbit/s, or 16-bit PCM at 44.1 kHz.
    QTest::newRow("mp3") << "tagged.mp3" << "MP3" << qint64(64000);
    QTest::newRow("ogg: the tags are the stream's") << "tagged.ogg" << "OGG" << qint64(0);
    QTest::newRow("flac") << "tagged.flac" << "FLAC" << qint64(0);
    QTest::newRow("m4a: named by its own suffix") << "tagged.m4a" << "M4A" << qint64(0);
    QTest::newRow("wav") << "tagged.wav" << "WAV" << qint64(705600);
}

void TrackProbeTest::mediaFilesSayWhatTheyHold()
{
    QFETCH(QString, name);
    QFETCH(QString, format);
    QFETCH(qint64, bitRate);
    const QString path = name == "tagged.mp3" ? m_mp3 : MediaFixtures::TaggedTone(m_folder.path(), name, 3, kTags);

    const TrackFacts facts = ReadNow(path);
    QCOMPARE(facts.Kind, TrackFacts::Kinds::Read);
    QCOMPARE(facts.Format, format);
    QCOMPARE(facts.Tags.Title, "Группа крови");
    QCOMPARE(facts.Tags.Artist, "Кино");
    QCOMPARE(facts.Tags.Album, "Группа крови (1988)");
    QVERIFY2(qAbs(facts.LengthMs - 3000) <= 60, qPrintable(QString::number(facts.LengthMs)));
    if (bitRate > 0)
        QVERIFY2(qAbs(facts.BitRate - bitRate) <= bitRate / 50, qPrintable(QString::number(facts.BitRate)));
    else
        QVERIFY2(facts.BitRate > 8000 && facts.BitRate < 1500000, qPrintable(QString::number(facts.BitRate)));
}

void TrackProbeTest::otherFilesSayWhatIsKnown_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<TrackFacts::Kinds>("kind");
    QTest::addColumn<QString>("format");
    QTest::addColumn<qint64>("lengthMs");

    const QString folder = m_folder.path();
    const QString wav = MediaFixtures::Tone(folder, "plain.wav", 440, 1);
    QFile::copy(wav, folder + "/really-a-wav.mp3");
    QTest::newRow("the file's own container, whatever its name") << folder + "/really-a-wav.mp3"
                                                                 << TrackFacts::Kinds::Read << "WAV" << qint64(1000);
    QTest::newRow("a MIDI file: its length by the player's reader")
        << MediaFixtures::WriteFile(folder, "song.mid", TwoSecondMidi()) << TrackFacts::Kinds::Read << "MIDI" << qint64(2000);
    QTest::newRow("a cut MP3 still tells")
        << MediaFixtures::Truncated(m_mp3, folder, "cut.mp3", 20000) << TrackFacts::Kinds::Read << "MP3" << qint64(-1);
    QTest::newRow("random bytes") << MediaFixtures::WriteFile(folder, "noise.mp3", MediaFixtures::RandomBytes(65536))
                                  << TrackFacts::Kinds::Unreadable << "" << qint64(0);
    QTest::newRow("empty") << MediaFixtures::WriteFile(folder, "empty.ogg", {}) << TrackFacts::Kinds::Unreadable << "" << qint64(0);
    QTest::newRow("a broken MIDI file") << MediaFixtures::WriteFile(folder, "broken.mid", TwoSecondMidi().left(20))
                                        << TrackFacts::Kinds::Unreadable << "" << qint64(0);
    QTest::newRow("a folder") << folder << TrackFacts::Kinds::Unreadable << "" << qint64(0);
    QVERIFY(mkfifo(PathToNative(folder + "/pipe.mp3").constData(), 0600) == 0);
    QTest::newRow("a named pipe nobody writes to") << folder + "/pipe.mp3" << TrackFacts::Kinds::Unreadable << "" << qint64(0);
    QTest::newRow("missing") << folder + "/gone.mp3" << TrackFacts::Kinds::Missing << "" << qint64(0);
    QTest::newRow("missing folder") << folder + "/gone/song.mp3" << TrackFacts::Kinds::Missing << "" << qint64(0);
}

void TrackProbeTest::otherFilesSayWhatIsKnown()
{
    QFETCH(QString, path);
    QFETCH(TrackFacts::Kinds, kind);
    QFETCH(QString, format);
    QFETCH(qint64, lengthMs);

    const TrackFacts facts = ReadNow(path);
    QCOMPARE(facts.Kind, kind);
    QCOMPARE(facts.Format, format);
    if (lengthMs >= 0)
        QVERIFY2(qAbs(facts.LengthMs - lengthMs) <= 60, qPrintable(QString::number(facts.LengthMs)));
}

void TrackProbeTest::nameThatIsNotUtf8IsRead()
{
    QFile source(m_mp3);
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QString path = PathFromNative(PathToNative(m_folder.path()) + "/\xC7\xF7\xE5\xE7\xE4\xE0.mp3"); // Windows-1251
    QVERIFY(!MediaFixtures::WriteFileAt(path, source.readAll()).isEmpty());
    // QTemporaryDir cannot remove a name it cannot spell.
    const auto removeIt = qScopeGuard([&] { unlink(PathToNative(path).constData()); });

    const TrackFacts facts = ReadNow(path);
    QCOMPARE(facts.Kind, TrackFacts::Kinds::Read);
    QCOMPARE(facts.Format, "MP3");
    QCOMPARE(facts.Tags.Artist, "Кино");
}

// An HLS playlist names other files (or addresses) to read: the probe reads only the file it is
// given. The file named here is a pipe nobody writes to, whose opening would hold the read for good.
void TrackProbeTest::playlistInsideAFileOpensNothing()
{
    const QByteArray segment = PathToNative(m_folder.path()) + "/segment.mp3";
    QVERIFY(mkfifo(segment.constData(), 0600) == 0);
    const QString playlist = MediaFixtures::WriteFile(
        m_folder.path(), "list.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:3\n#EXTINF:3,\n" + segment + "\n#EXT-X-ENDLIST\n");
    FfmpegTrackProbe probe;
    bool answered = false;
    probe.Probe(playlist, [&](const TrackFacts& facts) {
        answered = true;
        QVERIFY(facts.Tags.Title.isEmpty());
    });
    QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
}

void TrackProbeTest::cancelledReadGivesUp()
{
    const std::atomic<bool> cancelled = true;
    const TrackFacts facts = FfmpegTrackProbe::Read(m_mp3, cancelled);
    QCOMPARE(facts.Kind, TrackFacts::Kinds::Unreadable);
    QVERIFY(facts.Tags.Title.isEmpty());
}

void TrackProbeTest::answerComesOnceOnTheAskingThread()
{
    FfmpegTrackProbe probe;
    QList<TrackFacts> answers;
    QThread* answeredOn = nullptr;
    probe.Probe(m_mp3, [&](const TrackFacts& facts) {
        answers << facts;
        answeredOn = QThread::currentThread();
    });
    QVERIFY(answers.isEmpty()); // never before Probe returns
    QTRY_COMPARE(answers.size(), 1);
    QCOMPARE(answeredOn, QThread::currentThread());
    QCOMPARE(answers.first().Tags.Title, "Группа крови");
    QTest::qWait(100);
    QCOMPARE(answers.size(), 1);
}

void TrackProbeTest::newRequestOrCancelDropsTheAnswer()
{
    const QString wav = MediaFixtures::Tone(m_folder.path(), "other.wav", 440, 1);
    FfmpegTrackProbe probe;
    QStringList answered;
    const auto record = [&](const QString& name) { return [&answered, name](const TrackFacts&) { answered << name; }; };

    probe.Probe(m_mp3, record("first"));
    probe.Probe(wav, record("second"));
    QTRY_COMPARE(answered, QStringList {"second"});

    probe.Probe(m_mp3, record("cancelled"));
    probe.Cancel();
    // A read that was let finish: its answer would have come by now.
    probe.Probe(wav, record("after"));
    QTRY_COMPARE(answered, (QStringList {"second", "after"}));
    QTest::qWait(200);
    QCOMPARE(answered, (QStringList {"second", "after"}));
}

// The program's end drops the probe while reads run: nothing waits for them, and no answer comes
// once the probe is gone, whether the read was under way, done, or its answer on its way.
void TrackProbeTest::probeGoneWhileReading()
{
    bool answeredLate = false;
    QElapsedTimer clock;
    clock.start();
    for (int round = 0; round < 40; ++round) {
        auto gone = std::make_shared<bool>(false);
        {
            FfmpegTrackProbe probe;
            probe.Probe(m_mp3, [&answeredLate, gone](const TrackFacts&) { answeredLate |= *gone; });
            QThread::usleep(round * 100);
            *gone = true;
        }
        QCoreApplication::processEvents();
    }
    QVERIFY(clock.elapsed() < 2000);
    QTest::qWait(300);
    QVERIFY(!answeredLate);
}

PLAYER_TEST_MAIN(TrackProbeTest)
#include "test_track_probe.moc"
