// Volume and mute against a fake output: the start level taken into the slider, the levels the
// slider and the mute button write, the start level written back at close, and the level the user
// left kept for the next start.
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestMain.h"
#include "tests/support/WindowFixture.h"

#include <QFile>
#include <QWheelEvent>

#include <functional>

namespace {

using Change = std::function<void(TForm1&)>;

quint32 BothChannels(int level)
{
    return static_cast<quint32>(level) | (static_cast<quint32>(level) << 16);
}

// A window whose output starts at the given volume (low half left, high half right).
std::unique_ptr<WindowFixture> WindowStartingAt(quint32 startVolume)
{
    return std::make_unique<WindowFixture>([startVolume](WindowFixture& fixture) {
        fixture.volume.Volume = startVolume;
    });
}

// The mute button, clicked as the user does: its click, then its release.
void ClickMute(TForm1& window)
{
    QTest::mouseClick(window.Image8, Qt::LeftButton);
}

} // namespace

Q_DECLARE_METATYPE(Change)

class VolumeTest : public QObject {
    Q_OBJECT

private slots:
    void startAndClose_data();
    void startAndClose();
    void sliderSetsBothChannels_data();
    void sliderSetsBothChannels();
    void muteAndUnmuteTakeTheSliderLevel();
    void sliderWhileMutedIsHeardButKeepsTheMutedButton();
    void levelLeftComesBackAtTheNextStart_data();
    void levelLeftComesBackAtTheNextStart();
    void keptLevelOutOfRangeIsClamped();
};

void VolumeTest::startAndClose_data()
{
    QTest::addColumn<quint32>("startVolume");
    QTest::addColumn<int>("slider");
    QTest::addColumn<QList<quint32>>("writtenAtStart");
    QTest::addColumn<quint32>("writtenAtClose");

    // The slider takes the left channel; when that differs from 0, the right channel is set
    // equal to it at once, and it ends louder than before the player ran.
    QTest::newRow("left 0x8000 right 0x2000")
        << 0x20008000u << 32768 << QList<quint32> {0x80008000u} << 0x80008000u;
    // A left level of 0 writes nothing at start: the right channel keeps its level until the
    // user moves the slider or mutes, and both channels are silent after the close.
    QTest::newRow("left 0 right 0x4000") << 0x40000000u << 0 << QList<quint32> {} << 0u;
    QTest::newRow("full level") << 0xFFFFFFFFu << 65535 << QList<quint32> {0xFFFFFFFFu} << 0xFFFFFFFFu;
}

void VolumeTest::startAndClose()
{
    QFETCH(quint32, startVolume);
    QFETCH(int, slider);
    QFETCH(QList<quint32>, writtenAtStart);
    QFETCH(quint32, writtenAtClose);

    auto fixture = WindowStartingAt(startVolume);
    TForm1& window = *fixture->window;
    QCOMPARE(window.WaveVolume & 0xFFFF, static_cast<quint32>(slider) & 0xFFFF);
    QCOMPARE(window.TrackBar1->value(), slider);
    QCOMPARE(window.InitialVolume, slider);
    QCOMPARE(fixture->volume.SetVolumeCalls, writtenAtStart);

    QVERIFY(window.close());
    QCOMPARE(fixture->volume.SetVolumeCalls, writtenAtStart + QList<quint32> {writtenAtClose});
}

void VolumeTest::sliderSetsBothChannels_data()
{
    QTest::addColumn<quint32>("startVolume");
    QTest::addColumn<int>("key");
    QTest::addColumn<quint32>("written");

    QTest::newRow("End key: full level") << 0x10001000u << int(Qt::Key_End) << 0xFFFFFFFFu;
    QTest::newRow("an arrow up from silence: a 64th") << 0u << int(Qt::Key_Right) << 0x04000400u;
    QTest::newRow("Home key: silence") << 0x30003000u << int(Qt::Key_Home) << 0u;
}

// Every movement of the slider, here by the keyboard, writes its level to both channels.
void VolumeTest::sliderSetsBothChannels()
{
    QFETCH(quint32, startVolume);
    QFETCH(int, key);
    QFETCH(quint32, written);

    auto fixture = WindowStartingAt(startVolume);
    fixture->volume.SetVolumeCalls.clear();
    QTest::keyClick(fixture->window->TrackBar1, Qt::Key(key));
    QCOMPARE(fixture->volume.SetVolumeCalls, QList<quint32> {written});
    QCOMPARE(fixture->window->WaveVolume, written);
}

