#include "desktop/MprisAdaptors.h"

// The kinds of files the player opens: those of its open dialog that the engine plays, and M3U
// playlists.
QStringList MprisRoot::SupportedMimeTypes() const
{
    return {
        QStringLiteral("audio/mpeg"),
        QStringLiteral("audio/x-wav"),
        QStringLiteral("audio/x-ms-wma"),
        QStringLiteral("audio/ogg"),
        QStringLiteral("audio/x-vorbis+ogg"),
        QStringLiteral("video/mpeg"),
        QStringLiteral("video/x-msvideo"),
        QStringLiteral("audio/x-mpegurl"),
    };
}

MprisPlayer::MprisPlayer(Mpris* mpris) : QDBusAbstractAdaptor(mpris), m_mpris(*mpris)
{
    connect(mpris, &Mpris::Seeked, this, &MprisPlayer::Seeked);
}
