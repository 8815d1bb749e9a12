#include "platform/engine/LibFluidSynth.h"

#include "platform/core/PlatformError.h"
#include "platform/engine/SharedLibrary.h"

namespace {

LibFluidSynth LookUpFunctions(void* library)
{
    LibFluidSynth functions {};
    LookUp(library, "new_fluid_settings", functions.new_settings);
    LookUp(library, "fluid_settings_setnum", functions.settings_setnum);
    LookUp(library, "fluid_settings_setint", functions.settings_setint);
    LookUp(library, "fluid_settings_setstr", functions.settings_setstr);
    LookUp(library, "delete_fluid_settings", functions.delete_settings);
    LookUp(library, "new_fluid_synth", functions.new_synth);
    LookUp(library, "fluid_synth_sfload", functions.synth_sfload);
    LookUp(library, "fluid_synth_write_s16", functions.synth_write_s16);
    LookUp(library, "fluid_synth_all_sounds_off", functions.synth_all_sounds_off);
    LookUp(library, "delete_fluid_synth", functions.delete_synth);
    LookUp(library, "new_fluid_player", functions.new_player);
    LookUp(library, "fluid_player_add_mem", functions.player_add_mem);
    LookUp(library, "fluid_player_play", functions.player_play);
    LookUp(library, "fluid_player_get_status", functions.player_get_status);
    LookUp(library, "fluid_player_seek", functions.player_seek);
    LookUp(library, "fluid_player_stop", functions.player_stop);
    LookUp(library, "delete_fluid_player", functions.delete_player);

    decltype(&fluid_set_log_function) setLogFunction;
    LookUp(library, "fluid_set_log_function", setLogFunction);
    for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        setLogFunction(level, nullptr, nullptr);
    return functions;
}

} // namespace

const LibFluidSynth& LibFluidSynth::Load()
{
    // Initialised once, also when several threads ask at the same time; when loading throws, the
    // next call tries again. Debian 12 ships FluidSynth 2 as libfluidsynth.so.3 (package
    // libfluidsynth3). The library stays loaded: the engine may still hold a stream of it.
    static const LibFluidSynth functions = LoadFunctions({"libfluidsynth.so.3"},
                                                         QStringLiteral("библиотека MIDI синтезатора"), LookUpFunctions);
    return functions;
}
