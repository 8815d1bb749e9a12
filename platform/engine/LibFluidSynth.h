#pragma once

#include <fluidsynth.h>

// The functions of FluidSynth that the MIDI stream calls. The program does not link FluidSynth:
// the library and the forty libraries it needs (sound servers, SDL, sound file formats) would be
// loaded at every start, costing start time and 4 MB of resident memory for a player that may
// never play a MIDI file. It is loaded with the first MIDI file instead, and stays loaded.
struct LibFluidSynth {
    decltype(&new_fluid_settings) new_settings;
    decltype(&fluid_settings_setnum) settings_setnum;
    decltype(&fluid_settings_setint) settings_setint;
    decltype(&fluid_settings_setstr) settings_setstr;
    decltype(&delete_fluid_settings) delete_settings;
    decltype(&new_fluid_synth) new_synth;
    decltype(&fluid_synth_sfload) synth_sfload;
    decltype(&fluid_synth_write_s16) synth_write_s16;
    decltype(&fluid_synth_all_sounds_off) synth_all_sounds_off;
    decltype(&delete_fluid_synth) delete_synth;
    decltype(&new_fluid_player) new_player;
    decltype(&fluid_player_add_mem) player_add_mem;
    decltype(&fluid_player_play) player_play;
    decltype(&fluid_player_get_status) player_get_status;
    decltype(&fluid_player_seek) player_seek;
    decltype(&fluid_player_stop) player_stop;
    decltype(&delete_fluid_player) delete_player;

    // Loads the library at the first call, silences its messages on the terminal (the player
    // reports failures itself) and returns its functions; later calls return the same ones.
    // Throws PlatformError, whose text names the library and says why, when it cannot be loaded;
    // the next call tries again. Safe on any thread.
    static const LibFluidSynth& Load();
};
