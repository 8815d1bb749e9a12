/*
 * Keeps the packed level as given and passes its low half to the player as a percentage.
 */
#include "platform/engine/MpvOutputVolume.h"

#include "platform/engine/MpvMediaPlayer.h"

MpvOutputVolume::MpvOutputVolume(MpvMediaPlayer& player)
    : m_player(player)
{
    SetVolume(m_volume);
}

quint32 MpvOutputVolume::GetVolume()
{
    return m_volume;
}

void MpvOutputVolume::SetVolume(quint32 volume)
{
    m_volume = volume;
    const quint32 left = volume & 0xFFFF;
    // Multiplying by a double first avoids integer truncation: 0x8000 gives about 50.0008.
    m_player.SetOutputLevel(left * 100.0 / 0xFFFF);
}
