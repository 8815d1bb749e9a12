// The media keys typed to the window, over the fake engine: each acts as its button, and the
// player's state is read as MPRIS reports it to the desktop.
#include "desktop/MediaKeys.h"
#include "desktop/Mpris.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestMain.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowInput.h"

#include <QDBusConnection>
#include <QTemporaryDir>

#include <memory>

// The rows share the media files, but init() and cleanup() run around each one, so no playback or
// mute state passes from row to row.
class MediaKeysTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void mediaKeys_data();
    void mediaKeys();

private:
    QTemporaryDir m_media;
    QString m_first, m_second;
    std::unique_ptr<WindowFixture> m_fixture;
    // Declared after the fixture because it refers to the fixture's window: members are destroyed
    // in reverse order, so it goes first here too.
    std::unique_ptr<Mpris> m_mpris;
};

void MediaKeysTest::initTestCase()
{
    QVERIFY(m_media.isValid());
    m_first = MediaFixtures::WriteFile(m_media.path(), "first.mp3", "not played by the fake");
    m_second = MediaFixtures::WriteFile(m_media.path(), "second.mp3", "not played by the fake");
}

// Each test: a fresh window with two entries; MPRIS on no bus, to read the state it would report.
void MediaKeysTest::init()
{
    m_fixture = std::make_unique<WindowFixture>();
    AddEntries(*m_fixture->window, {m_first, m_second});
    m_mpris = std::make_unique<Mpris>(*m_fixture->window, QDBusConnection(QStringLiteral("no bus")));
}

void MediaKeysTest::cleanup()
{
    // Mpris was built on the window the fixture owns, so it must go before the fixture does.
    m_mpris.reset();
    m_fixture.reset();
}

void MediaKeysTest::mediaKeys_data()
{
    QTest::addColumn<int>("key");
    // The status expected after the key, starting from the first entry playing.
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("file");

    QTest::newRow("Play (on a playing track: pauses it)") << int(Qt::Key_MediaPlay) << "Paused" << "first";
    QTest::newRow("Pause") << int(Qt::Key_MediaPause) << "Paused" << "first";
    QTest::newRow("Stop") << int(Qt::Key_MediaStop) << "Stopped" << "first";
    QTest::newRow("Next") << int(Qt::Key_MediaNext) << "Playing" << "second";
    // The random choice may land on either entry, so the file is left empty and mediaKeys() skips
    // that comparison.
    QTest::newRow("Previous (from the first entry: a random one)") << int(Qt::Key_MediaPrevious) << "Playing" << "";
}

void MediaKeysTest::mediaKeys()
{
    QFETCH(int, key);
    QFETCH(QString, status);
    QFETCH(QString, file);
    TForm1& window = *m_fixture->window;
    // Not named again, but it must live while the keys are sent; as a local it is gone before
    // cleanup() destroys the window.
    const MediaKeys keys(window);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_VERIFY(window.Panel3->isHidden());
    window.ListBox2->setFocus();
    // Starts the first entry, so every row begins in Playing; that is why the Play key is expected
    // to end in Paused.
    window.Image1Click();

    // Sent to the focused list, not to the window itself, so the key has to work while a child
    // widget has the focus.
    QTest::sendKeyEvent(QTest::Click, window.ListBox2, Qt::Key(key), QString(), Qt::NoModifier);
    QCOMPARE(m_mpris->PlaybackStatus(), status);
    if (!file.isEmpty())
        QCOMPARE(window.MediaPlayer1.FileName, file == "first" ? m_first : m_second);

    // Mute is pressed after each row's own key, and so is checked with the player paused, stopped
    // and playing.
    QTest::sendKeyEvent(QTest::Click, window.ListBox2, Qt::Key_VolumeMute, QString(), Qt::NoModifier);
    QVERIFY(window.Muted);
    QCOMPARE(window.Image8->PictureName(), QStringLiteral("MUTE2"));
    // One value carries the level of both channels, so zero means that both are silent.
    QCOMPARE(m_fixture->volume.SetVolumeCalls.last(), 0u);
}

PLAYER_TEST_MAIN(MediaKeysTest)
#include "test_media_keys.moc"
