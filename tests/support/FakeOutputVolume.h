#pragma once

#include "platform/engine/OutputVolume.h"

#include <QList>

// An output level that is only remembered. A test sets the level the program starts with (unequal
// channels such as left 0x8000 and right 0x2000 are possible here) and reads every SetVolume in
// order.
class FakeOutputVolume : public OutputVolume {
public:
    quint32 Volume = 0xFFFFFFFF;    // what GetVolume returns; SetVolume changes it
    QList<quint32> SetVolumeCalls;

    quint32 GetVolume() override { return Volume; }
    void SetVolume(quint32 volume) override;
};
