#pragma once

#include <mpv/client.h>
#include <mpv/stream_cb.h>

// The functions of libmpv that the media player calls. The program does not link libmpv: the
// library and the ~190 libraries it needs (FFmpeg and everything FFmpeg needs) would be loaded
// and initialised at every start, which takes longer than showing the window. It is loaded when
// the first track is opened instead, or ahead of it while the window is built when a playlist
// waits, and stays loaded until the program ends.
struct LibMpv {
    decltype(&mpv_create) create;
    decltype(&mpv_initialize) initialize;
    decltype(&mpv_set_option_string) set_option_string;
    decltype(&mpv_command) command;
    decltype(&mpv_command_async) command_async;
    decltype(&mpv_command_ret) command_ret;
    decltype(&mpv_set_property) set_property;
    decltype(&mpv_set_property_async) set_property_async;
    decltype(&mpv_get_property) get_property;
    decltype(&mpv_get_property_async) get_property_async;
    decltype(&mpv_observe_property) observe_property;
    decltype(&mpv_wait_event) wait_event;
    decltype(&mpv_set_wakeup_callback) set_wakeup_callback;
    decltype(&mpv_terminate_destroy) terminate_destroy;
    decltype(&mpv_error_string) error_string;
    decltype(&mpv_free_node_contents) free_node_contents;
    decltype(&mpv_stream_cb_add_ro) stream_cb_add_ro;

    // Loads the library at the first call and returns its functions; later calls return the same
    // ones. Throws PlatformError, whose text names the library and says why, when it cannot be
    // loaded; the next call tries again.
    static const LibMpv& Load();
};
