/*
 * Makes media files for tests in two ways: by running ffmpeg on generated or existing sound, and
 * by writing bytes directly, some of them taken from an existing file. Both ways report trouble
 * through Fail and otherwise return the new file's path. Since a failure does not end the caller,
 * a path passed on to a further step may be empty.
 */
#include "tests/support/MediaFixtures.h"

#include "platform/core/NativePath.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <filesystem>
#include <fstream>

namespace {

constexpr int kFfmpegTimeoutMs = 60000;

// Marks the running test as failed but returns normally; the empty result travels up as the path.
QString Fail(const QString& message)
{
    QTest::qFail(qPrintable(message), __FILE__, __LINE__);
    return {};
}

// Runs ffmpeg with inputs and output options, writing folder/name.
QString RunFfmpeg(const QStringList& arguments, const QString& folder, const QString& name)
{
    const QString path = folder + u'/' + name;
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    // With -nostdin ffmpeg does not read the test's input, and -y replaces an existing file
    // without asking. At log level error, the merged output holds little but the reason for a
    // failure.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList {"-nostdin", "-hide_banner", "-loglevel", "error", "-y"} + arguments + QStringList {path});
    // The wait also fails when ffmpeg could not be started. The size check catches a run that ends
    // with code 0 yet leaves an empty file or none.
    if (!ffmpeg.waitForFinished(kFfmpegTimeoutMs) || ffmpeg.exitStatus() != QProcess::NormalExit
        || ffmpeg.exitCode() != 0 || QFile(path).size() == 0) {
        return Fail(QStringLiteral("ffmpeg could not make %1 (%2): %3")
                        .arg(path, ffmpeg.errorString(), QString::fromLocal8Bit(ffmpeg.readAll())));
    }
    return path;
}

QString SineInput(int frequencyHz, double seconds, int sampleRate = 0)
{
    // A rate of 0 leaves the option out. For 440 Hz, 2 seconds and 48000 the input is
    // "sine=frequency=440:duration=2:sample_rate=48000".
    const QString rate = sampleRate > 0 ? QStringLiteral(":sample_rate=%1").arg(sampleRate) : QString();
    return QStringLiteral("sine=frequency=%1:duration=%2").arg(frequencyHz).arg(seconds) + rate;
}

} // namespace

namespace MediaFixtures {

QString Tone(const QString& folder, const QString& name, int frequencyHz, double seconds, int sampleRate, int channels)
{
    // ffmpeg picks the codec from the suffix: PCM, MP3 (LAME), Vorbis, WMA version 2.
    return RunFfmpeg({"-f", "lavfi", "-i", SineInput(frequencyHz, seconds, sampleRate), "-ac", QString::number(channels)},
                     folder, name);
}

QString TaggedTone(const QString& folder, const QString& name, double seconds, const QStringList& tags)
{
    QStringList arguments {"-f", "lavfi", "-i", SineInput(440, seconds)};
    for (const QString& tag : tags)
        arguments += {"-metadata", tag};
    return RunFfmpeg(arguments, folder, name);
}

QString Cut(const QString& wav, const QString& folder, const QString& name, qint64 first, qint64 count)
{
    // The end sample is not included: first 1000 and count 500 keep samples 1000 to 1499. The
    // timestamps are then shifted to start at 0, as they would otherwise keep their place in the
    // source.
    const QString trim = QStringLiteral("atrim=start_sample=%1:end_sample=%2,asetpts=PTS-STARTPTS").arg(first).arg(first + count);
    QStringList arguments {"-i", wav, "-af", trim};
    if (name.endsWith(QLatin1String(".mp3")))
        arguments += {"-b:a", "192k"};
    return RunFfmpeg(arguments, folder, name);
}

QString Video(const QString& folder, const QString& name, double seconds)
{
    // ffmpeg picks the codecs from the suffix: MPEG-4 and MP3 in AVI, MPEG-1 and MPEG audio in MPG.
    const QString picture = QStringLiteral("testsrc=size=160x120:rate=25:duration=%1").arg(seconds);
    return RunFfmpeg({"-f", "lavfi", "-i", picture, "-f", "lavfi", "-i", SineInput(440, seconds), "-shortest"},
                     folder, name);
}

QString WriteFile(const QString& folder, const QString& name, const QByteArray& content)
{
    return WriteFileAt(folder + u'/' + name, content);
}

QString WriteFileAt(const QString& path, const QByteArray& content)
{
    // The path's bytes as the player reads them: a name that is not UTF-8 keeps its bytes.
    const std::filesystem::path native = PathToNative(path).toStdString();
    // With an error code the call does not throw; a failure is reported below, together with those
    // of the stream.
    std::error_code error;
    std::filesystem::create_directories(native.parent_path(), error);
    std::ofstream file(native, std::ios::binary);
    file.write(content.constData(), content.size());
    // Closed before the check, because buffered bytes may reach the file only now, and a failure
    // to write them shows in the stream's state.
    file.close();
    if (error || !file)
        return Fail(QStringLiteral("cannot write %1").arg(path));
    return path;
}

QString Truncated(const QString& source, const QString& folder, const QString& name, qint64 keptBytes)
{
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("cannot read %1: %2").arg(source, file.errorString()));
    // A source shorter than keptBytes is copied whole.
    return WriteFile(folder, name, file.read(keptBytes));
}

QString Undecodable(const QString& wav, const QString& folder, const QString& name)
{
    QFile file(wav);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("cannot read %1: %2").arg(wav, file.errorString()));
    QByteArray content = file.readAll();
    // The format tag follows the "fmt " chunk's name and size; 0x0055 is MPEG layer 3.
    const qsizetype format = content.indexOf("fmt ");
    // Ten bytes are needed from the chunk's start: four of name, four of size and two of format
    // tag.
    if (format < 0 || content.size() < format + 10)
        return Fail(QStringLiteral("%1 has no WAV format chunk").arg(wav));
    // The tag is little-endian, so the low byte 0x55 comes first. With "fmt " at offset 12, bytes
    // 20 and 21 change and the samples stay as they are.
    content[format + 8] = '\x55';
    content[format + 9] = '\x00';
    return WriteFile(folder, name, content);
}

QByteArray RandomBytes(int count)
{
    // Seeded anew on each call, so a longer result begins with the bytes of a shorter one.
    QRandomGenerator generator(20240601);
    QByteArray bytes(count, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(generator.bounded(256));
    return bytes;
}

} // namespace MediaFixtures
