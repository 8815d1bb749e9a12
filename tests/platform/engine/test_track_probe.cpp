// Reading what a file says of itself with FFmpeg, on files ffmpeg made: the tags, the container,
// the length and the bit rate; broken, missing and odd files; files made to trouble the reader,
// which it reads no further than its bounds and through which it opens nothing else; and the
// answer's way back to the asking thread, once, never after a cancel.
#include "platform/core/NativePath.h"
#include "platform/engine/FfmpegTrackProbe.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestMain.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/inotify.h>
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

// The entries of a folder of /proc/self: the program's threads (task) or its descriptors (fd).
int CountOf(const char* what)
{
    return int(QDir(QStringLiteral("/proc/self/") + what).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

// Resident memory, in KiB.
qint64 ResidentKiB()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// The files opened in a folder while this lives (inotify sees every open, by anyone).
class OpensIn {
public:
    explicit OpensIn(const QString& folder) : m_inotify(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        inotify_add_watch(m_inotify, PathToNative(folder).constData(), IN_OPEN);
    }
    ~OpensIn() { close(m_inotify); }

    QStringList Names()
    {
        QStringList names;
        alignas(inotify_event) char events[16384];
        for (ssize_t size; (size = read(m_inotify, events, sizeof events)) > 0;) {
            for (ssize_t at = 0; at < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                names << (event->len ? QString::fromUtf8(event->name) : QString());
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

private:
    int m_inotify;
};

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
    void listsInsideAFileOpenNothing_data();
    void listsInsideAFileOpenNothing();
    void stormOfHostileReadsLeavesNothingBehind();
    void fileOfZerosIsReadNoFurtherThanTheBound();
    void cancelledReadGivesUp();
    void answerComesOnceOnTheAskingThread();
    void newRequestOrCancelDropsTheAnswer();
    void probeGoneWhileReading();

private:
    QTemporaryDir m_folder;
    QString m_mp3;
    int m_threads = 0; // the test's own, before any read
    QStringList m_hostile; // playlists under a media file's name, each in a folder of its own
};

void TrackProbeTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_mp3 = MediaFixtures::TaggedTone(m_folder.path(), "tagged.mp3", 3, kTags);
    m_threads = CountOf("task");

    // Each names a file beside it: a pipe nobody writes to, itself, a link to /dev/zero, a media
    // file that would be read as if it were this one.
    const QByteArray concat = "ffconcat version 1.0\nfile ";
    const struct {
        const char* folder;
        const char* name;
        QByteArray text;
    } hostile[] = {
        {"concat naming a pipe", "x.mp3", concat + "t\n"},
        {"concat naming itself", "x.mp3", concat + "x.mp3\n"},
        {"concat naming a link to dev zero", "x.mp3", concat + "z.mp3\n"},
        {"concat naming another media file", "x.mp3", concat + "song.mp3\n"},
        {"HLS naming a pipe", "list.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:3\n#EXTINF:3,\nt\n#EXT-X-ENDLIST\n"},
    };
    for (const auto& [folder, name, text] : hostile) {
        const QString at = m_folder.path() + "/" + folder;
        QVERIFY(QDir().mkpath(at));
        const QByteArray beside = PathToNative(at) + "/";
        QVERIFY(mkfifo((beside + "t").constData(), 0600) == 0);
        QVERIFY(symlink("/dev/zero", (beside + "z.mp3").constData()) == 0);
        QVERIFY(QFile::copy(m_mp3, at + "/song.mp3"));
        m_hostile << MediaFixtures::WriteFile(at, name, text);
    }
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

// Playlists that libavformat would follow, saved under a media file's name: each names other
// files, which the probe never opens (a pipe nobody writes to would hold the read for good, the
// file itself would be opened again and again, a link to /dev/zero read without end). Each is a
// file that cannot be read, and the only open seen in its folder is the probe's own of it.
void TrackProbeTest::listsInsideAFileOpenNothing_data()
{
    QTest::addColumn<QString>("path");
    for (const QString& path : std::as_const(m_hostile))
        QTest::newRow(qPrintable(QFileInfo(path).dir().dirName())) << path;
}

void TrackProbeTest::listsInsideAFileOpenNothing()
{
    QFETCH(QString, path);
    OpensIn opens(QFileInfo(path).path());
    FfmpegTrackProbe probe;
    std::optional<TrackFacts> answer;
    probe.Probe(path, [&](const TrackFacts& facts) { answer = facts; });
    QTRY_VERIFY_WITH_TIMEOUT(answer, 10000);
    QCOMPARE(answer->Kind, TrackFacts::Kinds::Unreadable);
    QVERIFY(answer->Tags.Title.isEmpty());
    QCOMPARE(opens.Names(), QStringList {QFileInfo(path).fileName()});
}

// Ctrl+I held down on hostile entries: every read asked for ends, by the cancel of the next one
// or by its own bounds, and leaves no thread and no descriptor behind.
void TrackProbeTest::stormOfHostileReadsLeavesNothingBehind()
{
    QTRY_COMPARE(CountOf("task"), m_threads); // the reads of the tests before have ended
    const int descriptors = CountOf("fd");

    FfmpegTrackProbe probe;
    int lastAnswered = -1;
    for (int press = 0; press < 1000; ++press) {
        probe.Probe(m_hostile[press % m_hostile.size()], [&lastAnswered, press](const TrackFacts& facts) {
            QCOMPARE(facts.Kind, TrackFacts::Kinds::Unreadable);
            lastAnswered = press;
        });
        QCoreApplication::processEvents();
    }
    QTRY_COMPARE_WITH_TIMEOUT(lastAnswered, 999, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(CountOf("task"), m_threads, 10000);
    QCOMPARE(CountOf("fd"), descriptors);
}

// A file of zeros named .mp3, as a sparse file of 1 GB: libavformat's MP3 reader would look for a
// frame to the file's end, keeping what it read. The read ends at its bound, as a file that cannot
// be read, and gives the memory back.
void TrackProbeTest::fileOfZerosIsReadNoFurtherThanTheBound()
{
    const QString path = m_folder.path() + "/zeros.mp3";
    QFile zeros(path);
    QVERIFY(zeros.open(QIODevice::WriteOnly) && zeros.resize(qint64(1) << 30));
    zeros.close();
    ReadNow(m_mp3); // libavformat loaded
    const qint64 before = ResidentKiB();

    QElapsedTimer clock;
    clock.start();
    const TrackFacts facts = ReadNow(path);
    const qint64 tookMs = clock.elapsed();
    const qint64 after = ResidentKiB();
    qInfo("read for %lld ms; resident memory %lld KiB before, %lld KiB after", tookMs, before, after);
    QCOMPARE(facts.Kind, TrackFacts::Kinds::Unreadable);
    // Bounds of correctness, far above what a bounded read takes: a whole read takes half a minute
    // and keeps 17 MB.
    QVERIFY(tookMs < 10000);
#ifndef __SANITIZE_ADDRESS__
    // (The address sanitizer keeps what is freed in quarantine: there, resident memory tells nothing.)
    QVERIFY(after - before < 4096);
#endif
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