// Un-muting brings back the level the slider shows, not a level saved at the mute.
void VolumeTest::muteAndUnmuteTakeTheSliderLevel()
{
    WindowFixture fixture;
    TForm1& window = *fixture.window;
    window.TrackBar1->setValue(40000);
    fixture.volume.SetVolumeCalls.clear();

    ClickMute(window);
    QVERIFY(window.Muted);
    QCOMPARE(fixture.volume.SetVolumeCalls, QList<quint32> {0u});
    QCOMPARE(window.WaveVolume, 0x9C409C40u);
    QCOMPARE(window.Image8->PictureName(), "MUTE2");

    ClickMute(window);
    QVERIFY(!window.Muted);
    QCOMPARE(fixture.volume.SetVolumeCalls, (QList<quint32> {0u, 0x9C409C40u}));
    QCOMPARE(window.Image8->PictureName(), "MUTE1");
}

// Moving the slider while muted is heard at once; the switch still says muted, so its next click
// un-mutes without an audible change and the one after that silences again.
void VolumeTest::sliderWhileMutedIsHeardButKeepsTheMutedButton()
{
    WindowFixture fixture;
    TForm1& window = *fixture.window;
    ClickMute(window);
    fixture.volume.SetVolumeCalls.clear();

    window.TrackBar1->setValue(20000);
    QCOMPARE(fixture.volume.SetVolumeCalls, QList<quint32> {0x4E204E20u});
    QVERIFY(window.Muted);
    QCOMPARE(window.Image8->PictureName(), "MUTE2");

    ClickMute(window);
    QVERIFY(!window.Muted);
    QCOMPARE(window.Image8->PictureName(), "MUTE1");
    ClickMute(window);
    QVERIFY(window.Muted);
    QCOMPARE(fixture.volume.SetVolumeCalls, (QList<quint32> {0x4E204E20u, 0x4E204E20u, 0u}));
}

// The level the user left is the level of the next start, however it was set; a muted close keeps
// the level, not the silence. The first start, with no level kept, is at full level.
void VolumeTest::levelLeftComesBackAtTheNextStart_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("muted");

    QTest::newRow("untouched: full") << Change([](TForm1&) {}) << false;
    QTest::newRow("keys: End, then six Page Down") << Change([](TForm1& window) {
        QTest::keyClick(window.TrackBar1, Qt::Key_End);
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(window.TrackBar1, Qt::Key_PageDown);
    }) << false;
    QTest::newRow("mouse wheel down") << Change([](TForm1& window) {
        const QPointF at(10, 5);
        QWheelEvent wheel(at, window.TrackBar1->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window.TrackBar1, &wheel);
    }) << false;
    // MPRIS and the media keys set the slider itself.
    QTest::newRow("the slider set to a quarter") << Change([](TForm1& window) {
        window.TrackBar1->setValue(16384);
    }) << false;
    QTest::newRow("a quarter, then muted") << Change([](TForm1& window) {
        window.TrackBar1->setValue(16384);
        ClickMute(window);
    }) << true;
}

void VolumeTest::levelLeftComesBackAtTheNextStart()
{
    QFETCH(Change, change);
    QFETCH(bool, muted);

    int level = 0;
    QByteArray settings;
    {
        WindowFixture fixture;
        TForm1& window = *fixture.window;
        window.FormActivate();
        change(window);
        QCOMPARE(window.Muted, muted);
        level = window.TrackBar1->value();
        QVERIFY(window.close());
        QFile file(window.Button1->text());
        QVERIFY(file.open(QIODevice::ReadOnly));
        settings = file.readAll();
    }
    if (QByteArray(QTest::currentDataTag()) != "untouched: full")
        QVERIFY2(level != 65535, "the change moved nothing");

    WindowFixture next([&](WindowFixture& fixture) {
        MediaFixtures::WriteFileAt(fixture.SettingsFolder() + "/mpsett.ini", settings);
    });
    TForm1& window = *next.window;
    window.FormActivate();
    QCOMPARE(window.TrackBar1->value(), level);
    QCOMPARE(next.volume.Volume, BothChannels(level));
    QVERIFY(!window.Muted);
    QCOMPARE(window.Image8->PictureName(), "MUTE1");
}

// A kept level that is not one the slider can show is brought into its range.
void VolumeTest::keptLevelOutOfRangeIsClamped()
{
    WindowFixture fixture([](WindowFixture& f) {
        MediaFixtures::WriteFileAt(f.SettingsFolder() + "/mpsett.ini", "[Brovex]\r\nvolume=70000\r\n");
    });
    fixture.window->FormActivate();
    QCOMPARE(fixture.window->TrackBar1->value(), 65535);
}

PLAYER_TEST_MAIN(VolumeTest)
#include "test_volume.moc"
