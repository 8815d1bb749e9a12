#pragma once

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/mem.h>
}

// The functions of FFmpeg's libavformat (and of libavutil, which it brings) that reading a file's
// tags and length calls. Like libmpv (LibMpv.h), the library and the FFmpeg libraries it needs are
// not linked: loading them at every start would cost more than showing the window. It is loaded at
// the first file read, away from the window's thread, and stays loaded until the program ends.
struct LibAvFormat {
    decltype(&avformat_alloc_context) alloc_context;
    decltype(&avformat_open_input) open_input;
    decltype(&avformat_find_stream_info) find_stream_info;
    decltype(&avformat_close_input) close_input;
    decltype(&avio_alloc_context) alloc_io;
    decltype(&avio_context_free) free_io;
    decltype(&av_malloc) malloc;
    decltype(&av_freep) freep;
    decltype(&av_dict_get) dict_get;
    decltype(&av_dict_set) dict_set;
    decltype(&av_dict_free) dict_free;

    // Loads the library at the first call and returns its functions; later calls return the same
    // ones. Throws PlatformError, whose text names the library and says why, when it cannot be
    // loaded; the next call tries again. Safe to call from any thread.
    static const LibAvFormat& Load();
};
