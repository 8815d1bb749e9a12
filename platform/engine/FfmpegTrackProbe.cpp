#include "platform/engine/FfmpegTrackProbe.h"

#include "platform/core/Descriptor.h"
#include "platform/core/NativePath.h"
#include "platform/core/PlatformError.h"
#include "platform/engine/LibAvFormat.h"
#include "platform/engine/MidiFile.h"

#include <atomic>
#include <chrono>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kReadBufferBytes = 64 << 10;

// What one read may take. A media file tells its tags, container and length from its first
// megabytes and a few parts near its end; a file that needs more (one of zeros that the MP3 reader
// would scan to its end, say) is a file that cannot be read, and the read ends at once. These
// bounds also end a read that nobody waits for any more, by itself.
constexpr qint64 kReadBudgetBytes = 32 << 20;
constexpr auto kReadDeadline = std::chrono::seconds(5);
// What libavformat looks at to name the container and the streams: its own defaults, spelt out.
constexpr const char* kProbeBytes = "5000000";
constexpr const char* kAnalyzedMicroseconds = "5000000";
// The containers of the media kinds the player takes, by libavformat's names for their readers.
// None of them opens another file: the playlist and concat readers, which do, are not among them.
constexpr const char* kContainers = "mp3,wav,asf,avi,mpeg,mpegts,mpegvideo,ogg,flac,mov,aac,wv,ape,matroska";

// The file as libavformat reads it: through the player's own descriptor, so that the path's bytes
// are opened as they are and no protocol or other file is ever opened.
struct Source {
    int fd;
    qint64 size;
    const std::atomic<bool>* cancelled;
    std::chrono::steady_clock::time_point deadline;
    qint64 at = 0;
    qint64 bytesRead = 0;
    bool overBound = false; // the read needed more bytes or time than it may take

    bool GiveUp()
    {
        if (bytesRead > kReadBudgetBytes || std::chrono::steady_clock::now() > deadline)
            overBound = true;
        return overBound || *cancelled;
    }
};

int ReadPart(void* opaque, uint8_t* buffer, int size)
{
    auto* source = static_cast<Source*>(opaque);
    if (source->GiveUp())
        return AVERROR_EXIT;
    for (;;) {
        const ssize_t count = pread(source->fd, buffer, size_t(size), source->at);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return AVERROR(errno);
        if (count == 0)
            return AVERROR_EOF;
        source->at += count;
        source->bytesRead += count;
        return int(count);
    }
}

int64_t Seek(void* opaque, int64_t offset, int whence)
{
    auto* source = static_cast<Source*>(opaque);
    qint64 at;
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        return source->size;
    case SEEK_SET:
        at = offset;
        break;
    case SEEK_CUR:
        at = source->at + offset;
        break;
    case SEEK_END:
        at = source->size + offset;
        break;
    default:
        return AVERROR(EINVAL);
    }
    if (at < 0)
        return AVERROR(EINVAL);
    source->at = at;
    return at;
}

int Interrupted(void* opaque)
{
    return static_cast<Source*>(opaque)->GiveUp() ? 1 : 0;
}

// A reader that would open another file or an address (an MP4 file's references to others, say)
// is refused: the read sees only the file it was given.
int RefuseToOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

