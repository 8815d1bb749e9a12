// Audio CD track files (".cda"): the shortcut to one track of the disc in the drive, or of the CD
// image chosen in its place. Without a disc, with a drive or an image that cannot be read, with a
// file that is not a track file, or naming a track the disc does not have, the open fails with the
// reason and nothing is open. A generated image is heard, track after track, on a sound server of
// the test's own.
#include "platform/core/NativePath.h"
#include "platform/controls/TApplication.h"
#include "platform/core/PlatformError.h"
#include "platform/engine/CdTrack.h"
#include "platform/engine/EngineSource.h"
#include "platform/engine/MpvMediaPlayer.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/PrivateSoundServer.h"
#include "tests/support/RealEngineWindow.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

#include <sys/stat.h>

namespace {

constexpr int kSampleRate = 44100;
constexpr int kFramesPerSecond = 75;        // a CD's sectors of sound, 2352 bytes each
constexpr int kBytesPerFrame = 2352;

// The tracks of the generated image: a tone each, lengths in whole sectors.
struct Tone {
    int Hz;
    double Seconds;
};
constexpr Tone kTracks[] = {{440, 1.0}, {660, 1.6}, {990, 1.2}};

QByteArray CdTrackFile(int track, const char* magic = "CDDA", int size = 44)
{
    QByteArray bytes("RIFF");
    bytes += QByteArray("\x24\x00\x00\x00", 4) + magic + "fmt " + QByteArray("\x18\x00\x00\x00\x01\x00", 6);
    bytes += char(track) + QByteArray(1, '\0');
    bytes += QByteArray(20, '\x07');
    bytes.resize(size, '\0');
    return bytes;
}

// A cue sheet of one .bin file, its tracks starting at these seconds, each of this kind.
QByteArray CueSheet(const QByteArray& bin, const QList<double>& starts, const QByteArray& kind = "AUDIO")
{
    QByteArray sheet = "FILE \"" + bin + "\" BINARY\r\n";
    for (int i = 0; i < starts.size(); ++i) {
        const int frames = qRound(starts[i] * kFramesPerSecond);
        sheet += QStringLiteral("  TRACK %1 ").arg(i + 1, 2, 10, QLatin1Char('0')).toLatin1() + kind + "\r\n"
            + QStringLiteral("    INDEX 01 %1:%2:%3\r\n")
                  .arg(frames / kFramesPerSecond / 60, 2, 10, QLatin1Char('0'))
                  .arg(frames / kFramesPerSecond % 60, 2, 10, QLatin1Char('0'))
                  .arg(frames % kFramesPerSecond, 2, 10, QLatin1Char('0'))
                  .toLatin1();
    }
    return sheet;
}

// The image of kTracks in the folder: cd.bin, their sound as raw 16-bit stereo samples at
// 44.1 kHz, little-endian as a disc holds them, made by ffmpeg; and cd.cue. Gives the cue's path,
// or an empty one when ffmpeg failed. (ffmpeg writes to its output, as it would take a name that
// is not UTF-8 for another.)
QString ToneImage(const QString& folder)
{
    QStringList arguments {"-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
    QList<double> starts;
    double start = 0;
    for (const Tone& tone : kTracks) {
        arguments += {"-f", "lavfi", "-i",
                      QStringLiteral("sine=frequency=%1:duration=%2:sample_rate=%3").arg(tone.Hz).arg(tone.Seconds).arg(kSampleRate)};
        starts.append(start);
        start += tone.Seconds;
    }
    arguments += {"-filter_complex", "[0][1][2]concat=n=3:v=0:a=1", "-ac", "2", "-f", "s16le", "pipe:1"};
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", arguments);
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        qWarning("ffmpeg: %s", ffmpeg.readAllStandardError().constData());
        return {};
    }
    MediaFixtures::WriteFile(folder, "cd.bin", ffmpeg.readAllStandardOutput());
    return MediaFixtures::WriteFile(folder, "cd.cue", CueSheet("cd.bin", starts));
}

// A folder for images, named "CD, été" in Latin-1 bytes (not UTF-8, with a comma), in the test's
// folder, and removed at the end with its files: Qt cannot name them to remove them.
class ImageFolder {
public:
    explicit ImageFolder(const QString& parent) : m_path(parent + u'/' + PathFromNative("CD, \xE9t\xE9"))
    {
        std::filesystem::create_directory(PathToNative(m_path).toStdString());
    }
    ~ImageFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(PathToNative(m_path).toStdString(), error);
    }
    ImageFolder(const ImageFolder&) = delete;
    ImageFolder& operator=(const ImageFolder&) = delete;
    const QString& Path() const { return m_path; }

private:
    QString m_path;
};

