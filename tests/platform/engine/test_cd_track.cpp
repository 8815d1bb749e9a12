// Audio CD track files (".cda"): the shortcut to one track of the disc in the drive. Without a
// disc, or with a file that is not one, the open fails with the reason and nothing is open.
#include "platform/core/PlatformError.h"
#include "platform/engine/CdTrack.h"
#include "platform/engine/MpvMediaPlayer.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray CdTrackFile(int track, const char* magic = "CDDA", int size = 44)
{
    QByteArray bytes("RIFF");
    bytes += QByteArray("\x24\x00\x00\x00", 4) + magic + "fmt " + QByteArray("\x18\x00\x00\x00\x01\x00", 6);
    bytes += char(track) + QByteArray(1, '\0');
    bytes += QByteArray(20, '\x07');
    bytes.resize(size, '\0');
    return bytes;
}

} // namespace

class CdTrackTest : public QObject {
    Q_OBJECT

private slots:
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

private:
    QTemporaryDir m_media;
};

PLAYER_TEST_MAIN(CdTrackTest)
#include "test_cd_track.moc"
