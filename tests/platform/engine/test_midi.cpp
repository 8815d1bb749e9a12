// MIDI files through the real engine and the real FluidSynth: the MIDI
// files are written by the test (a few notes, a tempo change halfway), and the sound the engine
// would have played is written to a WAV file by its pcm output.
#include "platform/core/NativePath.h"
#include "platform/core/PlatformError.h"
#include "platform/engine/MidiFile.h"
#include "platform/engine/MidiStream.h"
#include "platform/engine/MpvMediaPlayer.h"
#include "platform/engine/MpvOutputVolume.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/RealEngineWindow.h"
#include "tests/support/TestMain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace {

constexpr int kDivision = 480;
constexpr int kSampleRate = 44100;
// Eight quarter notes: four at 120 a minute (2 s), then four at 240 (1 s).
constexpr qint64 kLengthMs = 3000;
constexpr int kAudible = 328; // -40 dB of full scale

QByteArray VariableLength(quint32 value)
{
    QByteArray bytes(1, char(value & 0x7F));
    while (value >>= 7)
        bytes.prepend(char(0x80 | (value & 0x7F)));
    return bytes;
}

QByteArray Chunk(const char* id, const QByteArray& body)
{
    QByteArray chunk(id);
    chunk.append(char(body.size() >> 24)).append(char(body.size() >> 16)).append(char(body.size() >> 8)).append(char(body.size()));
    return chunk + body;
}

QByteArray Header(int format, int tracks, int division = kDivision)
{
    const char body[] = {0, char(format), char(tracks >> 8), char(tracks), char(division >> 8), char(division)};
    return Chunk("MThd", QByteArray(body, sizeof body));
}

QByteArray Tempo(quint32 microseconds)
{
    return QByteArray("\xFF\x51\x03", 3) + char(microseconds >> 16) + char(microseconds >> 8) + char(microseconds);
}

const QByteArray kEnd("\x00\xFF\x2F\x00", 4);

// The tempo track: 120 a minute, 240 from the fifth quarter.
QByteArray TempoTrack()
{
    return VariableLength(0) + Tempo(500000) + VariableLength(4 * kDivision) + Tempo(250000) + VariableLength(4 * kDivision) + kEnd;
}

// The bytes of one quarter of the note track.
constexpr int kQuarterBytes = 13;

// Eight short notes of an organ, which falls silent at once when let go: each sounds for the
// first eighth of its quarter. afterFirstNote: events (with their deltas) put between the first
// note's end and the rest of its quarter.
QByteArray NoteTrack(const QByteArray& afterFirstNote = {})
{
    QByteArray track = VariableLength(0) + QByteArray("\xC0\x10", 2);
    for (int i = 0; i < 8; ++i) {
        track += VariableLength(0) + QByteArray("\x90\x45\x70", 3);
        track += VariableLength(kDivision / 8) + QByteArray("\x80\x45\x40", 3);
        if (i == 0)
            track += afterFirstNote;
        track += VariableLength(kDivision * 7 / 8);
        track += QByteArray("\xB0\x40\x00", 3); // a pedal up that ends the quarter
    }
    return track + kEnd;
}

QByteArray Song(const QByteArray& afterFirstNote = {})
{
    return Header(1, 2) + Chunk("MTrk", TempoTrack()) + Chunk("MTrk", NoteTrack(afterFirstNote));
}

// The 16-bit samples of the data chunk of a WAV file written by the engine.
QList<qint16> SamplesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const qsizetype data = bytes.indexOf("data");
    QList<qint16> samples;
    for (qsizetype i = data + 8; data >= 0 && i + 1 < bytes.size(); i += 2)
        samples.append(qFromLittleEndian<qint16>(bytes.constData() + i));
    return samples;
}

int Peak(const QList<qint16>& samples, qsizetype from = 0, qsizetype to = -1)
{
    int peak = 0;
    for (qsizetype i = from; i < (to < 0 ? samples.size() : std::min(to, samples.size())); ++i)
        peak = std::max(peak, std::abs(int(samples[i])));
    return peak;
}

// Milliseconds from the start of the recording to the first audible sample from fromMs on; -1 if
// none.
double FirstSoundMs(const QList<qint16>& samples, double fromMs = 0)
{
    for (qsizetype i = qsizetype(fromMs * kSampleRate / 1000) * 2; i < samples.size(); ++i) {
        if (std::abs(int(samples[i])) > kAudible)
            return (i / 2) * 1000.0 / kSampleRate;
    }
    return -1;
}

