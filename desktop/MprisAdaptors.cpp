#include "desktop/MprisAdaptors.h"

#include "playlist/MediaKinds.h"

// The kinds of files the player takes (MediaKinds.cmake), as the desktop entry names them too.
QStringList MprisRoot::SupportedMimeTypes() const
{
    QStringList types;
    for (const MediaKind& kind : kMediaKinds) {
        for (const QString& type : QString::fromLatin1(kind.MimeTypes).split(u' ', Qt::SkipEmptyParts)) {
            if (!types.contains(type))
                types.append(type);
        }
    }
    return types;
}

MprisPlayer::MprisPlayer(Mpris* mpris) : QDBusAbstractAdaptor(mpris), m_mpris(*mpris)
{
    connect(mpris, &Mpris::Seeked, this, &MprisPlayer::Seeked);
}
