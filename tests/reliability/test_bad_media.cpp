// Broken and odd files played one after the other through the window, over the real libmpv, with
// "repeat the list" on. A file that cannot be played gives one error box that names it and says
// why, and the list stops there until the user goes on; a damaged file that still plays plays to
// its end and the list moves on. Nothing hangs longer than the engine's open timeout, and the
// clock raises nothing while it waits after a failure.
#include "tests/support/RealEngineWindow.h"

#include "tests/support/MediaFixtures.h"
#include "tests/support/RerunAsNobody.h"
#include "tests/support/TestMain.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The engine gives up on a file after 5 s; a little more for the window's own work.
constexpr qint64 kLongestOpenMs = 6000;
constexpr int kTicksAfterFailure = 5;

// A PCM WAV header for 16-bit mono at 44.1 kHz that announces declaredBytes of samples, followed
// by dataBytes of silence.
QByteArray Wav(int dataBytes, quint32 declaredBytes)
{
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + declaredBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(44100) << quint32(88200) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << declaredBytes;
    return header + QByteArray(dataBytes, '\0');
}

struct Entry {
    QString path;
    bool plays; // a damaged file that still plays; the others fail to open
};




// The error box of a file that would not open: it names the file and gives a reason.
bool NamesFileAndReason(const QString& error, const QString& path)
{
    const QString start = QStringLiteral("Не удаётся открыть \"%1\": ").arg(path);
    return error.startsWith(start) && error.size() > start.size() + 3;
}

} // namespace

class BadMediaTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void playedOneAfterTheOther();
    void unreadableFile();
    void badPlaylistDropped_data();
    void badPlaylistDropped();

private:
    QTemporaryDir m_folder;
    QString m_good;
    QList<Entry> m_corpus;
};

void BadMediaTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    const QString folder = m_folder.path();
    m_good = MediaFixtures::Tone(folder, "good.wav", 440, 0.5);
    const QString song = MediaFixtures::Tone(folder, "song.mp3", 550, 2.0);
    const QString clip = MediaFixtures::Tone(folder, "clip.wav", 660, 1.0);
    QVERIFY(QDir(folder).mkdir("folder.mp3"));
    QCOMPARE(mkfifo(QFile::encodeName(folder + "/fifo.mp3").constData(), 0600), 0);
    m_corpus = {
        {MediaFixtures::WriteFile(folder, "empty.mp3", {}), false},
        {MediaFixtures::WriteFile(folder, "empty.wav", {}), false},
        {MediaFixtures::Truncated(song, folder, "truncated.mp3", 3000), true},
        {MediaFixtures::Truncated(clip, folder, "truncated.wav", 60), false},
        // The header announces 100 MB of samples; one second is there.
        {MediaFixtures::WriteFile(folder, "liar.wav", Wav(88200, 100'000'000)), true},
        {MediaFixtures::WriteFile(folder, "random.mp3", MediaFixtures::RandomBytes(40000)), false},
        {MediaFixtures::WriteFile(folder, "random.wav", MediaFixtures::RandomBytes(40000).mid(7)), false},
        {MediaFixtures::WriteFile(folder, "random.avi", MediaFixtures::RandomBytes(40000).mid(13)), false},
        {MediaFixtures::WriteFile(folder, "text.mp3", "#EXTM3U\nThis is a playlist, not a song.\n"), false},
        {MediaFixtures::WriteFile(folder, "zero seconds.wav", Wav(0, 0)), true},
        {MediaFixtures::WriteFile(folder, "deleted.mp3", "gone before it plays"), false},
        {folder + QStringLiteral("/folder.mp3"), false},
        {folder + QStringLiteral("/fifo.mp3"), false},
        // The kinds common on Linux: real ones play, one that only has the name fails like any other.
        {MediaFixtures::Tone(folder, "tone.flac", 440, 0.3), true},
        {MediaFixtures::Tone(folder, "tone.opus", 440, 0.3), true},
        {MediaFixtures::Tone(folder, "tone.ogg", 440, 0.3), true},
        {MediaFixtures::WriteFile(folder, "text.flac", "#EXTM3U\nThis is a playlist, not a song.\n"), false},
        {MediaFixtures::WriteFile(folder, "random.opus", MediaFixtures::RandomBytes(40000).mid(17)), false},
        {MediaFixtures::WriteFile(folder, "header only.flac", "fLaC" + MediaFixtures::RandomBytes(4000)), false},
        {m_good, true},
    };
}

