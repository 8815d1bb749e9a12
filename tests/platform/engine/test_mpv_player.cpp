#include "platform/core/BackgroundRequest.h"
#include "platform/core/NativePath.h"
#include "platform/core/WaysIn.h"
#include "platform/engine/LibMpv.h"
#include "platform/engine/MpvMediaPlayer.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/FakeMediaPlayer.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/NoSoundServer.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sound and picture go nowhere, in real time.
const MpvOptions kOutputsOff = {{"ao", "null"}, {"vo", "null"}};

constexpr qint64 kToneMs = 3000;
constexpr qint64 kVideoMs = 2000;

// What a bad input is: made in the test's folder, it gives the FileName to open.
using MakeInput = std::function<QString(const QString& folder)>;

// While this lives the process's real user is "nobody", so that access() answers for that user
// when the tests run as root (who may read any file).
class RealUserNobody {
public:
    RealUserNobody() { m_changed = getuid() == 0 && setreuid(65534, -1) == 0; }
    ~RealUserNobody()
    {
        // The tests after this one would run as another user: better to stop here.
        if (m_changed && setreuid(0, -1) != 0)
            qFatal("the real user could not be set back to root");
    }

private:
    bool m_changed = false;
};

// With nothing open, every member does nothing, raises nothing and reports nothing.
void VerifyNothingOpen(MpvMediaPlayer& player)
{
    player.Play();
    player.Pause();
    player.SetPosition(1000);
    player.Stop();
    QCOMPARE(player.Mode(), TMPModes::mpNotReady);
    QCOMPARE(player.Position(), 0);
    QCOMPARE(player.Length(), 0);
    QVERIFY(!player.EndReached());
}

// How many engines run in this process: each has one core thread.
int EnginesRunning()
{
    int engines = 0;
    for (const QString& thread : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name("/proc/self/task/" + thread + "/comm");
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "mpv/mpv core")
            ++engines;
    }
    return engines;
}

// How many files this process holds open.
int OpenDescriptors()
{
    return QDir("/proc/self/fd").entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size();
}

