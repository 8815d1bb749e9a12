#include "platform/engine/LibAvFormat.h"

#include "platform/core/PlatformError.h"
#include "platform/engine/SharedLibrary.h"

namespace {

// The library's functions, when it has the same major version as the headers the player was built
// with: the reader reads fields of the library's structures, whose layout changes between them.
LibAvFormat LookUpFunctions(void* library)
{
    decltype(&avformat_version) version;
    LookUp(library, "avformat_version", version);
    const unsigned found = version();
    if (AV_VERSION_MAJOR(found) != LIBAVFORMAT_VERSION_MAJOR) {
        throw PlatformError(QStringLiteral("у неё версия %1.%2, а плееру нужна %3.x")
                                .arg(AV_VERSION_MAJOR(found)).arg(AV_VERSION_MINOR(found)).arg(LIBAVFORMAT_VERSION_MAJOR));
    }

    // libavutil's functions are found through libavformat, which loads it.
    LibAvFormat functions {};
    LookUp(library, "avformat_alloc_context", functions.alloc_context);
    LookUp(library, "avformat_open_input", functions.open_input);
    LookUp(library, "avformat_find_stream_info", functions.find_stream_info);
    LookUp(library, "avformat_close_input", functions.close_input);
    LookUp(library, "avio_alloc_context", functions.alloc_io);
    LookUp(library, "avio_context_free", functions.free_io);
    LookUp(library, "av_malloc", functions.malloc);
    LookUp(library, "av_freep", functions.freep);
    LookUp(library, "av_dict_get", functions.dict_get);
    LookUp(library, "av_dict_set", functions.dict_set);
    LookUp(library, "av_dict_free", functions.dict_free);
    return functions;
}

} // namespace

const LibAvFormat& LibAvFormat::Load()
{
    // Debian 12 ships FFmpeg 5.1, whose libavformat is libavformat.so.59 (package libavformat59), the
    // one libmpv uses too; the unversioned name comes from the development package.
    static const LibAvFormat functions = LoadFunctions({"libavformat.so.59", "libavformat.so"},
                                                       QStringLiteral("библиотека чтения медиа файлов"), LookUpFunctions);
    return functions;
}
