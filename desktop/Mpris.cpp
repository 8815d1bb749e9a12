#include "desktop/Mpris.h"

#include "app/TForm1.h"
#include "desktop/MprisAdaptors.h"
#include "platform/controls/TApplication.h"
#include "platform/core/FileUrl.h"
#include "platform/core/NativePath.h"
#include "platform/core/PlatformError.h"
#include "platform/core/WaysIn.h"
#include "platform/files/FileLookups.h"
#include "platform/files/FileSearch.h"
#include "playlist/DisplayName.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusMessage>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <optional>
#include <cmath>

namespace {

const QString kNoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");
const QString kTrackPrefix = QStringLiteral("/org/brovex/Player/Track/");

// How far the position may stray from where the time since the last look puts it before it counts
// as a jump (a seek from the position bar, a track repeated from its start). It allows for a clock
// tick that comes late and an engine that starts a little after its Play on a busy machine.
constexpr qint64 kJumpToleranceMs = 1500;

// The slider's range, 0 to 65535, is the volume 0.0 to 1.0.
constexpr double kSliderMax = 65535.0;

// Shows an error once the D-Bus caller has had its reply: the error box waits for the user, and
// the caller must not wait with it.
void ShowErrorAfterReply(const QString& message)
{
    QTimer::singleShot(0, TApplication::Instance(), [message] { TApplication::Instance()->ShowException(message); });
}

} // namespace

Mpris::Mpris(TForm1& form, QDBusConnection bus) : m_form(form), m_bus(std::move(bus))
{
    new MprisRoot(this);
    new MprisPlayer(this);
    m_published = Properties();
    m_sincePublished.start();

    if (!m_bus.isConnected() || !m_bus.registerObject(kObjectPath, this, QDBusConnection::ExportAdaptors))
        return;
    // The object is there before the name: a client that sees the name finds the interfaces.
    for (const QString& name : {kServiceName, kServiceName + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid())}) {
        if (m_bus.registerService(name)) {
            m_serviceName = name;
            break;
        }
    }
    // With nobody to tell, the clock is not watched.
    if (!m_serviceName.isEmpty()) {
        const auto publish = [this] { WaysIn::Run(this, [this] { Publish(); }); };
        connect(&m_form.MT1, &QTimer::timeout, this, publish);
        // A move or a removal changes the open track's entry: told at once, not at the next tick.
        connect(&m_form, &TForm1::PlaylistChanged, this, publish);
    }
}

Mpris::~Mpris()
{
    if (!m_serviceName.isEmpty())
        m_bus.unregisterService(m_serviceName);
    m_bus.unregisterObject(kObjectPath);
}

void Mpris::Raise()
{
    m_form.BringToFront();
}

// Closes the window as its close button does, saving the settings and the playlist; the program
// ends with it. After the reply, so that the caller is not left waiting.
void Mpris::Quit()
{
    QTimer::singleShot(0, &m_form, [this] { m_form.close(); });
}

void Mpris::Play()
{
    Act([this] { m_form.PlayOrResume(); });
}

void Mpris::Pause()
{
    Act([this] { m_form.PausePlaying(); });
}

void Mpris::PlayPause()
{
    Act([this] { m_form.TogglePlayPause(); });
}

// A player that is stopped already stays as it is.
void Mpris::Stop()
{
    Act([this] {
        const TMPModes mode = m_form.MediaPlayer1.Mode();
        if (mode == TMPModes::mpPlaying || mode == TMPModes::mpPaused)
            m_form.Stop();
    });
}

void Mpris::Next()
{
    Act([this] { m_form.Next(); });
}

void Mpris::Previous()
{
    Act([this] { m_form.Previous(); });
}

// A seek before the start goes to the start; one past the end goes on to the next entry.
void Mpris::Seek(qint64 offsetUs)
{
    if (!CanSeek())
        return;
    const qint64 target = std::max<qint64>(m_form.MediaPlayer1.Position() + offsetUs / 1000, 0);
    if (target > m_form.MediaPlayer1.Length())
        Next();
    else
        SeekTo(target);
}

// Ignored when the track is no longer the one asked about, or the position lies outside it.
void Mpris::SetPosition(const QDBusObjectPath& track, qint64 positionUs)
{
    if (!CanSeek() || track.path() != TrackId(OpenEntry()).path())
        return;
    if (positionUs < 0 || positionUs / 1000 > m_form.MediaPlayer1.Length())
        return;
    SeekTo(positionUs / 1000);
}

// The window seeks; the jump is announced at once (Seeked), not found again at the next tick.
void Mpris::SeekTo(qint64 positionMs)
{
    Act([this, positionMs] {
        m_form.SeekTo(positionMs);
        m_positionMs = m_form.MediaPlayer1.Position();
        m_trackId = TrackId(OpenEntry()).path();
        m_wasPlaying = m_form.MediaPlayer1.Mode() == TMPModes::mpPlaying;
        m_sincePublished.restart();
        emit Seeked(m_positionMs * 1000);
    });
}

