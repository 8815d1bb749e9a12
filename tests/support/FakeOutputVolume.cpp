/*
 * Remembers the level and logs each SetVolume, even one that repeats the current level.
 */
#include "tests/support/FakeOutputVolume.h"

void FakeOutputVolume::SetVolume(quint32 volume)
{
    SetVolumeCalls.append(volume);
    Volume = volume;
}