// The drive to choose, made in the test's folder; gives its path.
using MakeDrive = std::function<QString(const QString& folder)>;

// An image whose one file holds three tracks of silence, with this cue sheet.
MakeDrive ImageOf(const QByteArray& sheet, bool withBin = true)
{
    return [=](const QString& folder) {
        if (withBin)
            MediaFixtures::WriteFile(folder, "cd.bin", QByteArray(3 * kFramesPerSecond * kBytesPerFrame, '\0'));
        return MediaFixtures::WriteFile(folder, "cd.cue", sheet);
    };
}

// The tones heard in a recording of 16-bit mono samples, in order, each with how long it was
// heard: 25 ms windows are told apart by their pitch (counted from the zero crossings, within
// 8 % of one of the tones); quiet windows, and the one where a tone turns into the next, count
// for none. Also gives how long the sound was quiet between the first tone and the last.
struct Heard {
    QList<int> Tones;
    QList<double> Seconds;
    double QuietBetween = 0;
};

Heard Listen(const QByteArray& recording)
{
    constexpr int kWindow = kSampleRate / 40;
    constexpr double kWindowSeconds = 1.0 / 40;
    QVector<qint16> samples(recording.size() / 2);
    std::memcpy(samples.data(), recording.constData(), samples.size() * 2);
    Heard heard;
    double quiet = 0;
    for (qsizetype start = 0; start + kWindow <= samples.size(); start += kWindow) {
        double sum = 0;
        int crossings = 0;
        for (qsizetype i = start; i < start + kWindow; ++i) {
            sum += double(samples[i]) * samples[i];
            crossings += i > start && (samples[i] < 0) != (samples[i - 1] < 0);
        }
        if (std::sqrt(sum / kWindow) < 300) {
            quiet += heard.Tones.isEmpty() ? 0 : kWindowSeconds;
            continue;
        }
        const double hz = crossings / 2.0 / kWindowSeconds;
        for (const Tone& tone : kTracks) {
            if (std::abs(hz - tone.Hz) > tone.Hz * 0.08)
                continue;
            if (heard.Tones.isEmpty() || heard.Tones.last() != tone.Hz) {
                heard.Tones.append(tone.Hz);
                heard.Seconds.append(0);
            }
            heard.Seconds.last() += kWindowSeconds;
            heard.QuietBetween += quiet;
            quiet = 0;
        }
    }
    return heard;
}

} // namespace

class CdTrackTest : public QObject {
    Q_OBJECT

private slots:
    // Each test chooses its own drive.
    void cleanup() { CdTrack::ChooseDrive({}); }