MpvOptions Recording(const QString& wav)
{
    return {{"ao", "pcm"}, {"ao-pcm-file", wav.toUtf8()}, {"ao-pcm-waveheader", "yes"},
            {"audio-format", "s16"}, {"audio-samplerate", "44100"}, {"vo", "null"}};
}

} // namespace

class MidiTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_media.isValid());
        m_song = MediaFixtures::WriteFile(m_media.path(), "song.mid", Song());
        if (MidiStream::SoundFontIn().isEmpty())
            QFAIL("no SoundFont installed: run scripts/install-deps.sh");
    }

    // The length comes from the tempo map, and the file plays to its end audibly; muted, it plays
    // as long in silence.
    void playsAudiblyForItsLength_data()
    {
        QTest::addColumn<bool>("muted");
        QTest::newRow("at full level") << false;
        QTest::newRow("muted") << true;
    }

    void playsAudiblyForItsLength()
    {
        QFETCH(bool, muted);
        QTemporaryDir folder;
        const QString heard = folder.filePath("heard.wav");
        {
            MpvMediaPlayer player(Recording(heard));
            MpvOutputVolume volume(player);
            player.FileName = m_song;
            player.Open();
            QVERIFY2(std::abs(player.Length() - kLengthMs) <= 50, qPrintable(QString::number(player.Length())));
            if (muted)
                volume.SetVolume(0);
            player.Play();
            QTRY_VERIFY_WITH_TIMEOUT(player.EndReached(), 20000);
        }
        const QList<qint16> samples = SamplesOf(heard);
        const double seconds = samples.size() / 2.0 / kSampleRate;
        QVERIFY2(std::abs(seconds * 1000 - kLengthMs) <= 100, qPrintable(QString::number(seconds)));
        if (muted) {
            QCOMPARE(Peak(samples), 0);
        } else {
            QVERIFY2(Peak(samples) > kAudible, qPrintable(QString::number(Peak(samples))));
            QVERIFY2(FirstSoundMs(samples) < 50, qPrintable(QString::number(FirstSoundMs(samples))));
        }
    }

    // A name that is not UTF-8 is found by its bytes: the file is taken for MIDI and plays.
    void nameThatIsNotUtf8Plays()
    {
        const QByteArray name = PathToNative(m_media.path()) + "/\xff\xfe song.mid";
        const QString song = MediaFixtures::WriteFileAt(PathFromNative(name), Song());
        const auto removeSong = qScopeGuard([&] { unlink(name.constData()); });
        QTemporaryDir folder;
        const QString heard = folder.filePath("heard.wav");
        {
            MpvMediaPlayer player(Recording(heard));
            player.FileName = song;
            player.Open();
            QVERIFY2(std::abs(player.Length() - kLengthMs) <= 50, qPrintable(QString::number(player.Length())));
            player.Play();
            QTRY_VERIFY_WITH_TIMEOUT(player.EndReached(), 20000);
        }
        const QList<qint16> samples = SamplesOf(heard);
        QVERIFY2(Peak(samples) > kAudible, qPrintable(QString::number(Peak(samples))));
    }

    // A seek into the faster half plays from there: the next note starts where the tempo map puts
    // it (150 ms after 2350 ms), not where the first tempo would (75 ms).
    void seekPlaysFromThere()
    {
        QTemporaryDir folder;
        const QString heard = folder.filePath("heard.wav");
        {
            MpvMediaPlayer player(Recording(heard));
            player.FileName = m_song;
            player.Open();
            player.SetPosition(2350);
            player.Play();
            QTRY_VERIFY_WITH_TIMEOUT(player.EndReached(), 20000);
        }
        const QList<qint16> samples = SamplesOf(heard);
        const double onset = FirstSoundMs(samples);
        QVERIFY2(std::abs(onset - 150) <= 50, qPrintable(QString::number(onset)));
        QVERIFY2(std::abs(samples.size() / 2.0 / kSampleRate * 1000 - 650) <= 100, qPrintable(QString::number(samples.size())));
    }

    // A channel pressure (aftertouch) event has one data byte: put between the first two notes, it
    // changes neither the length nor when the second note sounds (500 ms; the first one is silent
    // from 63 ms).
    void channelPressureKeepsTheTiming()
    {
        const QString pressed = MediaFixtures::WriteFile(m_media.path(), "pressure.mid", Song(VariableLength(0) + "\xD0\x40"));
        QTemporaryDir folder;
        const QString heard = folder.filePath("heard.wav");
        {
            MpvMediaPlayer player(Recording(heard));
            player.FileName = pressed;
            player.Open();
            QVERIFY2(std::abs(player.Length() - kLengthMs) <= 50, qPrintable(QString::number(player.Length())));
            player.Play();
            QTRY_VERIFY_WITH_TIMEOUT(player.EndReached(), 20000);
        }
        const double secondNote = FirstSoundMs(SamplesOf(heard), 250);
        QVERIFY2(std::abs(secondNote - 500) <= 50, qPrintable(QString::number(secondNote)));
    }

    // Paused, the position stands (the engine plays in real time here: its pcm output would not);
    // resumed, the rest plays to the end.
    void pauseHoldsThePosition()
    {
        MpvMediaPlayer player({{"ao", "null"}, {"vo", "null"}});
        player.FileName = m_song;
        player.Open();
        player.Play();
        QTRY_VERIFY(player.Position() >= 1000);
        player.Pause();
        const qint64 at = player.Position();
        QTest::qWait(500);
        QCOMPARE(player.Position(), at);
        QCOMPARE(player.Mode(), TMPModes::mpPaused);
        player.Pause();
        QTRY_VERIFY_WITH_TIMEOUT(player.EndReached(), 20000);
        QCOMPARE(player.Position(), player.Length());
    }

    // At the end of a MIDI track the window follows its repeat mode as for any other file.
    void endOfTrackFollowsRepeatMode_data()
    {
        QTest::addColumn<Repeat>("repeatMode");
        QTest::addColumn<QString>("nextFile");
        QTest::addColumn<TMPModes>("mode");
        QTest::newRow("repeat the list") << Repeat::List << "second.mid" << TMPModes::mpPlaying;
        QTest::newRow("repeat the track") << Repeat::Track << "song.mid" << TMPModes::mpPlaying;
        QTest::newRow("no repeat") << Repeat::None << "song.mid" << TMPModes::mpStopped;
    }

    void endOfTrackFollowsRepeatMode()
    {
        QFETCH(Repeat, repeatMode);
        QFETCH(QString, nextFile);
        QFETCH(TMPModes, mode);
        const QString second = MediaFixtures::WriteFile(m_media.path(), "second.mid", Song());
        RealEngineWindow real(Pace::RealTime, {m_song, second});
        TForm1& window = *real.window;
        TMediaPlayer& player = real.player;
        window.RepeatMode = repeatMode;
        Click(window.Image1);
        QTRY_VERIFY(window.TrackLength > 0);
        // The first play is over once it is seen near its end, or seen already past it: the engine
        // joins what follows with no gap, so on a loaded machine a late look finds the position
        // back at the start (of the next file, or of this one again).
        qint64 furthest = 0;
        const auto firstPlayEnded = [&] {
            const qint64 at = player.Position();
            furthest = std::max(furthest, at);
            return at >= kLengthMs - 400 || at + 1000 < furthest || player.FileName.section('/', -1) != m_song.section('/', -1);
        };
        QTRY_VERIFY2_WITH_TIMEOUT(firstPlayEnded(),
                                  qPrintable(QStringLiteral("at %1 ms of %2, furthest %3").arg(player.Position()).arg(player.FileName).arg(furthest)),
                                  20000);
        // The next file is seen playing, or the same one again from its start. (On a loaded machine
        // the check may come late: the next file has then played on, so only its name counts.)
        const auto repeatModeApplied = [&] {
            if (player.FileName.section('/', -1) != nextFile)
                return false;
            if (mode == TMPModes::mpPlaying)
                return player.Mode() == TMPModes::mpPlaying && (nextFile != m_song.section('/', -1) || player.Position() < 1000);
            return player.Mode() == TMPModes::mpStopped && window.Image6->x() >= 377;
        };
        QTRY_VERIFY_WITH_TIMEOUT(repeatModeApplied(), 20000);
        QVERIFY2(real.dialogs.Errors.isEmpty(), qPrintable(real.dialogs.Errors.join('\n')));
    }

    // A folder added with the add-folder button takes its MIDI files by their mask, in the designed
    // order of the masks, and the list plays them one after the other with the other media.
    void folderOfMidiFilesPlaysInOrder()
    {
        QTemporaryDir folder;
        MediaFixtures::WriteFile(folder.path(), "c.mid", Song());
        MediaFixtures::WriteFile(folder.path(), "a.MID", Song());
        MediaFixtures::Tone(folder.path(), "b.wav", 440, 0.5);
        RealEngineWindow real(Pace::Untimed);
        TForm1& window = *real.window;
        real.dialogs.DirectoryAnswers = {folder.path()};
        Click(window.Image12);
        QCOMPARE(window.ListBox2->Items(), QStringList({"b.wav", "a.MID", "c.mid"}));

        // Every entry the window starts, opened or joined, is selected in the list: each start is
        // recorded as it happens, however fast or slow the machine plays.
        window.ListBox1->SetItemIndex(0);
        window.ListBox2->SetItemIndex(0);
        QStringList started;
        QObject::connect(window.ListBox2->selectionModel(), &QItemSelectionModel::currentChanged, &window,
                         [&](const QModelIndex& row) {
                             if (row.isValid())
                                 started << window.ListBox2->Item(row.row());
                         });
        Click(window.Image1);
        QTRY_VERIFY_WITH_TIMEOUT(started.size() >= 3, 60000);
        QVERIFY2(real.dialogs.Errors.isEmpty(), qPrintable(real.dialogs.Errors.join('\n')));
        QCOMPARE(started.mid(0, 3), QStringList({"a.MID", "c.mid", "b.wav"}));
    }

    // Broken files give a clear error, or their playable part: never a crash or a hang.
    void brokenFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("lengthMs"); // -1: an error
        const QByteArray song = Song();
        const QByteArray notes = NoteTrack();
        QTest::newRow("whole") << song << kLengthMs;
        QByteArray rmid = "RIFF" + QByteArray(4, '\0') + "RMIDdata" + QByteArray(4, '\0') + song;
        qToLittleEndian<quint32>(quint32(song.size()), rmid.data() + 16);
        qToLittleEndian<quint32>(quint32(rmid.size() - 8), rmid.data() + 4);
        QTest::newRow("as RIFF RMID") << rmid << kLengthMs;
        QTest::newRow("truncated in the last note") << song.left(song.size() - 12) << qint64(2750);
        QTest::newRow("track length past the end") << Header(0, 1) + Chunk("MTrk", notes).left(8 + 3 + 4 * kQuarterBytes) << qint64(2000);
        QTest::newRow("running status at a track's start")
            << Header(0, 1) + Chunk("MTrk", VariableLength(0) + QByteArray("\x45\x70", 2) + notes) << qint64(-1);
        QTest::newRow("zero tracks") << Header(1, 0) << qint64(-1);
        QTest::newRow("65,535 tracks announced, one there") << Header(1, 65535) + Chunk("MTrk", notes) << qint64(8 * 500);
        QTest::newRow("a tempo of 0 is left out")
            << Header(1, 2) + Chunk("MTrk", VariableLength(0) + Tempo(0) + kEnd) + Chunk("MTrk", notes) << qint64(8 * 500);
        QTest::newRow("header only") << Header(0, 1) << qint64(-1);
        QTest::newRow("header cut short") << Header(0, 1).left(10) << qint64(-1);
        QTest::newRow("format 2") << Header(2, 1) + Chunk("MTrk", notes) << qint64(-1);
        QTest::newRow("SMPTE timing") << Header(0, 1, 0xE728) + Chunk("MTrk", notes) << qint64(-1);
        QTest::newRow("no notes") << Header(0, 1) + Chunk("MTrk", VariableLength(0) + Tempo(500000) + kEnd) << qint64(-1);
    }

    void brokenFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, lengthMs);
        try {
            const MidiFile midi = ReadMidiFile(bytes);
            QVERIFY2(lengthMs >= 0, "read a file that should have been refused");
            QCOMPARE(midi.LengthMs(), lengthMs);
            // What the synthesizer gets reads back the same.
            QCOMPARE(ReadMidiFile(midi.playable).LengthMs(), lengthMs);
        } catch (const PlatformError& error) {
            QVERIFY2(lengthMs < 0, qPrintable(error.Message()));
        }
    }

    // The engine gets the same: a broken file fails to open with the reader's reason.
    void brokenFileFailsToOpen()
    {
        const QString broken = MediaFixtures::WriteFile(m_media.path(), "broken.mid", Header(1, 0));
        MpvMediaPlayer player({{"ao", "null"}, {"vo", "null"}});
        player.FileName = broken;
        try {
            player.Open();
            QFAIL("a MIDI file without tracks opened");
        } catch (const PlatformError& error) {
            QVERIFY2(error.Message().contains("без дорожек"), qPrintable(error.Message()));
        }
        QCOMPARE(player.Mode(), TMPModes::mpNotReady);
    }

    // A file made to hold more events or tempo changes than any piece of music is refused with a
    // clear reason; it is read off the window's thread, and the window answers all the while: its
    // timer never waits 100 ms (a bound of correctness, not of speed: the file took 17 s and
    // 950 MB when it was read on the window's thread).
    void crowdedFileIsRefusedWhileTheWindowAnswers_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QByteArray note = VariableLength(1) + QByteArray("\x45\x70", 2); // running status
        QTest::newRow("too many events")
            << Header(0, 1) + Chunk("MTrk", VariableLength(0) + "\x90\x45\x70" + note.repeated(MidiFile::kMaxEvents) + kEnd)
            << "со слишком многими событиями";
        QTest::newRow("too many tempo changes")
            << Header(1, 2) + Chunk("MTrk", (VariableLength(1) + Tempo(500000)).repeated(MidiFile::kMaxTempoChanges + 1) + kEnd)
                   + Chunk("MTrk", NoteTrack())
            << "со слишком многими сменами темпа";
        // The budget is the file's: tracks each under it, together over it.
        const QByteArray halfOfTheEvents = Chunk("MTrk", VariableLength(0) + "\x90\x45\x70" + note.repeated(MidiFile::kMaxEvents / 2) + kEnd);
        QTest::newRow("too many events, split over two tracks")
            << Header(1, 2) + halfOfTheEvents + halfOfTheEvents << "со слишком многими событиями";
        const QByteArray halfOfTheTempoChanges = Chunk("MTrk", (VariableLength(1) + Tempo(500000)).repeated(MidiFile::kMaxTempoChanges / 2 + 1) + kEnd);
        QTest::newRow("too many tempo changes, split over two tracks")
            << Header(1, 3) + halfOfTheTempoChanges + halfOfTheTempoChanges + Chunk("MTrk", NoteTrack())
            << "со слишком многими сменами темпа";
    }

    void crowdedFileIsRefusedWhileTheWindowAnswers()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString crowded = MediaFixtures::WriteFile(m_media.path(), "crowded.mid", bytes);
        MpvMediaPlayer player({{"ao", "null"}, {"vo", "null"}});
        player.FileName = m_song; // the engine and the synthesizer started before
        player.Open();

        QElapsedTimer clock;
        qint64 last = 0, longestWait = 0;
        const auto answer = [&] {
            longestWait = std::max(longestWait, clock.elapsed() - last);
            last = clock.elapsed();
        };
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, answer);
        tick.start(10);
        clock.start();
        player.FileName = crowded;
        const QString error = ErrorOf([&] { player.Open(); });
        answer();
        QVERIFY2(error.contains(reason) && error.contains(crowded), qPrintable(error));
        QVERIFY2(longestWait < 100, qPrintable(QStringLiteral("the window did not answer for %1 ms").arg(longestWait)));
        QCOMPARE(player.Mode(), TMPModes::mpNotReady);
    }

    void soundFontChoice()
    {
        QTemporaryDir folder;
        QCOMPARE(MidiStream::SoundFontIn(folder.path()), QString());
        MediaFixtures::WriteFile(folder.path(), "TimGM6mb.sf2", "sfbk");
        QCOMPARE(MidiStream::SoundFontIn(folder.path()), folder.filePath("TimGM6mb.sf2"));
        MediaFixtures::WriteFile(folder.path(), "FluidR3_GM.sf2", "sfbk");
        QCOMPARE(MidiStream::SoundFontIn(folder.path()), folder.filePath("FluidR3_GM.sf2"));
    }

private:
    QTemporaryDir m_media;
    QString m_song;
};

PLAYER_TEST_MAIN(MidiTest)
#include "test_midi.moc"
