#pragma once

#include "platform/engine/MediaPlayer.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QObject>
#include <QVariantMap>

#include <functional>

class TForm1;

// The player as the desktop's media controls see it: the MPRIS 2 interfaces on D-Bus
// (org.mpris.MediaPlayer2 and org.mpris.MediaPlayer2.Player, see MprisAdaptors.h). Every request
// is carried out by one of the window's commands (TForm1::Play, TForm1::SeekTo, …), which end as
// the user's click on the button ends, so the skin, the lists, the labels and the play rules
// behave as they do for a click. What is left here is the protocol.
//
// What the desktop sees is read from the window. After each request, and at every tick of the
// window's clock, the properties are compared with what was published last, and the changes are
// announced (PropertiesChanged), whatever caused them: a request, a button, the end of a track.
class Mpris : public QObject, protected QDBusContext {
    Q_OBJECT

public:
    static inline const QString kServiceName = QStringLiteral("org.mpris.MediaPlayer2.brovex");
    static inline const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
    static inline const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

    // Offers the window on the bus under kServiceName; when another player holds that name, under
    // kServiceName.instance<process id>, as the MPRIS rules allow. Without a bus it does nothing.
    Mpris(TForm1& form, QDBusConnection bus);
    ~Mpris() override;

    // The name taken on the bus; empty when none could be taken.
    QString ServiceName() const { return m_serviceName; }

    // org.mpris.MediaPlayer2
    void Raise();
    void Quit();

    // org.mpris.MediaPlayer2.Player: the requests.
    void Play();
    void Pause();
    void PlayPause();
    void Stop();
    void Next();
    void Previous();
    void Seek(qint64 offsetUs);
    void SetPosition(const QDBusObjectPath& track, qint64 positionUs);
    // Empty when the file is being opened; otherwise why the URI is refused, which a D-Bus caller
    // also gets as an error.
    QString OpenUri(const QString& uri);

    // org.mpris.MediaPlayer2.Player: the properties.
    QString PlaybackStatus() const;
    QString LoopStatus() const;
    void SetLoopStatus(const QString& status);
    bool Shuffle() const;
    void SetShuffle(bool on);
    double Volume() const;
    void SetVolume(double volume);
    qint64 PositionUs() const;
    QVariantMap Metadata() const;
    bool CanGoNext() const;
    bool CanGoPrevious() const;
    bool CanPlay() const;
    bool CanPause() const;
    bool CanSeek() const;

    // Compares the properties with those published last, announces what changed, and tells of a
    // jump of the position. Runs at every tick of the window's clock and after every request.
    void Publish();

signals:
    void Seeked(qlonglong positionUs);

private:
    // Runs a request through the window's commands, then publishes what it changed.
    void Act(std::function<void()> action);
    void SeekTo(qint64 positionMs);

    // The playlist entry of the open track, -1 when none is open. The selected entry when it holds
    // the open file, else the entry found last if it still does, else the first that does.
    int OpenEntry() const;
    QDBusObjectPath TrackId(int entry) const;
    const TMediaTags& Tags() const;
    QVariantMap Properties() const;

    TForm1& m_form;
    QDBusConnection m_bus;
    QString m_serviceName;

    QVariantMap m_published;        // the properties as announced last
    mutable int m_entry = -1;       // the entry found last by OpenEntry
    // The position and the track at the last publication, and the time since then: a playing
    // track is expected to have moved on by that time, a paused one to stand still.
    qint64 m_positionMs = 0;
    QString m_trackId;
    bool m_wasPlaying = false;
    QElapsedTimer m_sincePublished;
    // The tags of the open file, read once per file.
    mutable QString m_tagsFile;
    mutable TMediaTags m_tags;
};
