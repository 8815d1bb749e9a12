#pragma once

// What the end of a track does, as the three radio buttons set it. The settings file keeps it as
// the integer under "povtor", and a value other than these three read from there is kept as it is:
// it repeats nothing, leaves "повтор списка" on, and is written back unchanged at close. So the type
// holds any int, and code compares it with the three modes rather than listing every value.
enum class Repeat : int {
    Track = 1,   // "повтор трека": the track plays again from its start
    List = 0,    // "повтор списка": the next entry plays
    None = 10,   // "без повторов": playback stops at the end
};
