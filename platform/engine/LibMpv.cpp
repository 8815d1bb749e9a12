#include "platform/engine/LibMpv.h"

#include "platform/core/PlatformError.h"
#include "platform/engine/SharedLibrary.h"

namespace {

// The library's functions, when its client API has the same major version as the header the
// player was built with: the layout of the engine's structures changes between major versions.
LibMpv LookUpFunctions(void* library)
{
    decltype(&mpv_client_api_version) apiVersion;
    LookUp(library, "mpv_client_api_version", apiVersion);
    const unsigned long version = apiVersion();
    if (version >> 16 != MPV_CLIENT_API_VERSION >> 16) {
        throw PlatformError(QStringLiteral("у неё API версии %1.%2, а плееру нужна %3.x")
                                .arg(version >> 16).arg(version & 0xFFFF).arg(MPV_CLIENT_API_VERSION >> 16));
    }

    LibMpv functions {};
    LookUp(library, "mpv_create", functions.create);
    LookUp(library, "mpv_initialize", functions.initialize);
    LookUp(library, "mpv_set_option_string", functions.set_option_string);
    LookUp(library, "mpv_command", functions.command);
    LookUp(library, "mpv_command_async", functions.command_async);
    LookUp(library, "mpv_command_ret", functions.command_ret);
    LookUp(library, "mpv_set_property", functions.set_property);
    LookUp(library, "mpv_set_property_async", functions.set_property_async);
    LookUp(library, "mpv_get_property", functions.get_property);
    LookUp(library, "mpv_get_property_async", functions.get_property_async);
    LookUp(library, "mpv_observe_property", functions.observe_property);
    LookUp(library, "mpv_wait_event", functions.wait_event);
    LookUp(library, "mpv_set_wakeup_callback", functions.set_wakeup_callback);
    LookUp(library, "mpv_terminate_destroy", functions.terminate_destroy);
    LookUp(library, "mpv_error_string", functions.error_string);
    LookUp(library, "mpv_free_node_contents", functions.free_node_contents);
    LookUp(library, "mpv_stream_cb_add_ro", functions.stream_cb_add_ro);
    return functions;
}

} // namespace

const LibMpv& LibMpv::Load()
{
    // Initialised once; when loading throws, the next call tries again. Debian 12 ships libmpv 0.35
    // as libmpv.so.2 (package libmpv2); the unversioned name, from the development package or a
    // build of one's own, may be another release. The library stays loaded: the player makes and
    // destroys engines with it again and again, and FFmpeg is not made to be unloaded.
    static const LibMpv functions = LoadFunctions({"libmpv.so.2", "libmpv.so"},
                                                  QStringLiteral("библиотека медиа движка"), LookUpFunctions);
    return functions;
}