    // A CD track file names a track of the disc in the drive; this machine has no drive.
    void cdTrackFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::newRow("good") << CdTrackFile(3) << "в дисководе нет аудио CD";
        QTest::newRow("short") << CdTrackFile(3).left(40) << "не файл дорожки CD";
        QTest::newRow("long") << CdTrackFile(3, "CDDA", 60) << "не файл дорожки CD";
        QTest::newRow("wrong magic") << CdTrackFile(3, "WAVE") << "не файл дорожки CD";
        QTest::newRow("track 0") << CdTrackFile(0) << "не файл дорожки CD";
    }

    void cdTrackFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        if (QFile::exists(CdTrack::kDrive))
            QSKIP("this machine has a CD drive");
        const QString file = MediaFixtures::WriteFile(m_media.path(), "Track03.cda", bytes);
        MpvMediaPlayer player({{"ao", "null"}, {"vo", "null"}});
        player.FileName = file;
        try {
            player.Open();
            QFAIL("a CD track opened without a disc");
        } catch (const PlatformError& failure) {
            QVERIFY2(failure.Message().contains(error), qPrintable(failure.Message()));
        }
        QCOMPARE(player.Mode(), TMPModes::mpNotReady);
    }

    // A drive chosen that cannot give the track is refused as a drive without a disc is; an image
    // without the track, by the track's number.
    void chosenDrivesThatCannotPlay_data()
    {
        QTest::addColumn<MakeDrive>("make");
        QTest::addColumn<int>("track");
        QTest::addColumn<QString>("error");
        const QByteArray threeTracks = CueSheet("cd.bin", {0, 1, 2});
        const QString noDisc = QStringLiteral("в дисководе нет аудио CD");
        QTest::newRow("a drive that is not there") << MakeDrive([](const QString& folder) { return folder + "/sr9"; }) << 1 << noDisc;
        QTest::newRow("a device that is not a CD drive") << MakeDrive([](const QString&) { return QStringLiteral("/dev/null"); }) << 1 << noDisc;
        QTest::newRow("a pipe in place of the drive") << MakeDrive([](const QString& folder) {
            const QString path = folder + "/sr0";
            return mkfifo(PathToNative(path).constData(), 0600) == 0 ? path : QString();
        }) << 1 << noDisc;
        QTest::newRow("a folder in place of the drive") << MakeDrive([](const QString& folder) { return folder; }) << 1 << noDisc;
        QTest::newRow("an image without its .bin") << ImageOf(threeTracks, false) << 1 << noDisc;
        QTest::newRow("an image whose .bin is a folder") << MakeDrive([=](const QString& folder) {
            QDir(folder).mkdir("cd.bin");
            return MediaFixtures::WriteFile(folder, "cd.cue", threeTracks);
        }) << 1 << noDisc;
        QTest::newRow("an image of data alone") << ImageOf(CueSheet("cd.bin", {0}, "MODE1/2352")) << 1 << noDisc;
        QTest::newRow("a file that is no cue sheet") << ImageOf(MediaFixtures::RandomBytes(5000)) << 1 << noDisc;
        QTest::newRow("a track the image does not have") << ImageOf(threeTracks) << 4 << "на аудио CD нет дорожки 4";
        QTest::newRow("track 99 of the image") << ImageOf(threeTracks) << 99 << "на аудио CD нет дорожки 99";
    }

    void chosenDrivesThatCannotPlay()
    {
        QFETCH(MakeDrive, make);
        QFETCH(int, track);
        QFETCH(QString, error);
        QTemporaryDir folder;
        const QString drive = make(folder.path());
        QVERIFY(!drive.isEmpty());
        CdTrack::ChooseDrive(drive);
        const QString file = MediaFixtures::WriteFile(folder.path(), "Track.cda", CdTrackFile(track));
        QCOMPARE(ErrorOf([&] { EngineSourceFor(file); }), error);
    }

    // The engine is given the image chosen as its CD device, by its bytes (a name that is not
    // UTF-8, with a comma), and the track as the only one it sees.
    void theEngineReadsTheImageChosen()
    {
        QTemporaryDir folder;
        const ImageFolder images(folder.path());
        const QString cue = ImageOf(CueSheet("cd.bin", {0, 1, 2}))(images.Path());
        CdTrack::ChooseDrive(cue);
        const EngineSource source = EngineSourceFor(MediaFixtures::WriteFile(folder.path(), "Track02.cda", CdTrackFile(2)));
        QCOMPARE(source.Url, QByteArray("cdda://"));
        const QByteArray device = PathToNative(cue);
        QCOMPARE(source.FileOptions, "force-media-title=%11%Track02.cda,cdrom-device=%" + QByteArray::number(device.size()) + '%'
                                         + device + ",cdda-span-a=2,cdda-span-b=2");
    }

    // The window plays the tracks of a generated image, as a user opens their track files: each
    // is heard in order, as its own tone for its own length, and the next joins it as a file's
    // would, the first again after the last (the list repeats). A track file of a track the image
    // does not have is refused by its number.
    void tracksOfAnImageAreHeardInOrder()
    {
        PrivateSoundServer server;
        QTRY_VERIFY2_WITH_TIMEOUT(server.Answers(), qPrintable(server.Log()), 10000);
        QTemporaryDir folder;
        const ImageFolder images(folder.path());
        const QString cue = ToneImage(images.Path());
        QVERIFY(!cue.isEmpty());
        QStringList trackFiles;
        for (int track = 1; track <= 4; ++track)
            trackFiles.append(MediaFixtures::WriteFile(folder.path(), QStringLiteral("Track%1.cda").arg(track, 2, 10, QLatin1Char('0')), CdTrackFile(track)));

        QProcess recorder;
        recorder.setStandardOutputFile(folder.filePath("heard.raw"));
        recorder.start("parec", {"-d", "test.monitor", "--format=s16le", "--rate=44100", "--channels=1", "--latency-msec=20"});
        QVERIFY(recorder.waitForStarted());
        RealEngineWindow real(MpvOptions {{"ao", "pulse"}, {"vo", "null"}});
        CdTrack::ChooseDrive(cue);
        QList<int> followed;
        const std::function<void()> follow = real.player.OnMovedToNextFile;
        real.player.OnMovedToNextFile = [&] {
            follow();
            followed.append(real.window->ListBox2->ItemIndex());
        };
        real.dialogs.OpenAnswers.push_back(trackFiles.mid(0, 3));
        TApplication::RunShowingErrors([&] { real.window->Open(); });
        // The second track joins again only once the first has been heard again whole, however late
        // the window learns of each join on a busy machine.
        QTRY_VERIFY_WITH_TIMEOUT(followed.size() >= 4, 20000);
        QCOMPARE(followed.mid(0, 4), (QList<int> {1, 2, 0, 1}));
        // What the sound server holds yet is heard.
        QTest::qWait(500);
        recorder.terminate();
        QVERIFY(recorder.waitForFinished());
        QVERIFY2(real.dialogs.Errors.isEmpty(), qPrintable(real.dialogs.Errors.join('\n')));

        QFile recording(folder.filePath("heard.raw"));
        QVERIFY(recording.open(QIODevice::ReadOnly));
        const Heard heard = Listen(recording.readAll());
        QCOMPARE(heard.Tones.mid(0, 4), (QList<int> {440, 660, 990, 440}));
        for (int i = 0; i < 3; ++i)
            QVERIFY2(std::abs(heard.Seconds[i] - kTracks[i].Seconds) <= 0.1,
                     qPrintable(QStringLiteral("track %1 was heard for %2 s").arg(i + 1).arg(heard.Seconds[i])));
        // The engine's CD reader ends a track with a little silence of its own (up to 0.125 s here,
        // as the mpv command line plays the image too); a track lost or read twice would be far more.
        QVERIFY2(heard.QuietBetween <= 0.25, qPrintable(QStringLiteral("%1 s of quiet between the tracks").arg(heard.QuietBetween)));

        real.dialogs.OpenAnswers.push_back(trackFiles.mid(3));
        TApplication::RunShowingErrors([&] { real.window->Open(); });
        QCOMPARE(real.dialogs.Errors.size(), 1);
        QVERIFY2(real.dialogs.Errors[0].contains("Track04.cda") && real.dialogs.Errors[0].endsWith(": на аудио CD нет дорожки 4."),
                 qPrintable(real.dialogs.Errors[0]));
    }

private:
    QTemporaryDir m_media;
};

PLAYER_TEST_MAIN(CdTrackTest)
#include "test_cd_track.moc"
