#include "desktop/MprisAdaptors.h"

#include "playlist/MediaKinds.h"

// The kinds of files the player takes (MediaKinds.cmake), as the desktop entry names them too.
QStringList MprisRoot::SupportedMimeTypes() const
{
    return MediaMimeTypes();
}

MprisPlayer::MprisPlayer(Mpris* mpris) : QDBusAbstractAdaptor(mpris), m_mpris(*mpris)
{
    connect(mpris, &Mpris::Seeked, this, &MprisPlayer::Seeked);
}
