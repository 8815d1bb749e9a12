// The MPRIS interfaces as a D-Bus client sees them, on a bus of the test's own (a dbus-daemon it
// starts), over the window with the fake engine: each request is made over D-Bus and its effect
// checked in the window (modes, slider, lists, labels, pictures, the engine's calls) and back in
// the properties and the signals the client receives.
#include "desktop/Mpris.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestMain.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowInput.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QProcess>

#include <memory>

namespace {

// The window shown, with the last playlist restored: files from outside now open at once.
void ShowRestored(TForm1& window)
{
    window.show();
    QTRY_VERIFY(window.Panel3->isHidden());
}

const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

QString Track(int entry)
{
    return QStringLiteral("/org/brovex/Player/Track/%1").arg(entry);
}

} // namespace

// What the client receives from the player.
class Signals : public QObject {
    Q_OBJECT

public:
    QList<QVariantMap> changes;
    QList<qlonglong> seeks;

    // Every property announced since the last Clear, with its last value.
    QVariantMap Announced() const
    {
        QVariantMap all;
        for (const QVariantMap& change : changes)
            all.insert(change);
        return all;
    }
    void Clear()
    {
        changes.clear();
        seeks.clear();
    }

public slots:
    void PropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&)
    {
        if (interface == kPlayer)
            changes.append(changed);
    }
    void Seeked(qlonglong position) { seeks.append(position); }
};

class MprisTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void applicationProperties();
    void loopStatusIsTheRepeatMode_data();
    void loopStatusIsTheRepeatMode();
    void shuffleIsTheRandomOrder();
    void volumeIsTheSlider_data();
    void volumeIsTheSlider();
    void transportActsAsTheButtons();
    void metadataOfTheOpenTrack();
    void seeking();
    void openUri_data();
    void openUri();
    void openUriKeepsTheCurrentEntry_data();
    void openUriKeepsTheCurrentEntry();
    void changesFromTheWindowAndTheClock();
    void editsOfTheListAreAnnouncedAtOnce();
    void capabilities();

private:
    QDBusMessage Call(const QString& interface, const QString& method, const QVariantList& arguments = {});
    QVariant Get(const QString& property, const QString& interface = kPlayer);
    void Set(const QString& property, const QVariant& value);
    QVariantMap Metadata();
    void Settle();
    TForm1& Window() { return *m_fixture->window; }

    QProcess m_daemon;
    QString m_address;
    QTemporaryDir m_media;
    QString m_first, m_second;
    std::unique_ptr<WindowFixture> m_fixture;
    std::unique_ptr<Mpris> m_mpris;
    Signals m_signals;
};

void MprisTest::initTestCase()
{
    m_daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    QVERIFY2(m_daemon.waitForReadyRead(10000), "dbus-daemon did not start");
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    QVERIFY(!m_address.isEmpty());
    QVERIFY(m_media.isValid());
    m_first = MediaFixtures::WriteFile(m_media.path(), "first.mp3", "not played by the fake");
    m_second = MediaFixtures::WriteFile(m_media.path(), "second.mp3", "not played by the fake");
}

void MprisTest::cleanupTestCase()
{
    m_daemon.terminate();
    m_daemon.waitForFinished();
}

// Each test: a fresh window with two entries, offered on the private bus; the client listens.
void MprisTest::init()
{
    m_fixture = std::make_unique<WindowFixture>([this](WindowFixture& fixture) {
        fixture.player.FileTags.insert(m_first, {"Первая песня", "Brovex Band", "Тесты"});
        fixture.player.Lengths.insert(m_second, 30000);
    });
    AddEntries(Window(), {m_first, m_second});
    const QDBusConnection playerSide = QDBusConnection::connectToBus(m_address, "player");
    QVERIFY(playerSide.isConnected());
    m_mpris = std::make_unique<Mpris>(Window(), playerSide);
    QCOMPARE(m_mpris->ServiceName(), Mpris::kServiceName);

    QDBusConnection client = QDBusConnection::connectToBus(m_address, "client");
    QVERIFY(client.connect(Mpris::kServiceName, Mpris::kObjectPath, kProperties, "PropertiesChanged", &m_signals,
                           SLOT(PropertiesChanged(QString, QVariantMap, QStringList))));
    QVERIFY(client.connect(Mpris::kServiceName, Mpris::kObjectPath, kPlayer, "Seeked", &m_signals, SLOT(Seeked(qlonglong))));
    m_signals.Clear();
}

