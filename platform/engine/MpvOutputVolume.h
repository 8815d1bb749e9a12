#pragma once

#include "platform/engine/OutputVolume.h"

class MpvMediaPlayer;

// The program's output level as the media engine's own volume: the system's mixer is never
// touched. It starts at full level. GetVolume returns exactly what SetVolume was given; the engine
// gets the left channel's level on its scale of 0 to 100 (the window always writes both halves
// alike).
class MpvOutputVolume : public OutputVolume {
public:
    explicit MpvOutputVolume(MpvMediaPlayer& player);

    quint32 GetVolume() override;
    void SetVolume(quint32 volume) override;

private:
    MpvMediaPlayer& m_player;
    quint32 m_volume = 0xFFFFFFFF;
};