// Adds one local file to the playlist as "brovex-player --enqueue" does (a playlist file is
// expanded), keeping the current entry and what plays. A player that is stopped when the entries
// come then plays the first entry added, as MPRIS asks. Other schemes, and files that are not
// there, are refused and the playlist is kept. Whether the file is there is asked away from the
// window's thread: the reply waits for that answer, the window and the bus do not.
QString Mpris::OpenUri(const QString& uri)
{
    const FileUrlPath read = PathOfFileUrl(uri.toUtf8());
    if (!read.Path) {
        const QString reason = QStringLiteral("%1 cannot be opened: %2").arg(uri, read.Problem);
        if (calledFromDBus())
            sendErrorReply(QDBusError::InvalidArgs, reason);
        return reason;
    }
    std::optional<QDBusMessage> call;
    if (calledFromDBus()) {
        setDelayedReply(true);
        call = message();
    }
    const QString path = *read.Path;
    m_form.Lookups().Ask([this, path, uri, call, bus = calledFromDBus() ? connection() : QDBusConnection(QString())] {
        const bool there = FileExists(path);
        return FileLookups::Answer([this, path, uri, call, bus, there] {
            if (!there) {
                if (call)
                    bus.send(call->createErrorReply(QDBusError::InvalidArgs, QStringLiteral("there is no such file: %1").arg(uri)));
                return;
            }
            if (call)
                bus.send(call->createReply());
            // Act may keep the action until an open under way has ended: it holds copies, not references.
            Act([this, path] {
                m_form.OpenFiles({path}, true, [this](int firstAdded) {
                    const TMPModes mode = m_form.MediaPlayer1.Mode();
                    const bool stopped = mode != TMPModes::mpPlaying && mode != TMPModes::mpPaused;
                    if (stopped && m_form.ListBox1->Count() > firstAdded)
                        Act([this, firstAdded] { m_form.PlayEntry(firstAdded); });
                });
            });
        });
    });
    return {};
}

QString Mpris::PlaybackStatus() const
{
    if (m_form.MediaPlayer1.FileName.isEmpty())
        return QStringLiteral("Stopped");
    switch (m_form.MediaPlayer1.Mode()) {
    case TMPModes::mpPlaying:
        return QStringLiteral("Playing");
    case TMPModes::mpPaused:
        return QStringLiteral("Paused");
    default:
        return QStringLiteral("Stopped");
    }
}

// Repeat the track, repeat the list, and no repeat (also any other repeat mode the settings file
// held, which repeats nothing).
QString Mpris::LoopStatus() const
{
    switch (m_form.RepeatMode) {
    case Repeat::Track:
        return QStringLiteral("Track");
    case Repeat::List:
        return QStringLiteral("Playlist");
    default:
        return QStringLiteral("None");
    }
}

// The repeat mode the status names; an unknown status is ignored.
void Mpris::SetLoopStatus(const QString& status)
{
    if (status != u"Track" && status != u"Playlist" && status != u"None")
        return;
    const Repeat mode = status == u"Track" ? Repeat::Track : status == u"Playlist" ? Repeat::List : Repeat::None;
    Act([this, mode] { m_form.SetRepeatMode(mode); });
}

bool Mpris::Shuffle() const
{
    return m_form.RandomOrder;
}

void Mpris::SetShuffle(bool on)
{
    Act([this, on] { m_form.SetRandomOrder(on); });
}

double Mpris::Volume() const
{
    return m_form.TrackBar1->value() / kSliderMax;
}

// Levels below 0 and above 1 are taken as 0 and 1.
void Mpris::SetVolume(double volume)
{
    if (!std::isfinite(volume))
        return;
    Act([this, volume] { m_form.SetOutputLevel(static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * kSliderMax))); });
}

qint64 Mpris::PositionUs() const
{
    return m_form.MediaPlayer1.Position() * 1000;
}

// The open track: its entry, length and file, and its tags, with the entry's name as the title
// when the file has none. A track whose entry was taken out of the list while it played is still
// the open track, with its file's name as the title.
QVariantMap Mpris::Metadata() const
{
    const int entry = OpenEntry();
    const QDBusObjectPath trackId = TrackId(entry);
    if (trackId.path() == kNoTrack)
        return {{QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId)}};
    const QString& path = m_form.MediaPlayer1.FileName;
    const TMediaTags& tags = Tags();
    QVariantMap metadata {
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId)},
        {QStringLiteral("mpris:length"), QVariant::fromValue(qlonglong(m_form.MediaPlayer1.Length() * 1000))},
        {QStringLiteral("xesam:url"), QString(QStringLiteral("file://") + QString::fromLatin1(QUrl::toPercentEncoding(PathToNative(path), "/")))},
        {QStringLiteral("xesam:title"), !tags.Title.isEmpty() ? tags.Title
                                        : entry >= 0      ? m_form.ListBox2->Item(entry)
                                                          : DisplayName(path)},
    };
    if (!tags.Artist.isEmpty())
        metadata.insert(QStringLiteral("xesam:artist"), QStringList {tags.Artist});
    if (!tags.Album.isEmpty())
        metadata.insert(QStringLiteral("xesam:album"), tags.Album);
    return metadata;
}

bool Mpris::CanGoNext() const
{
    return m_form.ListBox1->Count() > 0;
}

