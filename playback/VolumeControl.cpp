#include "app/TForm1.h"

// The volume slider and the mute switch. Both set the player's own output level, always with the
// same level on the left and the right channel.

namespace {

// A 16-bit level in both halves of an output volume: low half left, high half right.
quint32 BothChannels(int level)
{
    const quint32 channel = static_cast<quint32>(level) & 0xFFFF;
    return channel | (channel << 16);
}

} // namespace

// Applies the slider's level. It does not look at Muted: moving the slider while muted makes the
// sound audible again, while Muted and the mute button's picture stay as they are.
void TForm1::TrackBar1Change()
{
    WaveVolume = BothChannels(TrackBar1->value());
    m_volume.SetVolume(WaveVolume);
}

// Silences the output, or brings back the slider's level. WaveVolume keeps the last level
// applied; un-muting takes the level from the slider, not from a saved value.
void TForm1::Image8Click()
{
    Muted = !Muted;
    if (Muted)
        m_volume.SetVolume(0);
    else
        TrackBar1Change();
}

// The output level found at start-up, written back on both channels when the window closes,
// muted or not.
void TForm1::RestoreStartVolume()
{
    WaveVolume = BothChannels(InitialVolume);
    m_volume.SetVolume(WaveVolume);
}
