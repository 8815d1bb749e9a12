/*
 * Turns D-Bus property reads, writes and method calls into calls on one Mpris object; the adaptors
 * hold no playback state, just a reference to it, and answer fixed facts themselves. Mpris creates
 * both as its children before it registers itself with ExportAdaptors, which is how Qt finds them.
 * In the other direction Seeked is relayed from Mpris, while PropertiesChanged is sent by Mpris
 * directly.
 */
#pragma once

#include "desktop/Mpris.h"

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

// The two MPRIS 2 interfaces as Qt D-Bus exports them: names and types as the interfaces define
// them, each call handed to the Mpris object they belong to.

// org.mpris.MediaPlayer2: the player as an application.
class MprisRoot : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)

public:
    explicit MprisRoot(Mpris* mpris) : QDBusAbstractAdaptor(mpris), m_mpris(*mpris) {}

    bool CanQuit() const { return true; }
    bool CanRaise() const { return true; }
    // Must stay false while no adaptor exports the TrackList interface.
    bool HasTrackList() const { return false; }
    QString Identity() const { return QStringLiteral("Brovex Player"); }
    QString DesktopEntry() const { return QStringLiteral("org.brovex.Player"); }
    // Must agree with Mpris::OpenUri, which refuses other schemes.
    QStringList SupportedUriSchemes() const { return {QStringLiteral("file")}; }
    QStringList SupportedMimeTypes() const;

public slots:
    void Raise() { m_mpris.Raise(); }
    void Quit() { m_mpris.Quit(); }

private:
    Mpris& m_mpris;
};

// org.mpris.MediaPlayer2.Player: playback. Positions and lengths in microseconds. The rate is
// always 1.
class MprisPlayer : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(QString LoopStatus READ LoopStatus WRITE SetLoopStatus)
    Q_PROPERTY(double Rate READ Rate)
    Q_PROPERTY(double MinimumRate READ Rate)
    Q_PROPERTY(double MaximumRate READ Rate)
    Q_PROPERTY(bool Shuffle READ Shuffle WRITE SetShuffle)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
    Q_PROPERTY(bool CanPlay READ CanPlay)
    Q_PROPERTY(bool CanPause READ CanPause)
    Q_PROPERTY(bool CanSeek READ CanSeek)
    Q_PROPERTY(bool CanControl READ CanControl)

public:
    // Relays Mpris::Seeked to the signal declared below, which Qt then sends on the bus.
    explicit MprisPlayer(Mpris* mpris);

    QString PlaybackStatus() const { return m_mpris.PlaybackStatus(); }
    QString LoopStatus() const { return m_mpris.LoopStatus(); }
    void SetLoopStatus(const QString& status) { m_mpris.SetLoopStatus(status); }
    // Also read for MinimumRate and MaximumRate: equal limits tell clients that the speed cannot
    // change.
    double Rate() const { return 1.0; }
    bool Shuffle() const { return m_mpris.Shuffle(); }
    void SetShuffle(bool on) { m_mpris.SetShuffle(on); }
    QVariantMap Metadata() const { return m_mpris.Metadata(); }
    double Volume() const { return m_mpris.Volume(); }
    // The level is rounded to a slider step, so a client may read back a slightly different value:
    // 0.5 becomes step 32768 of 65535 and reads as about 0.500008.
    void SetVolume(double volume) { m_mpris.SetVolume(volume); }
    qlonglong Position() const { return m_mpris.PositionUs(); }
    bool CanGoNext() const { return m_mpris.CanGoNext(); }
    bool CanGoPrevious() const { return m_mpris.CanGoPrevious(); }
    bool CanPlay() const { return m_mpris.CanPlay(); }
    bool CanPause() const { return m_mpris.CanPause(); }
    bool CanSeek() const { return m_mpris.CanSeek(); }
    bool CanControl() const { return true; }

public slots:
    void Next() { m_mpris.Next(); }
    void Previous() { m_mpris.Previous(); }
    void Pause() { m_mpris.Pause(); }
    void PlayPause() { m_mpris.PlayPause(); }
    void Stop() { m_mpris.Stop(); }
    void Play() { m_mpris.Play(); }
    // Relative and possibly negative, cut to whole milliseconds: at 5000 ms, an offset of -7000000
    // gives -2000 ms, which is raised to 0.
    void Seek(qlonglong Offset) { m_mpris.Seek(Offset); }
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) { m_mpris.SetPosition(TrackId, Position); }
    // The returned reason can be dropped: for a D-Bus call, Mpris::OpenUri sends the error reply
    // itself, at once for a bad URI or after the lookup for a missing file.
    void OpenUri(const QString& Uri) { m_mpris.OpenUri(Uri); }

signals:
    void Seeked(qlonglong Position);

private:
    Mpris& m_mpris;
};