// An engine of the test's own in place of libmpv, for one player at a time: it takes every setting
// and command, and answers a loadfile as the test scripts it, from a thread of its own after a
// delay, as the real engine answers from its core.
namespace FakeEngine {

enum class Load {
    Refused,     // the loadfile fails at once: the engine never opens the file's URL
    NeverStarts, // the loadfile is taken, and the engine never gets to the file (held elsewhere)
    Loads,       // the file starts and loads
};

struct State {
    std::mutex lock;
    std::deque<mpv_event> events;
    mpv_event current {};
    void (*wakeUp)(void*) = nullptr;
    void* wakeUpContext = nullptr;
    Load load = Load::Loads;
    std::chrono::milliseconds delay {0};
    std::vector<std::thread> answering;
    QMap<QByteArray, uint64_t> observed; // the properties the player observes, by name
    QByteArrayList commands;             // the player's commands, their words joined by spaces
};
State g_state;

// The replies' payloads, alive for as long as the engine.
mpv_event_command g_noResult {};
mpv_event_command g_entryResult {};
mpv_event_start_file g_started {1};
char g_keyName[] = "playlist_entry_id";
char* g_keys[] = {g_keyName};
mpv_node g_values[1] {};
mpv_node_list g_map {1, g_values, g_keys};

void Post(std::initializer_list<mpv_event> events)
{
    {
        const std::lock_guard guard(g_state.lock);
        g_state.events.insert(g_state.events.end(), events);
    }
    if (g_state.wakeUp)
        g_state.wakeUp(g_state.wakeUpContext);
}

mpv_event Reply(uint64_t request, int error, mpv_event_command* result)
{
    return mpv_event {MPV_EVENT_COMMAND_REPLY, error, request, result};
}

int CommandAsync(mpv_handle*, uint64_t request, const char** args)
{
    QByteArrayList words;
    for (const char** word = args; *word; ++word)
        words.append(*word);
    g_state.commands.append(words.join(' '));
    if (std::strcmp(args[0], "loadfile") != 0) {
        Post({Reply(request, 0, &g_noResult)});
        return 0;
    }
    const Load load = g_state.load;
    g_state.answering.emplace_back([request, load, delay = g_state.delay] {
        std::this_thread::sleep_for(delay);
        if (load == Load::Refused)
            Post({Reply(request, MPV_ERROR_OPTION_ERROR, &g_noResult)});
        else if (load == Load::NeverStarts)
            Post({Reply(request, 0, &g_entryResult)});
        else
            Post({Reply(request, 0, &g_entryResult), mpv_event {MPV_EVENT_START_FILE, 0, 0, &g_started},
                  mpv_event {MPV_EVENT_FILE_LOADED, 0, 0, nullptr}});
    });
    return 0;
}

mpv_event* WaitEvent(mpv_handle*, double)
{
    const std::lock_guard guard(g_state.lock);
    g_state.current = mpv_event {MPV_EVENT_NONE, 0, 0, nullptr};
    if (!g_state.events.empty()) {
        g_state.current = g_state.events.front();
        g_state.events.pop_front();
    }
    return &g_state.current;
}

void TerminateDestroy(mpv_handle*)
{
    for (std::thread& thread : g_state.answering)
        thread.join();
    g_state.answering.clear();
    const std::lock_guard guard(g_state.lock);
    g_state.events.clear();
    g_state.wakeUp = nullptr;
}

// The engine reports a new sound output, by the name of its driver; the report holds until the
// player has read it.
void ReportSoundOutput(const char* driver)
{
    static char* name = nullptr;
    static mpv_event_property change {"current-ao", MPV_FORMAT_STRING, &name};
    name = const_cast<char*>(driver);
    Post({mpv_event {MPV_EVENT_PROPERTY_CHANGE, 0, g_state.observed.value("current-ao"), &change}});
}

// The engine reports that the open file stands at its end.
void ReportEndOfMedia()
{
    static int atEnd = 1;
    static mpv_event_property change {"eof-reached", MPV_FORMAT_FLAG, &atEnd};
    Post({mpv_event {MPV_EVENT_PROPERTY_CHANGE, 0, g_state.observed.value("eof-reached"), &change}});
}

// The engine's functions, its answer to a loadfile set as given.
const LibMpv& Functions(Load load, std::chrono::milliseconds delay = {})
{
    g_state.load = load;
    g_state.delay = delay;
    g_state.commands.clear();
    g_values[0].format = MPV_FORMAT_INT64;
    g_values[0].u.int64 = 1;
    g_entryResult.result.format = MPV_FORMAT_NODE_MAP;
    g_entryResult.result.u.list = &g_map;
    static mpv_handle* const handle = reinterpret_cast<mpv_handle*>(&g_state);
    static const LibMpv functions {
        .create = [] { return handle; },
        .initialize = [](mpv_handle*) { return 0; },
        .set_option_string = [](mpv_handle*, const char*, const char*) { return 0; },
        .command = [](mpv_handle*, const char**) { return 0; },
        .command_async = CommandAsync,
        .command_ret = [](mpv_handle*, const char**, mpv_node*) { return 0; },
        .set_property = [](mpv_handle*, const char*, mpv_format, void*) { return 0; },
        .set_property_async = [](mpv_handle*, uint64_t, const char*, mpv_format, void*) { return 0; },
        .get_property = [](mpv_handle*, const char*, mpv_format, void*) { return int(MPV_ERROR_PROPERTY_UNAVAILABLE); },
        .get_property_async = [](mpv_handle*, uint64_t, const char*, mpv_format) { return 0; },
        .observe_property = [](mpv_handle*, uint64_t id, const char* name, mpv_format) {
            g_state.observed[name] = id;
            return 0;
        },
        .wait_event = WaitEvent,
        .set_wakeup_callback = [](mpv_handle*, void (*wakeUp)(void*), void* context) {
            g_state.wakeUp = wakeUp;
            g_state.wakeUpContext = context;
        },
        .terminate_destroy = TerminateDestroy,
        .error_string = [](int) { return "error"; },
        .free_node_contents = [](mpv_node*) {},
        .stream_cb_add_ro = [](mpv_handle*, const char*, void*, mpv_stream_cb_open_ro_fn) { return 0; },
    };
    return functions;
}

} // namespace FakeEngine

} // namespace

Q_DECLARE_METATYPE(MakeInput)
Q_DECLARE_METATYPE(FakeEngine::Load)

class MpvPlayerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_media.isValid());
        const QString folder = m_media.path();
        m_wav = MediaFixtures::Tone(folder, "tone.wav", 440, kToneMs / 1000.0);
        m_mp3 = MediaFixtures::Tone(folder, "tone.mp3", 440, kToneMs / 1000.0);
        m_ogg = MediaFixtures::Tone(folder, "tone.ogg", 440, kToneMs / 1000.0);
        m_wma = MediaFixtures::Tone(folder, "tone.wma", 440, kToneMs / 1000.0);
        m_avi = MediaFixtures::Video(folder, "clip.avi", kVideoMs / 1000.0);
        m_mpg = MediaFixtures::Video(folder, "clip.mpg", kVideoMs / 1000.0);
        m_undecodable = MediaFixtures::Undecodable(m_wav, folder, "undecodable.wav");
        // A file name that is not valid UTF-8 ("t\xE9st.wav" in Latin-1) and one with Cyrillic,
        // spaces and "#": the player hands the engine the file system's bytes.
        m_latin1Name = folder + "/" + PathFromNative("t\xE9st.wav");
        std::filesystem::copy_file(PathToNative(m_wav).toStdString(), PathToNative(m_latin1Name).toStdString());
        m_cyrillicName = folder + QStringLiteral("/Песня #1 (live).mp3");
        QVERIFY(QFile::copy(m_mp3, m_cyrillicName));
        m_startFolder = QDir::currentPath();
    }

    // QTemporaryDir cannot remove a name that is not valid UTF-8.
    void cleanupTestCase() { std::filesystem::remove(PathToNative(m_latin1Name).toStdString()); }

    void cleanup() { QDir::setCurrent(m_startFolder); }

    void playsPausesAndSeeks_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<qint64>("length");
        QTest::newRow("WAV") << m_wav << kToneMs;
        QTest::newRow("MP3") << m_mp3 << kToneMs;
        QTest::newRow("Ogg Vorbis") << m_ogg << kToneMs;
        QTest::newRow("WMA") << m_wma << kToneMs;
        QTest::newRow("AVI video") << m_avi << kVideoMs;
        QTest::newRow("MPEG video") << m_mpg << kVideoMs;
        QTest::newRow("name not valid UTF-8") << m_latin1Name << kToneMs;
        QTest::newRow("Cyrillic, spaces and #") << m_cyrillicName << kToneMs;
    }

    void playsPausesAndSeeks()
    {
        QFETCH(QString, file);
        QFETCH(qint64, length);
        MpvMediaPlayer player(kOutputsOff);
        player.FileName = file;
        player.Open();
        QCOMPARE(player.Mode(), TMPModes::mpStopped);
        QCOMPARE(player.Position(), 0);
        QVERIFY2(qAbs(player.Length() - length) <= 100, qPrintable(QString::number(player.Length())));
        QVERIFY(!player.EndReached());

        player.Play();
        QCOMPARE(player.Mode(), TMPModes::mpPlaying);
        QTRY_VERIFY(player.Position() >= 300);

        player.Pause();
        QCOMPARE(player.Mode(), TMPModes::mpPaused);
        const qint64 pausedAt = player.Position();
        QTest::qWait(300);
        QCOMPARE(player.Position(), pausedAt);

        player.Pause();
        QCOMPARE(player.Mode(), TMPModes::mpPlaying);
        QTRY_VERIFY(player.Position() >= pausedAt + 200);

        // A seek leaves the player stopped at the new place; the position reads it at once.
        player.SetPosition(1500);
        QCOMPARE(player.Mode(), TMPModes::mpStopped);
        QCOMPARE(player.Position(), 1500);
        QTest::qWait(300);
        QCOMPARE(player.Position(), 1500);
        player.Pause();
        QCOMPARE(player.Mode(), TMPModes::mpStopped);

        player.Play();
        QTRY_VERIFY(player.Position() >= 1700);
        player.Stop();
        QCOMPARE(player.Mode(), TMPModes::mpStopped);
        QVERIFY(player.Position() >= 1700);
    }

    void endOfMediaAndRewind_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("MP3") << m_mp3;
        QTest::newRow("AVI video") << m_avi;
    }

    void endOfMediaAndRewind()
    {
        QFETCH(QString, file);
        MpvMediaPlayer player(kOutputsOff);
        player.FileName = file;
        player.Open();
        player.SetPosition(player.Length() - 300);
        player.Play();
        QTRY_VERIFY(player.EndReached());
        QCOMPARE(player.Mode(), TMPModes::mpStopped);
        QCOMPARE(player.Position(), player.Length());
        player.Pause();
        QCOMPARE(player.Mode(), TMPModes::mpStopped);

        // Play at the end starts again from the beginning.
        player.Play();
        QVERIFY(!player.EndReached());
        QCOMPARE(player.Mode(), TMPModes::mpPlaying);
        QCOMPARE(player.Position(), 0);
        QTest::qWait(400);
        QVERIFY(!player.EndReached());
        QVERIFY2(player.Position() > 0 && player.Position() < 1000, qPrintable(QString::number(player.Position())));

        // A seek past the end stops the player there; Play starts from the beginning.
        player.SetPosition(player.Length() + 5000);
        QTest::qWait(300);
        player.Play();
        QTest::qWait(400);
        QVERIFY(!player.EndReached());
        QVERIFY2(player.Position() < 1000, qPrintable(QString::number(player.Position())));
    }

    // Stopped by a seek to the last moments of the media, the engine holds no more sound to play:
    // Play then either ends the media or starts it again, and never hangs at the end.
    void playAfterSeekingToTheLastMoments_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<qint64>("beforeTheEnd");
        QTest::newRow("MP3, 200 ms") << m_mp3 << qint64(200);
        QTest::newRow("MP3, 30 ms") << m_mp3 << qint64(30);
        QTest::newRow("WAV, 30 ms") << m_wav << qint64(30);
        QTest::newRow("AVI video, 30 ms") << m_avi << qint64(30);
    }

    void playAfterSeekingToTheLastMoments()
    {
        QFETCH(QString, file);
        QFETCH(qint64, beforeTheEnd);
        MpvMediaPlayer player(kOutputsOff);
        player.FileName = file;
        player.Open();
        player.SetPosition(player.Length() - beforeTheEnd);
        QTest::qWait(300); // the engine finishes the seek while stopped
        player.Play();
        QTRY_VERIFY(player.EndReached() || (player.Mode() == TMPModes::mpPlaying && player.Position() < 1000));
    }

    // Sought to the very end while stopped and played at once, before the engine has got there:
    // the track starts again from its beginning and plays through to its end.
    void playAtTheVeryEndStartsAgain()
    {
        MpvMediaPlayer player(kOutputsOff);
        player.FileName = m_wav;
        player.Open();
        player.SetPosition(player.Length());
        player.Play();
        QCOMPARE(player.Position(), 0);
        QTRY_VERIFY(player.Mode() == TMPModes::mpPlaying && player.Position() >= kToneMs / 2);
        QTRY_VERIFY_WITH_TIMEOUT(player.EndReached(), kToneMs);
    }

    // A file opened while another plays loads stopped at its start: none of it plays before Play.
    void fileOpenedWhilePlayingWaitsForPlay()
    {
        MpvMediaPlayer player(kOutputsOff);
        player.FileName = m_wav;
        player.Open();
        player.Play();
        player.FileName = m_mp3;
        player.Open();
        QTest::qWait(1500);
        QCOMPARE(player.Mode(), TMPModes::mpStopped);
        player.Play();
        QTest::qWait(300);
        QVERIFY2(player.Position() < 1000, qPrintable(QString::number(player.Position())));
    }

    void badInputs_data()
    {
        QTest::addColumn<MakeInput>("make");
        QTest::addColumn<QString>("reason");
        const auto write = [](const QString& name, const QByteArray& content) {
            return MakeInput([=](const QString& folder) { return MediaFixtures::WriteFile(folder, name, content); });
        };
        QTest::newRow("no file name") << MakeInput([](const QString&) { return QString(); }) << "не задано имя файла";
        QTest::newRow("missing file") << MakeInput([](const QString& folder) { return folder + "/missing.mp3"; })
                                      << "не существует";
        QTest::newRow("empty file") << write("empty.mp3", {}) << "пустой";
        QTest::newRow("random bytes named .mp3") << write("noise.mp3", MediaFixtures::RandomBytes(64 * 1024))
                                                 << "не медиа файл";
        QTest::newRow("text named .mp3") << write("notes.mp3", "Shopping list:\nmilk\nbread\n") << "не медиа файл";
        QTest::newRow("playlist named .mp3") << write("list.mp3", "#EXTM3U\n" + m_wav.toUtf8() + "\n")
                                             << "не медиа файл";
        QTest::newRow("folder") << MakeInput([](const QString& folder) {
            QDir(folder).mkdir("album.mp3");
            return folder + "/album.mp3";
        }) << "каталог";
        QTest::newRow("FIFO") << MakeInput([](const QString& folder) {
            const QString path = folder + "/pipe.mp3";
            mkfifo(PathToNative(path).constData(), 0644);
            return path;
        }) << "не обычный файл";
        QTest::newRow("wildcards") << MakeInput([this](const QString& folder) {
            QFile::copy(m_mp3, folder + "/song.mp3");
            return folder + "/*.mp3";
        }) << "не существует";
        QTest::newRow("URL") << MakeInput([](const QString&) { return QString("http://example.com/song.mp3"); })
                             << "не существует";
        // The engine's protocol for generated sound; here the name of a junk file in the
        // current folder, which is what it means to the player.
        QTest::newRow("protocol name of an existing file") << MakeInput([](const QString& folder) {
            QDir(folder).mkdir("av:");
            MediaFixtures::WriteFile(folder + "/av:", "lavfi:sine", "not a sound");
            QDir::setCurrent(folder);
            return QString("av://lavfi:sine");
        }) << "не медиа файл";
        QTest::newRow("MIDI file") << write("tune.mid", QByteArray("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xFF\x2F\0", 26))
                                   << "MIDI";
        QTest::newRow("audio CD track") << write("Track01.cda", QByteArray(44, 'x')) << "не файл дорожки CD";
    }

    // A bad file gives an error that names it and says why, closes what was open and leaves the
    // player usable: nothing open, every member silent, and the next good file opens.
    void badInputs()
    {
        QFETCH(MakeInput, make);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        // QTemporaryDir leaves pipes behind.
        const auto removeAll = qScopeGuard([&] { std::filesystem::remove_all(PathToNative(folder.path()).toStdString()); });
        const QString input = make(folder.path());
        MpvMediaPlayer player(kOutputsOff);
        player.FileName = m_wav;
        player.Open();
        player.Play();

        player.FileName = input;
        QElapsedTimer timer;
        timer.start();
        const QString error = ErrorOf([&] { player.Open(); });
        // Refused or failed at once, never left waiting for the load to time out.
        QVERIFY2(timer.elapsed() < 2500, qPrintable(QString::number(timer.elapsed())));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY2(error.contains(input), qPrintable(error));
        QCOMPARE(player.LastError(), error);

        QCOMPARE(player.Mode(), TMPModes::mpNotReady);
        VerifyNothingOpen(player);

        player.FileName = m_wav;
        player.Open();
        QCOMPARE(player.Mode(), TMPModes::mpStopped);
        QVERIFY(player.LastError().isEmpty());
    }

    void unreadableFile()
    {
        QTemporaryDir folder;
        const QString path = folder.path() + "/locked.mp3";
        QVERIFY(QFile::copy(m_mp3, path));
        QCOMPARE(chmod(PathToNative(path).constData(), 0), 0);
        QCOMPARE(chmod(PathToNative(folder.path()).constData(), 0755), 0);
        MpvMediaPlayer player(kOutputsOff);
        player.FileName = path;
        const QString error = [&] {
            RealUserNobody nobody;
            return ErrorOf([&] { player.Open(); });
        }();
        QVERIFY2(error.contains("нет прав на его чтение") && error.contains(path), qPrintable(error));
        QCOMPARE(player.Mode(), TMPModes::mpNotReady);
    }

    void silentBeforeAnyOpen()
    {
        MpvMediaPlayer player(kOutputsOff);
        VerifyNothingOpen(player);
    }

    // A file that loads but cannot be played (here its sound output cannot be opened) is closed,
    // and the reason is kept.
    void failureAfterLoading()
    {
        QTemporaryDir folder;
        MpvMediaPlayer player({{"ao", "pcm"}, {"ao-pcm-file", (folder.path() + "/missing/out.wav").toUtf8()}});
        player.FileName = m_wav;
        // The engine opens the sound output only after the file has loaded: Open returns, and the
        // failure comes after it.
        const QString openError = ErrorOf([&] { player.Open(); });
        QVERIFY2(openError.isEmpty(), qPrintable(openError));
        QTRY_COMPARE(player.Mode(), TMPModes::mpNotReady);
        QVERIFY2(player.LastError().contains("вывод звука"), qPrintable(player.LastError()));
        QVERIFY2(player.LastError().contains(m_wav), qPrintable(player.LastError()));
    }

    void failureAfterOpenIsTakenOnce_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("soundOutput"); // the engine's "ao"
        QTest::addColumn<QString>("reason");
        QTest::newRow("streams that cannot be decoded") << m_undecodable << QByteArray("null")
                                                        << "нет ни звука, ни картинки, которые можно проиграть";
        QTest::newRow("no sound server") << m_wav << QByteArray("pulse") << "вывод звука";
    }

    // The file loads, and then the engine gives it up (at once, or once asked to play): the player
    // says why once, names the file, and stands with nothing open, neither playing nor at an end.
    // Each Open of it fails anew.
    void failureAfterOpenIsTakenOnce()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, soundOutput);
        QFETCH(QString, reason);
        NoSoundServer noServer;
        MpvMediaPlayer player({{"ao", soundOutput}, {"vo", "null"}});
        player.FileName = file;

        for (int attempt = 1; attempt <= 2; ++attempt) {
            QCOMPARE(ErrorOf([&] { player.Open(); }), QString());
            player.Play();
            QString failure;
            QTRY_VERIFY((failure += player.TakePlaybackFailure()) != QString());
            QVERIFY2(failure.contains(file) && failure.contains(reason), qPrintable(failure));
            QCOMPARE(player.LastError(), failure);
            QTest::qWait(300);
            QCOMPARE(player.TakePlaybackFailure(), QString());
            VerifyNothingOpen(player);
        }
    }

    // The engine started ahead runs before any Open, and the first Open plays with it rather than
    // starting another.
    void engineStartedAheadServesTheFirstOpen()
    {
        QTRY_COMPARE(EnginesRunning(), 0);
        MpvMediaPlayer player(kOutputsOff);
        player.StartEngineAhead();
        QTRY_COMPARE(EnginesRunning(), 1);
        VerifyNothingOpen(player);

        player.FileName = m_mp3;
        player.Open();
        player.Play();
        QTRY_VERIFY(player.Position() > 0);
        QCOMPARE(player.Mode(), TMPModes::mpPlaying);
        QCOMPARE(EnginesRunning(), 1);
        player.StartEngineAhead(); // the engine runs: nothing more starts
        QCOMPARE(EnginesRunning(), 1);
    }

    // An engine that cannot start ahead says nothing then; the next Open fails with the reason,
    // naming the file, and each later Open tries anew. An engine started ahead and never used
    // ends with the player.
    void engineThatFailsToStartAheadIsReportedByOpen()
    {
        {
            MpvMediaPlayer player({{"ao", "null"}, {"vo", "null"}, {"no-such-setting", "1"}});
            player.StartEngineAhead();
            player.FileName = m_mp3;
            for (int attempt = 1; attempt <= 2; ++attempt) {
                const QString error = ErrorOf([&] { player.Open(); });
                QVERIFY2(error.contains("не принял настройку no-such-setting=1") && error.contains(m_mp3), qPrintable(error));
                QCOMPARE(player.LastError(), error);
                VerifyNothingOpen(player);
            }
        }
        {
            MpvMediaPlayer unused(kOutputsOff);
            unused.StartEngineAhead();
        }
        // The engine's thread has ended when the player has; the system lists it a moment longer.
        QTRY_COMPARE(EnginesRunning(), 0);
    }

    // No way in runs inside Open. Ways in that arrive while the engine is slow to answer (a timer's
    // and the answer of work off the window's thread) are kept and each runs once, after Open has
    // returned, whether the file loaded or failed; the window's thread answers all the while.
    void waysInDuringOpenRunOnceAfterIt_data()
    {
        QTest::addColumn<FakeEngine::Load>("load");
        QTest::newRow("the file loads") << FakeEngine::Load::Loads;
        QTest::newRow("the engine refuses the file") << FakeEngine::Load::Refused;
    }

    void waysInDuringOpenRunOnceAfterIt()
    {
        QFETCH(FakeEngine::Load, load);
        MpvMediaPlayer player(FakeEngine::Functions(load, std::chrono::milliseconds(300)), {});
        QObject owner;
        bool opening = false;
        QStringList sent, ran;
        const auto wayIn = [&](const QString& name) {
            sent.append(name + (opening ? " during Open" : " after Open"));
            WaysIn::Run(&owner, [&, name] { ran.append(name + (opening ? " during Open" : " after Open")); });
        };
        QTimer clock;
        clock.setSingleShot(true);
        QObject::connect(&clock, &QTimer::timeout, &owner, [&] { wayIn("the clock"); });
        clock.start(50);
        BackgroundRequest<int> work;
        work.Start([](const std::atomic<bool>&) { return 1; }, [&](int) { ran.append(QStringLiteral("the work's answer") + (opening ? " during Open" : " after Open")); });
        int ticks = 0;
        QTimer answers;
        QObject::connect(&answers, &QTimer::timeout, [&] { ticks += opening; });
        answers.start(10);

        opening = true;
        player.FileName = m_wav;
        const QString error = ErrorOf([&] { player.Open(); });
        opening = false;
        QCOMPARE(error.isEmpty(), load == FakeEngine::Load::Loads);
        QCOMPARE(player.Mode(), load == FakeEngine::Load::Loads ? TMPModes::mpStopped : TMPModes::mpNotReady);
        QCOMPARE(sent, QStringList {"the clock during Open"});
        QVERIFY2(ran.isEmpty(), qPrintable(ran.join(", ")));
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        QTest::qWait(200);
        ran.sort();
        QCOMPARE(ran, (QStringList {"the clock after Open", "the work's answer after Open"}));
    }

    // A file the engine gives up before it has opened the file's URL is closed by the player: when
    // the engine refuses it, and when the load times out before the engine gets to it.
    void fileTheEngineNeverOpensIsClosed_data()
    {
        QTest::addColumn<FakeEngine::Load>("load");
        QTest::addColumn<QString>("reason");
        QTest::newRow("refused") << FakeEngine::Load::Refused << "не удалось загрузить";
        QTest::newRow("timed out") << FakeEngine::Load::NeverStarts << "не загрузился";
    }

    void fileTheEngineNeverOpensIsClosed()
    {
        QFETCH(FakeEngine::Load, load);
        QFETCH(QString, reason);
        MpvMediaPlayer player(FakeEngine::Functions(load), {});
        player.FileName = m_wav;
        const int before = OpenDescriptors();
        for (int attempt = 1; attempt <= 2; ++attempt) {
            const QString error = ErrorOf([&] { player.Open(); });
            QVERIFY2(error.contains(reason) && error.contains(m_wav), qPrintable(error));
        }
        QTRY_COMPARE(OpenDescriptors(), before);
    }

    // A file that has lost its sound output asks for it again every few seconds; each time the
    // engine reopens it, a seek to where the file stands follows at once, as at an open, so that
    // the engine does not stay silent and still on the new output.
    void lostSoundOutputIsReopenedWithASeek()
    {
        MpvMediaPlayer player(FakeEngine::Functions(FakeEngine::Load::Loads), {});
        player.FileName = m_wav;
        player.Open();
        for (const char* driver : {"pulse", "null"}) {
            FakeEngine::ReportSoundOutput(driver);
            QCOMPARE(player.TakePlaybackFailure(), QString()); // reads the engine's news
        }
        FakeEngine::g_state.commands.clear();
        QTRY_VERIFY_WITH_TIMEOUT(FakeEngine::g_state.commands.contains("ao-reload"), 5000);
        const QByteArrayList& commands = FakeEngine::g_state.commands;
        QCOMPARE(commands.mid(commands.indexOf("ao-reload"), 2), (QByteArrayList {"ao-reload", "seek 0 relative exact"}));
        QCOMPARE(player.Mode(), TMPModes::mpStopped);
    }

    // A track that has ended, followed by a file that cannot be opened, stays in the engine until
    // the last of its sound has been heard, then stops; a file opened before then replaces it, and
    // no stop comes after that file.
    void endedTrackPlaysOutBeforeItStops_data()
    {
        QTest::addColumn<bool>("openAnother");
        QTest::newRow("nothing opened after") << false;
        QTest::newRow("another file opened after") << true;
    }

    void endedTrackPlaysOutBeforeItStops()
    {
        QFETCH(bool, openAnother);
        MpvMediaPlayer player(FakeEngine::Functions(FakeEngine::Load::Loads), {});
        player.FileName = m_wav;
        player.Open();
        player.Play();
        FakeEngine::ReportEndOfMedia();
        QTRY_VERIFY(player.EndReached());

        FakeEngine::g_state.commands.clear();
        player.FileName = m_media.path() + "/missing.mp3";
        QVERIFY(ErrorOf([&] { player.Open(); }).contains("не существует"));
        QCOMPARE(player.Mode(), TMPModes::mpNotReady);
        QCOMPARE(FakeEngine::g_state.commands, QByteArrayList {});
        if (openAnother) {
            player.FileName = m_mp3;
            player.Open();
        }
        QTest::qWait(800);
        const QByteArrayList& commands = FakeEngine::g_state.commands;
        if (openAnother)
            QVERIFY2(!commands.contains("stop") && commands.last().startsWith("loadfile"), commands.join(", ").constData());
        else
            QCOMPARE(commands, QByteArrayList {"stop"});
    }

    // The fake that the window's tests use follows the real engine, step by step.
    void fakeFollowsTheEngine()
    {
        const auto run = [&](TMediaPlayer& player, const std::function<void()>& playToEnd) {
            QStringList states;
            // withPosition: where the player stands, for steps that put it at a known place.
            const auto step = [&](const QString& name, const std::function<void()>& action, bool withPosition = false) {
                ErrorOf(action);
                QString state = QStringLiteral("%1: mode %2, end %3").arg(name).arg(int(player.Mode())).arg(player.EndReached());
                if (withPosition) {
                    const qint64 position = player.Position();
                    state += position == player.Length() ? QStringLiteral(", at the end") : QStringLiteral(", at %1").arg(position);
                }
                states.append(state);
            };
            step("Play before Open", [&] { player.Play(); });
            step("Open", [&] { player.FileName = m_mp3; player.Open(); }, true);
            step("Pause while stopped", [&] { player.Pause(); });
            step("Play", [&] { player.Play(); });
            step("Pause", [&] { player.Pause(); });
            step("Pause again", [&] { player.Pause(); });
            step("Stop", [&] { player.Stop(); });
            step("Play after Stop", [&] { player.Play(); });
            step("Seek", [&] { player.SetPosition(1000); }, true);
            step("Play to the end", playToEnd, true);
            step("Pause at the end", [&] { player.Pause(); });
            step("Play at the end", [&] { player.Play(); }, true);
            step("failed Open", [&] { player.FileName = m_media.path() + "/missing.mp3"; player.Open(); });
            step("Play after a failed Open", [&] { player.Play(); });
            return states;
        };

        FakeMediaPlayer fake;
        fake.Lengths[m_mp3] = kToneMs;
        fake.FailingFiles.insert(m_media.path() + "/missing.mp3");
        const QStringList fakeStates = run(fake, [&] { fake.Play(); fake.FinishMedia(); });
        QCOMPARE(fake.Calls.first(), "Play");
        QCOMPARE(fake.Calls.at(1), "Open " + m_mp3);
        QVERIFY(fake.Calls.contains("Seek 1000"));

        MpvMediaPlayer engine(kOutputsOff);
        const QStringList engineStates = run(engine, [&] {
            engine.SetPosition(engine.Length() - 200);
            engine.Play();
            QTRY_VERIFY(engine.EndReached());
        });
        QCOMPARE(fakeStates, engineStates);
    }

private:
    QTemporaryDir m_media;
    QString m_wav, m_mp3, m_ogg, m_wma, m_avi, m_mpg;
    QString m_undecodable; // a WAV whose header names MP3: it opens, and nothing in it decodes
    QString m_latin1Name, m_cyrillicName;
    QString m_startFolder;
};

PLAYER_TEST_MAIN(MpvPlayerTest)
#include "test_mpv_player.moc"
