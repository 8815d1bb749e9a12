// Watches the sound server and prints a line each time a playback stream starts or stops
// sending sound: "<wall-clock ns> <stream index> playing|corked|gone". The time is taken when
// the server's answer about the stream arrives, right after its event, so a stream's start is
// known to within one round trip to the server (well under a millisecond on one machine).
//
//   sound_onset_watch        (prints "ready" once it is subscribed; runs until killed)
#include <pulse/pulseaudio.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>

namespace {

std::map<uint32_t, bool> g_playing;

int64_t WallClockNs()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void Report(uint32_t index, const char* state)
{
    std::printf("%lld %u %s\n", static_cast<long long>(WallClockNs()), index, state);
    std::fflush(stdout);
}

void StreamInfo(pa_context*, const pa_sink_input_info* info, int eol, void*)
{
    if (eol || !info)
        return;
    const bool playing = !info->corked;
    const auto known = g_playing.find(info->index);
    if (known == g_playing.end() || known->second != playing)
        Report(info->index, playing ? "playing" : "corked");
    g_playing[info->index] = playing;
}

void StreamEvent(pa_context* context, pa_subscription_event_type_t type, uint32_t index, void*)
{
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SINK_INPUT)
        return;
    if ((type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE) {
        if (g_playing.erase(index))
            Report(index, "gone");
        return;
    }
    pa_operation_unref(pa_context_get_sink_input_info(context, index, StreamInfo, nullptr));
}

void Subscribed(pa_context* context, int success, void*)
{
    if (!success)
        return;
    // Streams already there are reported too.
    pa_operation_unref(pa_context_get_sink_input_info_list(context, StreamInfo, nullptr));
    std::printf("ready\n");
    std::fflush(stdout);
}

void StateChanged(pa_context* context, void* mainloop)
{
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        pa_context_set_subscribe_callback(context, StreamEvent, nullptr);
        pa_operation_unref(pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SINK_INPUT, Subscribed, nullptr));
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        std::fprintf(stderr, "sound_onset_watch: lost the sound server\n");
        pa_mainloop_quit(static_cast<pa_mainloop*>(mainloop), 1);
        break;
    default:
        break;
    }
}

} // namespace

int main()
{
    pa_mainloop* mainloop = pa_mainloop_new();
    pa_context* context = pa_context_new(pa_mainloop_get_api(mainloop), "sound_onset_watch");
    pa_context_set_state_callback(context, StateChanged, mainloop);
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) {
        std::fprintf(stderr, "sound_onset_watch: no sound server\n");
        return 1;
    }
    int status = 0;
    pa_mainloop_run(mainloop, &status);
    pa_context_unref(context);
    pa_mainloop_free(mainloop);
    return status;
}