bool Mpris::CanGoPrevious() const
{
    return !m_form.MediaPlayer1.FileName.isEmpty() && m_form.ListBox1->Count() > 0;
}

bool Mpris::CanPlay() const
{
    return m_form.ListBox1->Count() > 0 || m_form.MediaPlayer1.Mode() == TMPModes::mpPaused;
}

bool Mpris::CanPause() const
{
    const TMPModes mode = m_form.MediaPlayer1.Mode();
    return !m_form.MediaPlayer1.FileName.isEmpty() && (mode == TMPModes::mpPlaying || mode == TMPModes::mpPaused);
}

bool Mpris::CanSeek() const
{
    return m_form.Panel1->isEnabled() && m_form.MediaPlayer1.Mode() != TMPModes::mpNotReady
           && m_form.MediaPlayer1.Length() > 0;
}

void Mpris::Publish()
{
    const QVariantMap now = Properties();
    QVariantMap changed;
    for (auto property = now.begin(); property != now.end(); ++property) {
        if (m_published.value(property.key()) != property.value())
            changed.insert(property.key(), property.value());
    }
    m_published = now;
    if (!changed.isEmpty() && !m_serviceName.isEmpty()) {
        QDBusMessage signal = QDBusMessage::createSignal(kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                         QStringLiteral("PropertiesChanged"));
        signal << kPlayerInterface << changed << QStringList();
        m_bus.send(signal);
    }

    // A jump within the same track. A new track starts at its own beginning: that is no seek.
    const qint64 position = m_form.MediaPlayer1.Position();
    const QString track = TrackId(OpenEntry()).path();
    const qint64 expected = m_positionMs + (m_wasPlaying ? m_sincePublished.elapsed() : 0);
    const bool jumped = track == m_trackId && track != kNoTrack && std::abs(position - expected) > kJumpToleranceMs;
    m_positionMs = position;
    m_trackId = track;
    m_wasPlaying = m_form.MediaPlayer1.Mode() == TMPModes::mpPlaying;
    m_sincePublished.restart();
    if (jumped)
        emit Seeked(position * 1000);
}

// A way in: kept while the player opens a file (WaysIn), the action runs after it.
void Mpris::Act(std::function<void()> action)
{
    WaysIn::Run(this, [this, action = std::move(action)] {
        try {
            action();
        } catch (const PlatformError& error) {
            ShowErrorAfterReply(error.Message());
        } catch (const std::exception& error) {
            ShowErrorAfterReply(QString::fromUtf8(error.what()));
        }
        Publish();
    });
}

int Mpris::OpenEntry() const
{
    const QString& path = m_form.MediaPlayer1.FileName;
    if (path.isEmpty() || m_form.MediaPlayer1.Mode() == TMPModes::mpNotReady)
        return -1;
    const TListBox& list = *m_form.ListBox1;
    const int selected = list.ItemIndex();
    // The window follows the playing entry through the list's changes.
    if (const int playing = m_form.PlayingEntry(); playing >= 0 && list.Item(playing) == path)
        m_entry = playing;
    else if (selected >= 0 && list.Item(selected) == path)
        m_entry = selected;
    else if (m_entry < 0 || m_entry >= list.Count() || list.Item(m_entry) != path)
        m_entry = static_cast<int>(list.Items().indexOf(path));
    return m_entry;
}

// The track's id for the playlist entry OpenEntry found.
QDBusObjectPath Mpris::TrackId(int entry) const
{
    if (entry >= 0)
        return QDBusObjectPath(kTrackPrefix + QString::number(entry));
    // A track heard whose entry is no longer in the list (taken out while it played).
    const TMPModes mode = m_form.MediaPlayer1.Mode();
    const bool heard = !m_form.MediaPlayer1.FileName.isEmpty() && (mode == TMPModes::mpPlaying || mode == TMPModes::mpPaused);
    return QDBusObjectPath(heard ? kTrackPrefix + QStringLiteral("OutsideList") : kNoTrack);
}

const TMediaTags& Mpris::Tags() const
{
    if (m_tagsFile != m_form.MediaPlayer1.FileName) {
        m_tagsFile = m_form.MediaPlayer1.FileName;
        m_tags = m_form.MediaPlayer1.Tags();
    }
    return m_tags;
}

// The properties of org.mpris.MediaPlayer2.Player that change (Position changes all the time and
// is announced only by Seeked when it jumps).
QVariantMap Mpris::Properties() const
{
    return {
        {QStringLiteral("PlaybackStatus"), PlaybackStatus()},
        {QStringLiteral("LoopStatus"), LoopStatus()},
        {QStringLiteral("Shuffle"), Shuffle()},
        {QStringLiteral("Volume"), Volume()},
        {QStringLiteral("Metadata"), Metadata()},
        {QStringLiteral("CanGoNext"), CanGoNext()},
        {QStringLiteral("CanGoPrevious"), CanGoPrevious()},
        {QStringLiteral("CanPlay"), CanPlay()},
        {QStringLiteral("CanPause"), CanPause()},
        {QStringLiteral("CanSeek"), CanSeek()},
    };
}