// The whole corpus in one list, played from the top: Play starts it, the end of a file that plays
// moves on by itself, and after a failure the user presses Next.
void BadMediaTest::playedOneAfterTheOther()
{
    RealEngineWindow real;
    TForm1& window = *real.window;
    Click(window.RadioButton2);
    QCOMPARE(window.RepeatMode, Repeat::List);
    QStringList paths;
    for (const Entry& entry : m_corpus)
        paths.append(entry.path);
    real.dialogs.OpenAnswers.push_back(paths);
    Click(window.Image13);
    QCOMPARE(window.ListBox1->Items(), paths);
    QVERIFY(QFile::remove(m_folder.filePath("deleted.mp3")));

    const auto timed = [](const std::function<void()>& event) {
        QElapsedTimer timer;
        timer.start();
        event();
        return timer.elapsed();
    };
    const QStringList& errors = real.dialogs.Errors;
    qsizetype errorsBefore = 0;
    qint64 took = timed([&] { Click(window.Image1); });
    for (int i = 0; i < m_corpus.size(); ++i) {
        const Entry& entry = m_corpus[i];
        const QByteArray what = entry.path.toUtf8();
        QVERIFY2(took < kLongestOpenMs, what + " took " + QByteArray::number(took) + " ms");
        // Files that play are joined one to the other without a gap, and as the engine plays each
        // to its end at once, the window may have followed it past this one already.
        if (entry.plays && window.ListBox1->ItemIndex() > i)
            continue;
        QCOMPARE(window.ListBox1->ItemIndex(), i);
        QCOMPARE(window.MediaPlayer1.FileName, entry.path);
        if (!entry.plays) {
            QVERIFY2(errors.size() == errorsBefore + 1, what + " gave " + errors.mid(errorsBefore).join('\n').toUtf8());
            QVERIFY2(NamesFileAndReason(errors.last(), entry.path), qPrintable(errors.last()));
            errorsBefore = errors.size();
            QCOMPARE(window.MediaPlayer1.Mode(), TMPModes::mpNotReady);
            // The list waits at the file, and the clock raises nothing meanwhile.
            for (int tick = 0; tick < kTicksAfterFailure; ++tick) {
                ClockBeat(window);
                QTest::qWait(10);
            }
            QVERIFY2(errors.size() == errorsBefore, qPrintable(errors.last()));
            QCOMPARE(window.ListBox1->ItemIndex(), i);
            took = timed([&] { Click(window.Image3); });
            continue;
        }
        QVERIFY2(errors.size() == errorsBefore, what + " gave " + errors.mid(errorsBefore).join('\n').toUtf8());
        if (i + 1 == m_corpus.size())
            break;
        // It plays to its end (at once: the engine does not wait for the clock), and the next tick
        // moves on to the next entry.
        const QDeadlineTimer deadline(10000);
        took = 0;
        while (window.ListBox1->ItemIndex() == i && !deadline.hasExpired()) {
            QTest::qWait(10);
            // The window's own clock runs too, and may have moved on during the wait: a beat
            // then would end the next entry as well, which plays to its end at once.
            if (window.ListBox1->ItemIndex() != i)
                break;
            took = timed([&] { ClockBeat(window); });
            QVERIFY2(took < kLongestOpenMs, "a tick took " + QByteArray::number(took) + " ms");
        }
    }
    // The last file plays, unless the engine, which does not wait for the clock, has already played
    // it to its end and the list has gone on.
    const int last = int(m_corpus.size()) - 1;
    QVERIFY2(window.MediaPlayer1.Mode() == TMPModes::mpPlaying || window.MediaPlayer1.EndReached()
                 || window.ListBox1->ItemIndex() != last,
             "the last file does not play");
}

// A file that the user may not read. Root reads every file, so a test running as root runs this
// one check again as the user "nobody".
void BadMediaTest::unreadableFile()
{
    if (geteuid() == 0)
        return RerunAsNobody(QStringLiteral("unreadableFile"));

    const QString path = MediaFixtures::Tone(m_folder.path(), "unreadable.wav", 440, 0.5);
    QCOMPARE(chmod(QFile::encodeName(path).constData(), 0), 0);
    RealEngineWindow real;
    TForm1& window = *real.window;
    real.dialogs.OpenAnswers.push_back(QStringList {path, m_good});
    Click(window.Image13);
    Click(window.Image1);
    QCOMPARE(real.dialogs.Errors.size(), 1);
    QCOMPARE(real.dialogs.Errors.last(), QStringLiteral("Не удаётся открыть \"%1\": нет прав на его чтение.").arg(path));
    Click(window.Image3);
    QCOMPARE(window.MediaPlayer1.FileName, m_good);
    QCOMPARE(window.MediaPlayer1.Mode(), TMPModes::mpPlaying);
    QCOMPARE(real.dialogs.Errors.size(), 1);
}

// A playlist that cannot be read gives one error box naming it, at once, and adds nothing.
void BadMediaTest::badPlaylistDropped_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("folder") << QStringLiteral("folder.m3u");
    QTest::newRow("pipe") << QStringLiteral("pipe.m3u");
}

void BadMediaTest::badPlaylistDropped()
{
    QFETCH(QString, name);
    const QString path = m_folder.filePath(name);
    if (name == u"folder.m3u")
        QVERIFY(QDir().mkpath(path));
    else if (!QFile::exists(path))
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    RealEngineWindow real;
    TForm1& window = *real.window;

    QElapsedTimer timer;
    timer.start();
    Drop(window, {QUrl::fromLocalFile(m_good), QUrl::fromLocalFile(path), QUrl::fromLocalFile(m_good)});
    QVERIFY2(timer.elapsed() < kLongestOpenMs, QByteArray::number(timer.elapsed()) + " ms");
    QCOMPARE(real.dialogs.Errors.size(), 1);
    QVERIFY2(real.dialogs.Errors.last().startsWith(QStringLiteral("Не удаётся открыть файл %1: ").arg(path)),
             qPrintable(real.dialogs.Errors.last()));
    // What came before the playlist stays, and both views stay parallel.
    QCOMPARE(window.ListBox1->Items(), QStringList {m_good});
    QCOMPARE(window.ListBox2->Items(), QStringList {QStringLiteral("good.wav")});
}

PLAYER_TEST_MAIN(BadMediaTest)
#include "test_bad_media.moc"
