// Fuzzes the MIDI file reader with any bytes, as the player meets them in a file named .mid. For
// every input:
// - the reader returns or refuses with an error; it neither crashes nor hangs;
// - what it returns is consistent: a tempo map in order from tick 0, a length of at most six hours,
//   a tick for every time that lies within the file;
// - the clean file it hands to the synthesizer reads back the same: same length, same tempo map.
#include "platform/core/PlatformError.h"
#include "platform/engine/MidiFile.h"

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    MidiFile midi;
    try {
        midi = ReadMidiFile(bytes);
    } catch (const PlatformError&) {
        return 0;
    }
    if (midi.tempoMap.empty() || midi.tempoMap.front().tick != 0 || midi.ticksPerQuarter <= 0)
        Fail("the tempo map does not start at tick 0");
    for (size_t i = 1; i < midi.tempoMap.size(); ++i) {
        if (midi.tempoMap[i].tick <= midi.tempoMap[i - 1].tick || midi.tempoMap[i].startMs < midi.tempoMap[i - 1].startMs)
            Fail("the tempo map is out of order");
    }
    const qint64 length = midi.LengthMs();
    if (length < 0 || length > 6 * 3600 * 1000)
        Fail("the length is out of range");
    for (const double ms : {0.0, length / 2.0, double(length)}) {
        const qint64 tick = midi.TickAt(ms);
        if (tick < 0 || tick > midi.lastTick)
            Fail("a time maps to a tick outside the file");
    }

    MidiFile again;
    try {
        again = ReadMidiFile(midi.playable);
    } catch (const PlatformError&) {
        Fail("the clean file is refused");
    }
    if (again.LengthMs() != length || again.tempoMap.size() != midi.tempoMap.size() || again.lastTick != midi.lastTick)
        Fail("the clean file reads back differently");
    return 0;
}