// The container's name as a file name's suffix says it: FFmpeg names some containers by all their
// suffixes ("mov,mp4,m4a,3gp,3g2,mj2"), of which the file's own is taken when it is one.
QString FormatName(const char* names, const QString& path)
{
    const QStringList known = QString::fromUtf8(names).split(u',');
    const QString name = path.section(u'/', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString suffix = dot > 0 ? name.mid(dot + 1).toLower() : QString();
    return (known.contains(suffix) ? suffix : known.first()).toUpper();
}

QString Tag(const LibAvFormat& av, const AVFormatContext& context, const char* key)
{
    // Ogg keeps its comments with the stream rather than the container.
    const AVDictionaryEntry* entry = av.dict_get(context.metadata, key, nullptr, 0);
    for (unsigned i = 0; !entry && i < context.nb_streams; ++i) {
        if (context.streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            entry = av.dict_get(context.streams[i]->metadata, key, nullptr, 0);
    }
    return entry ? QString::fromUtf8(entry->value).trimmed() : QString();
}

// libavformat's options for one read: the containers it may take, no protocol of its own (the
// file comes through the player's descriptor), and how much it looks at.
AVDictionary* ReadOptions(const LibAvFormat& av)
{
    AVDictionary* options = nullptr;
    av.dict_set(&options, "format_whitelist", kContainers, 0);
    av.dict_set(&options, "protocol_whitelist", "", 0);
    av.dict_set(&options, "probesize", kProbeBytes, 0);
    av.dict_set(&options, "analyzeduration", kAnalyzedMicroseconds, 0);
    return options;
}

void ReadWithFfmpeg(Source& source, const QString& path, TrackFacts& facts)
{
    const LibAvFormat& av = LibAvFormat::Load();
    auto* buffer = static_cast<unsigned char*>(av.malloc(kReadBufferBytes));
    AVIOContext* io = buffer ? av.alloc_io(buffer, kReadBufferBytes, 0, &source, ReadPart, nullptr, Seek) : nullptr;
    AVFormatContext* context = io ? av.alloc_context() : nullptr;
    AVDictionary* options = context ? ReadOptions(av) : nullptr;
    // libavformat may have put a buffer of its own in place of the one given.
    const auto freeReader = [&] {
        av.dict_free(&options);
        if (io)
            av.freep(&io->buffer);
        else
            av.freep(&buffer);
        av.free_io(&io);
    };
    if (!context) {
        freeReader();
        return;
    }
    context->pb = io;
    context->interrupt_callback = {Interrupted, &source};
    context->io_open = RefuseToOpen;
    // The path is only a name here (libavformat weighs the suffix when it guesses the container);
    // on failure the context is freed.
    if (av.open_input(&context, PathToNative(path).constData(), nullptr, &options) < 0) {
        freeReader();
        return;
    }
    // Without the streams' parameters the container is still known, and often its length.
    av.find_stream_info(context, nullptr);
    if (!*source.cancelled && !source.overBound) {
        facts.Kind = TrackFacts::Kinds::Read;
        facts.Format = FormatName(context->iformat->name, path);
        facts.Tags = {Tag(av, *context, "title"), Tag(av, *context, "artist"), Tag(av, *context, "album")};
        if (context->duration != AV_NOPTS_VALUE && context->duration > 0)
            facts.LengthMs = (context->duration + 500) / 1000;
        facts.BitRate = std::max<int64_t>(context->bit_rate, 0);
    }
    av.close_input(&context);
    freeReader();
}

// FFmpeg has no reader for MIDI files: the player's own gives their length.
void ReadMidi(int fd, TrackFacts& facts)
{
    try {
        facts.LengthMs = ReadMidiFile(ReadMidiBytes(fd)).LengthMs();
        facts.Format = QStringLiteral("MIDI");
        facts.Kind = TrackFacts::Kinds::Read;
    } catch (const PlatformError&) {
        // Not a MIDI file after all, a broken or an unreadable one: nothing to tell.
    }
}

} // namespace

void FfmpegTrackProbe::Probe(const QString& path, Answer answer)
{
    m_reads.Start([path](const std::atomic<bool>& cancelled) { return Read(path, cancelled); }, std::move(answer));
}

void FfmpegTrackProbe::Cancel()
{
    m_reads.Cancel();
}

TrackFacts FfmpegTrackProbe::Read(const QString& path, const std::atomic<bool>& cancelled)
{
    TrackFacts facts;
    // Not blocking: a named pipe would hold the open until something writes into it.
    const Descriptor fd(open(PathToNative(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            facts.Kind = TrackFacts::Kinds::Missing;
        return facts;
    }
    struct stat status {};
    if (fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return facts;
    const qint64 size = status.st_size;

    char head[16];
    const ssize_t headBytes = pread(fd.Get(), head, sizeof head, 0);
    if (headBytes > 0 && LooksLikeMidi(QByteArray(head, headBytes))) {
        ReadMidi(fd.Get(), facts);
        return facts;
    }
    Source source {fd.Get(), size, &cancelled, std::chrono::steady_clock::now() + kReadDeadline};
    try {
        ReadWithFfmpeg(source, path, facts);
    } catch (const PlatformError&) {
        // Without FFmpeg nothing but the file's size is known.
    }
    return facts;
}