void MprisTest::cleanup()
{
    QDBusConnection::connectToBus(m_address, "client").disconnect(Mpris::kServiceName, Mpris::kObjectPath, kProperties,
        "PropertiesChanged", &m_signals, SLOT(PropertiesChanged(QString, QVariantMap, QStringList)));
    QDBusConnection::connectToBus(m_address, "client").disconnect(Mpris::kServiceName, Mpris::kObjectPath, kPlayer,
        "Seeked", &m_signals, SLOT(Seeked(qlonglong)));
    m_mpris.reset();
    m_fixture.reset();
}

// The player answers on the same thread: the call waits with the event loop running.
QDBusMessage MprisTest::Call(const QString& interface, const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(Mpris::kServiceName, Mpris::kObjectPath, interface, method);
    call.setArguments(arguments);
    return QDBusConnection::connectToBus(m_address, "client").call(call, QDBus::BlockWithGui, 10000);
}

QVariant MprisTest::Get(const QString& property, const QString& interface)
{
    const QDBusMessage reply = Call(kProperties, "Get", {interface, property});
    if (reply.type() != QDBusMessage::ReplyMessage)
        qWarning() << "Get" << property << reply.errorMessage();
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

void MprisTest::Set(const QString& property, const QVariant& value)
{
    const QDBusMessage reply = Call(kProperties, "Set", {kPlayer, property, QVariant::fromValue(QDBusVariant(value))});
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
}

// Takes in every signal the player has sent so far, then forgets them: the reply to a call comes
// after them.
void MprisTest::Settle()
{
    Get("PlaybackStatus");
    QCoreApplication::processEvents();
    m_signals.Clear();
}

QVariantMap MprisTest::Metadata()
{
    return qdbus_cast<QVariantMap>(Get("Metadata"));
}

void MprisTest::applicationProperties()
{
    QCOMPARE(Get("Identity", kRoot).toString(), QStringLiteral("Brovex Player"));
    QCOMPARE(Get("DesktopEntry", kRoot).toString(), QStringLiteral("org.brovex.Player"));
    QCOMPARE(Get("SupportedUriSchemes", kRoot).toStringList(), QStringList {"file"});
    QVERIFY(Get("SupportedMimeTypes", kRoot).toStringList().contains("audio/mpeg"));
    QCOMPARE(Get("CanQuit", kRoot).toBool(), true);
    QCOMPARE(Get("HasTrackList", kRoot).toBool(), false);
    QCOMPARE(Get("Rate").toDouble(), 1.0);

    // A second player on the bus takes a name of its own.
    const Mpris second(Window(), QDBusConnection::connectToBus(m_address, "second player"));
    QCOMPARE(second.ServiceName(), Mpris::kServiceName + ".instance" + QString::number(QCoreApplication::applicationPid()));
}

void MprisTest::loopStatusIsTheRepeatMode_data()
{
    QTest::addColumn<Repeat>("startMode");
    QTest::addColumn<QString>("status");
    QTest::addColumn<Repeat>("repeatMode");
    QTest::addColumn<int>("checkedButton");

    QTest::newRow("Track: repeat the track") << Repeat::List << "Track" << Repeat::Track << 1;
    QTest::newRow("Playlist: repeat the list") << Repeat::Track << "Playlist" << Repeat::List << 2;
    QTest::newRow("None: no repeat") << Repeat::List << "None" << Repeat::None << 3;
    QTest::newRow("an unknown status is ignored") << Repeat::Track << "Sometimes" << Repeat::Track << 1;
}

void MprisTest::loopStatusIsTheRepeatMode()
{
    QFETCH(Repeat, startMode);
    QFETCH(QString, status);
    QFETCH(Repeat, repeatMode);
    QFETCH(int, checkedButton);
    TForm1& window = Window();
    QRadioButton* buttons[] = {window.RadioButton1, window.RadioButton2, window.RadioButton3};
    buttons[startMode == Repeat::Track ? 0 : 1]->click();
    m_mpris->Publish();
    Settle();

    Set("LoopStatus", status);
    QCOMPARE(window.RepeatMode, repeatMode);
    QVERIFY(buttons[checkedButton - 1]->isChecked());
    const QString expected = repeatMode == Repeat::Track ? "Track" : repeatMode == Repeat::List ? "Playlist" : "None";
    QCOMPARE(Get("LoopStatus").toString(), expected);
    if (repeatMode != startMode)
        QTRY_COMPARE(m_signals.Announced().value("LoopStatus").toString(), expected);
}

void MprisTest::shuffleIsTheRandomOrder()
{
    TForm1& window = Window();
    Set("Shuffle", true);
    QVERIFY(window.RandomOrder);
    QCOMPARE(window.Image9->PictureName(), QStringLiteral("RND1"));
    QTRY_COMPARE(m_signals.Announced().value("Shuffle"), QVariant(true));
    Set("Shuffle", true); // already on: no toggle
    QVERIFY(window.RandomOrder);
    Set("Shuffle", false);
    QVERIFY(!window.RandomOrder);
    QCOMPARE(window.Image9->PictureName(), QStringLiteral("RND11"));
    QCOMPARE(Get("Shuffle").toBool(), false);
}

void MprisTest::volumeIsTheSlider_data()
{
    QTest::addColumn<double>("volume");
    QTest::addColumn<int>("slider");

    QTest::newRow("half") << 0.5 << 32768;
    QTest::newRow("silent") << 0.0 << 0;
    QTest::newRow("full") << 1.0 << 65535;
    QTest::newRow("below silent: silent") << -1.0 << 0;
    QTest::newRow("above full: full") << 7.0 << 65535;
}

void MprisTest::volumeIsTheSlider()
{
    QFETCH(double, volume);
    QFETCH(int, slider);
    TForm1& window = Window();
    window.TrackBar1->setValue(1000);
    m_mpris->Publish();
    Settle();

    Set("Volume", volume);
    QCOMPARE(window.TrackBar1->value(), slider);
    // The slider's own handler applied the level, on both channels.
    QCOMPARE(m_fixture->volume.SetVolumeCalls.last(), quint32(slider) | quint32(slider) << 16);
    QCOMPARE(Get("Volume").toDouble(), slider / 65535.0);
    QTRY_COMPARE(m_signals.Announced().value("Volume").toDouble(), slider / 65535.0);
}

void MprisTest::transportActsAsTheButtons()
{
    TForm1& window = Window();
    FakeMediaPlayer& player = m_fixture->player;
    QCOMPARE(Get("PlaybackStatus").toString(), QStringLiteral("Stopped"));

    Call(kPlayer, "PlayPause");
    QCOMPARE(player.Calls, (QStringList {"Open " + m_first, "Play"}));
    QCOMPARE(window.Label3->Caption(), QStringLiteral("Номер дорожки:\n1"));
    QCOMPARE(Get("PlaybackStatus").toString(), QStringLiteral("Playing"));
    QTRY_COMPARE(m_signals.Announced().value("PlaybackStatus").toString(), QStringLiteral("Playing"));

    Call(kPlayer, "Pause");
    QCOMPARE(Get("PlaybackStatus").toString(), QStringLiteral("Paused"));
    QVERIFY(window.ResumeOnPlay); // as after the Pause button
    Call(kPlayer, "Pause");       // already paused: nothing
    Call(kPlayer, "Play");
    QCOMPARE(Get("PlaybackStatus").toString(), QStringLiteral("Playing"));
    QCOMPARE(player.Calls.count("Open " + m_first), 1); // resumed, not reopened
    Call(kPlayer, "Play");                              // already playing: nothing
    QCOMPARE(Get("PlaybackStatus").toString(), QStringLiteral("Playing"));

    // Pause, Stop, Play: the Play button would only forget the pause; Play plays.
    Call(kPlayer, "Pause");
    Call(kPlayer, "Stop");
    QCOMPARE(Get("PlaybackStatus").toString(), QStringLiteral("Stopped"));
    QCOMPARE(window.Label2->Caption(), QStringLiteral("------"));
    Call(kPlayer, "Play");
    QCOMPARE(Get("PlaybackStatus").toString(), QStringLiteral("Playing"));
    QCOMPARE(window.Label2->Caption(), m_first);

    Call(kPlayer, "Next");
    QCOMPARE(player.FileName, m_second);
    QCOMPARE(window.Label3->Caption(), QStringLiteral("Номер дорожки:\n2"));
    QCOMPARE(Metadata().value("mpris:trackid").value<QDBusObjectPath>().path(), Track(1));
    Call(kPlayer, "Previous");
    QCOMPARE(player.FileName, m_first);
    QCOMPARE(Metadata().value("mpris:trackid").value<QDBusObjectPath>().path(), Track(0));
}

void MprisTest::metadataOfTheOpenTrack()
{
    QCOMPARE(Metadata().value("mpris:trackid").value<QDBusObjectPath>().path(),
             QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    Call(kPlayer, "Play");
    QVariantMap metadata = Metadata();
    QCOMPARE(metadata.value("mpris:trackid").value<QDBusObjectPath>().path(), Track(0));
    QCOMPARE(metadata.value("mpris:length").toLongLong(), 180000000LL);
    QCOMPARE(metadata.value("xesam:url").toString(), QUrl::fromLocalFile(m_first).toString(QUrl::FullyEncoded));
    QCOMPARE(metadata.value("xesam:title").toString(), QStringLiteral("Первая песня"));
    QCOMPARE(qdbus_cast<QStringList>(metadata.value("xesam:artist")), QStringList {"Brovex Band"});
    QCOMPARE(metadata.value("xesam:album").toString(), QStringLiteral("Тесты"));

    // Without tags the entry's name is the title.
    Call(kPlayer, "Next");
    metadata = Metadata();
    QCOMPARE(metadata.value("xesam:title").toString(), QStringLiteral("second.mp3"));
    QCOMPARE(metadata.value("mpris:length").toLongLong(), 30000000LL);
    QVERIFY(!metadata.contains("xesam:artist"));
    QTRY_COMPARE(m_signals.Announced().value("Metadata").isValid(), true);
}

void MprisTest::seeking()
{
    FakeMediaPlayer& player = m_fixture->player;
    Call(kPlayer, "Play");
    const QDBusObjectPath first(Track(0));

    Call(kPlayer, "SetPosition", {QVariant::fromValue(first), qlonglong(60000000)});
    QCOMPARE(player.Position(), 60000);
    QCOMPARE(Get("Position").toLongLong(), 60000000LL);
    QCOMPARE(Get("PlaybackStatus").toString(), QStringLiteral("Playing"));
    QTRY_COMPARE(m_signals.seeks, QList<qlonglong> {60000000});

    // Ignored: another track, before the start, past the end.
    Call(kPlayer, "SetPosition", {QVariant::fromValue(QDBusObjectPath(Track(1))), qlonglong(10000000)});
    Call(kPlayer, "SetPosition", {QVariant::fromValue(first), qlonglong(-5000000)});
    Call(kPlayer, "SetPosition", {QVariant::fromValue(first), qlonglong(181000000)});
    QCOMPARE(player.Position(), 60000);

    // Relative: back past the start stops at the start; on from there; past the end is Next.
    Call(kPlayer, "Seek", {qlonglong(-120000000)});
    QCOMPARE(player.Position(), 0);
    Call(kPlayer, "Seek", {qlonglong(10000000)});
    QCOMPARE(player.Position(), 10000);
    QTRY_COMPARE(m_signals.seeks, (QList<qlonglong> {60000000, 0, 10000000}));
    Call(kPlayer, "Seek", {qlonglong(500000000)});
    QCOMPARE(player.FileName, m_second);
    QCOMPARE(player.Position(), 0);

    // A jump made in the window (a click on the bar) is told at the next tick.
    ClockBeat(Window()); // the bar learns the track's length
    Settle();
    Window().Panel1MouseUp(200);
    ClockBeat(Window());
    QTRY_COMPARE(m_signals.seeks.size(), 1);
    QCOMPARE(m_signals.seeks.first(), player.Position() * 1000);
}

void MprisTest::openUri_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<bool>("opens");

    QTest::newRow("a local file") << "file://%1/second.mp3" << true;
    QTest::newRow("a local file with its host") << "file://localhost%1/second.mp3" << true;
    QTest::newRow("http: an error") << "http://example.com/a.mp3" << false;
    QTest::newRow("a file that is not there: an error") << "file://%1/gone.mp3" << false;
    QTest::newRow("another host: an error") << "file://far.example.com%1/second.mp3" << false;
    QTest::newRow("not a URI: an error") << "second.mp3" << false;
}

// OpenUri adds the file at the end of the playlist, as "brovex-player --enqueue" does; a player
// that is stopped plays it.
void MprisTest::openUri()
{
    QFETCH(QString, uri);
    QFETCH(bool, opens);
    TForm1& window = Window();
    ShowRestored(window);
    const QStringList before = window.ListBox1->Items();

    const QDBusMessage reply = Call(kPlayer, "OpenUri", {uri.contains("%1") ? uri.arg(m_media.path()) : uri});
    if (opens) {
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(window.ListBox1->Items(), before + QStringList {m_second});
        QCOMPARE(window.ListBox2->Items().last(), QStringLiteral("second.mp3"));
        QCOMPARE(window.Label1->Caption(), QStringLiteral("Песен: %1").arg(before.size() + 1));
        QCOMPARE(window.ListBox1->ItemIndex(), before.size());
        QCOMPARE(m_fixture->player.Calls, (QStringList {"Open " + m_second, "Play"}));
    } else {
        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
        QCOMPARE(window.ListBox1->Items(), before);
        QVERIFY(m_fixture->player.Calls.isEmpty());
    }
}

// Our own ways in keep the current entry: a file opened over D-Bus while a track plays or is
// paused goes to the end of the list, and the track, its entry and its pause stay.
void MprisTest::openUriKeepsTheCurrentEntry_data()
{
    QTest::addColumn<bool>("paused");
    QTest::newRow("playing") << false;
    QTest::newRow("paused") << true;
}

void MprisTest::openUriKeepsTheCurrentEntry()
{
    QFETCH(bool, paused);
    TForm1& window = Window();
    ShowRestored(window);
    AddEntries(window, {m_first, m_second});
    window.PlayEntry(1);
    if (paused)
        window.Pause();
    const TMPModes mode = window.MediaPlayer1.Mode();
    m_fixture->player.Calls.clear();

    const QDBusMessage reply = Call(kPlayer, "OpenUri", {"file://" + m_first});
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(window.ListBox1->Items().last(), m_first);
    QCOMPARE(window.ListBox1->ItemIndex(), 1);
    QCOMPARE(window.ListBox2->ItemIndex(), 1);
    QCOMPARE(window.MediaPlayer1.FileName, m_second);
    QCOMPARE(window.MediaPlayer1.Mode(), mode);
    QVERIFY(m_fixture->player.Calls.isEmpty());
}

// Changes made without D-Bus (a button, the end of a track) are announced at the clock's tick;
// a tick that changes nothing announces nothing.
void MprisTest::changesFromTheWindowAndTheClock()
{
    TForm1& window = Window();
    FakeMediaPlayer& player = m_fixture->player;
    window.RadioButton3->click();
    window.Image1Click();
    ClockBeat(window);
    QTRY_COMPARE(m_signals.Announced().value("PlaybackStatus").toString(), QStringLiteral("Playing"));
    QCOMPARE(m_signals.Announced().value("LoopStatus").toString(), QStringLiteral("None"));

    m_signals.Clear();
    player.SetPlayingPosition(300); // as the track plays on
    ClockBeat(window);
    ClockBeat(window);
    QTest::qWait(200);
    QVERIFY2(m_signals.changes.isEmpty(), qPrintable(QVariant(m_signals.Announced()).toString()));
    QVERIFY(m_signals.seeks.isEmpty());

    // The track ends, with no repeat: the player stands stopped at the end.
    player.FinishMedia();
    ClockBeat(window);
    QTRY_COMPARE(m_signals.Announced().value("PlaybackStatus").toString(), QStringLiteral("Stopped"));

    // With repeat list the end of the track goes on to the next: a new track, no seek.
    window.RadioButton2->click();
    window.Image1Click();
    ClockBeat(window);
    Settle();
    player.FinishMedia();
    ClockBeat(window);
    QTRY_VERIFY(m_signals.Announced().contains("Metadata"));
    QCOMPARE(qdbus_cast<QVariantMap>(m_signals.Announced().value("Metadata")).value("mpris:trackid").value<QDBusObjectPath>().path(),
             Track(1));
    QVERIFY(m_signals.seeks.isEmpty());
}

// Moving the playing entry or taking it out of the list changes the open track's id (and, out of
// the list, its title falls back to the file's name): announced with the edit, no tick needed.
void MprisTest::editsOfTheListAreAnnouncedAtOnce()
{
    TForm1& window = Window();
    AddEntries(window, {m_media.path() + "/third.mp3"});
    window.PlayEntry(1);
    Settle();

    window.MoveEntry(1, 2);
    QTRY_VERIFY(m_signals.Announced().contains("Metadata"));
    QCOMPARE(qdbus_cast<QVariantMap>(m_signals.Announced().value("Metadata")).value("mpris:trackid").value<QDBusObjectPath>().path(),
             Track(2));

    m_signals.Clear();
    window.RemoveEntry(2);
    QTRY_VERIFY(m_signals.Announced().contains("Metadata"));
    const QVariantMap metadata = qdbus_cast<QVariantMap>(m_signals.Announced().value("Metadata"));
    QCOMPARE(metadata.value("mpris:trackid").value<QDBusObjectPath>().path(), QStringLiteral("/org/brovex/Player/Track/OutsideList"));
    QCOMPARE(metadata.value("xesam:title").toString(), QStringLiteral("second.mp3"));
    QCOMPARE(Get("PlaybackStatus").toString(), QStringLiteral("Playing"));

    // Taken back: the track is again the entry's.
    m_signals.Clear();
    window.UndoListChange();
    QTRY_VERIFY(m_signals.Announced().contains("Metadata"));
    QCOMPARE(qdbus_cast<QVariantMap>(m_signals.Announced().value("Metadata")).value("mpris:trackid").value<QDBusObjectPath>().path(),
             Track(2));
}

void MprisTest::capabilities()
{
    TForm1& window = Window();
    const auto can = [this] {
        QStringList can;
        for (const char* name : {"CanPlay", "CanPause", "CanSeek", "CanGoNext", "CanGoPrevious"}) {
            if (Get(name).toBool())
                can.append(name);
        }
        return can.join(' ');
    };
    QCOMPARE(Get("CanControl").toBool(), true);
    QCOMPARE(can(), QStringLiteral("CanPlay CanGoNext")); // entries, none played yet
    window.Image1Click();
    QCOMPARE(can(), QStringLiteral("CanPlay CanPause CanSeek CanGoNext CanGoPrevious"));
    window.Image4Click();
    QCOMPARE(can(), QStringLiteral("CanPlay CanSeek CanGoNext CanGoPrevious"));

    // A file that cannot be opened: nothing to pause or seek, and no track.
    m_fixture->player.FailingFiles.insert(m_second);
    Call(kPlayer, "Next");
    QCOMPARE(can(), QStringLiteral("CanPlay CanGoNext CanGoPrevious"));
    QCOMPARE(Get("PlaybackStatus").toString(), QStringLiteral("Stopped"));
    QCOMPARE(Metadata().value("mpris:trackid").value<QDBusObjectPath>().path(),
             QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    // The error is shown once the caller has its answer.
    QTRY_COMPARE(m_fixture->dialogs.Errors.size(), 1);

    // An empty playlist: nothing at all.
    window.Image14Click();
    QCOMPARE(can(), QString());
}

PLAYER_TEST_MAIN(MprisTest)
#include "test_mpris.moc"
