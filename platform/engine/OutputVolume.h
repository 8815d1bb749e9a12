#pragma once

#include <QtGlobal>

// The program's output level, as waveOutGetVolume/waveOutSetVolume of device 0 were: low 16 bits
// the left channel, high 16 bits the right, 0 silence, 0xFFFF full. It is the player's own level;
// the system's mixer is never touched.
class OutputVolume {
public:
    virtual ~OutputVolume() = default;
    virtual quint32 GetVolume() = 0;
    virtual void SetVolume(quint32 volume) = 0;
};
