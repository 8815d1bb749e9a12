/*
 * Serves a MIDI file to mpv as a WAV stream whose samples FluidSynth renders only as they are
 * read. UrlFor puts a file descriptor into a URL; Open takes the descriptor back out, reads and
 * closes the file, and hands mpv a Stream with callbacks to read, seek, size and close it. mpv
 * gets only an error code when opening fails, so the reason goes into a shared, locked table keyed
 * by URL, from which TakeOpenFailure removes it. The WAV size is fixed from the tempo map before
 * anything is rendered, which lets byte offsets and MIDI ticks be converted both ways.
 */
#include "platform/engine/MidiStream.h"

#include "platform/core/PlatformError.h"
#include "platform/engine/LibFluidSynth.h"
#include "platform/engine/MidiFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>

#include <mpv/client.h>
#include <mpv/stream_cb.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kSampleRate = 44100;
constexpr int kFrameBytes = 4; // two channels of 16 bits
// 12 bytes of RIFF header, 24 of the "fmt " chunk and 8 that open the "data" chunk.
constexpr int kHeaderBytes = 44;

QByteArray Prefix()
{
    return QByteArray(MidiStream::kProtocol) + "://";
}

// Why streams failed to open, by URL, until the player takes the reason; filled on the engine's
// threads.
struct StreamFailures {
    std::mutex lock;
    QHash<QByteArray, QString> reasons;
};

// Hold the lock for as long as the reasons are touched.
StreamFailures& OpenFailures()
{
    static StreamFailures failures;
    return failures;
}

// The descriptor a URL of the protocol names; -1 when it names none.
int DescriptorIn(const QByteArray& url)
{
    bool isNumber = false;
    const int fd = url.startsWith(Prefix()) ? url.mid(Prefix().size()).toInt(&isNumber) : -1;
    return isNumber && fd >= 0 ? fd : -1;
}

QString SoundFontOrThrow()
{
    const QString soundFont = MidiStream::SoundFontIn();
    if (soundFont.isEmpty())
        throw PlatformError(QStringLiteral("не установлен SoundFont для MIDI (установите пакет timgm6mb-soundfont)"));
    return soundFont;
}

// Lowest byte first: 44100 (0xAC44) in 4 bytes becomes 44 AC 00 00.
void PutLittleEndian(char* at, quint32 value, int count)
{
    for (int i = 0; i < count; ++i)
        at[i] = char(value >> (8 * i));
}

QByteArray WavHeader(qint64 dataBytes)
{
    QByteArray header(kHeaderBytes, '\0');
    char* h = header.data();
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, hence 36 and not 44. ReadMidiFile's six-hour
    // limit keeps it within 32 bits: 21600 s * 176400 bytes is about 3.8 billion.
    PutLittleEndian(h + 4, quint32(36 + dataBytes), 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    PutLittleEndian(h + 16, 16, 4);
    PutLittleEndian(h + 20, 1, 2); // PCM
    PutLittleEndian(h + 22, 2, 2);
    PutLittleEndian(h + 24, kSampleRate, 4);
    PutLittleEndian(h + 28, kSampleRate * kFrameBytes, 4);
    PutLittleEndian(h + 32, kFrameBytes, 2);
    PutLittleEndian(h + 34, 16, 2);
    std::memcpy(h + 36, "data", 4);
    PutLittleEndian(h + 40, quint32(dataBytes), 4);
    return header;
}

// One open stream: a synthesizer and its player over one MIDI file.
class Stream {
public:
    // Throws PlatformError when the synthesizer cannot play the file.
    Stream(MidiFile midi, const QString& soundFont) : m_fluid(LibFluidSynth::Load()), m_midi(std::move(midi))
    {
        // The destructor does not run when a constructor throws, so whatever Start had made is
        // released here.
        try {
            Start(soundFont);
        } catch (...) {
            Release();
            throw;
        }
        // A file of 1500 ms gives 66150 frames, so 264600 bytes of sound after the header.
        m_totalFrames = qint64(double(m_midi.LengthMs()) * kSampleRate / 1000.0);
        m_header = WavHeader(m_totalFrames * kFrameBytes);
    }

    ~Stream() { Release(); }

    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    qint64 Size() const { return kHeaderBytes + m_totalFrames * kFrameBytes; }

    int64_t Read(char* buffer, uint64_t wanted)
    {
        // A read may return less than was asked: at most 1 MiB, and never past Size(). At the end
        // it returns 0.
        const qint64 count = std::min<qint64>(qint64(std::min<uint64_t>(wanted, 1 << 20)), Size() - m_offset);
        if (count <= 0)
            return 0;
        qint64 done = 0;
        if (m_offset < kHeaderBytes) {
            done = std::min<qint64>(count, kHeaderBytes - m_offset);
            std::memcpy(buffer, m_header.constData() + m_offset, done);
        }
        // The synthesizer renders whole frames; a read that ends inside one keeps the rest of it
        // for the next read.
        while (done < count) {
            if (m_carry.empty()) {
                // Rounded up to whole frames: 10 bytes still wanted render 3 frames, and the 2
                // bytes left over stay in m_carry.
                const qint64 frames = std::min<qint64>((count - done + kFrameBytes - 1) / kFrameBytes, 4096);
                std::vector<short> samples(size_t(frames * 2));
                // Both channels go to one buffer, left at even indexes and right at odd ones, as
                // WAV interleaves them.
                m_fluid.synth_write_s16(m_synth, int(frames), samples.data(), 0, 2, samples.data(), 1, 2);
                m_carry.resize(samples.size() * sizeof(short));
                std::memcpy(m_carry.data(), samples.data(), m_carry.size());
                m_carryAt = 0;
            }
            const qint64 part = std::min<qint64>(count - done, qint64(m_carry.size()) - m_carryAt);
            std::memcpy(buffer + done, m_carry.data() + m_carryAt, part);
            m_carryAt += part;
            done += part;
            if (m_carryAt == qint64(m_carry.size()))
                m_carry.clear();
        }
        m_offset += count;
        return count;
    }

    int64_t Seek(int64_t offset)
    {
        // Size() itself is a valid place to seek to; the next read there returns 0.
        if (offset < 0 || offset > Size())
            return MPV_ERROR_GENERIC;
        // Inside the header this is frame 0. Offset 1046 is 1002 bytes into the sound, so frame
        // 250, which starts at 1044; the 2 bytes between are skipped below.
        const qint64 frame = std::max<qint64>(offset - kHeaderBytes, 0) / kFrameBytes;
        const qint64 tick = m_midi.TickAt(frame * 1000.0 / kSampleRate);
        // Notes held at the old place would otherwise ring on, as their note-offs may never be
        // played.
        m_fluid.synth_all_sounds_off(m_synth, -1);
        // A player at the end of its file has stopped, and plays again from the new place.
        if (m_fluid.player_get_status(m_player) != FLUID_PLAYER_PLAYING)
            m_fluid.player_play(m_player);
        m_fluid.player_seek(m_player, int(tick));
        // These bytes were rendered before the jump.
        m_carry.clear();
        m_offset = std::min<qint64>(offset, kHeaderBytes + frame * kFrameBytes);
        // An offset inside a frame: the frame is rendered, and its first bytes skipped.
        if (m_offset < offset) {
            char skipped[kFrameBytes];
            Read(skipped, uint64_t(offset - m_offset));
        }
        return offset;
    }

private:
    void Start(const QString& soundFont)
    {
        m_settings = m_fluid.new_settings();
        if (!m_settings)
            throw PlatformError(QStringLiteral("не удалось запустить синтезатор"));
        m_fluid.settings_setnum(m_settings, "synth.sample-rate", kSampleRate);
        // The SoundFont's samples are not pinned in memory, and are loaded as instruments need
        // them instead of all at once.
        m_fluid.settings_setint(m_settings, "synth.lock-memory", 0);
        m_fluid.settings_setint(m_settings, "synth.dynamic-sample-loading", 1);
        // The player's clock is the samples rendered, not the wall clock.
        m_fluid.settings_setstr(m_settings, "player.timing-source", "sample");
        m_synth = m_fluid.new_synth(m_settings);
        if (!m_synth || m_fluid.synth_sfload(m_synth, QFile::encodeName(soundFont).constData(), 1) == FLUID_FAILED)
            throw PlatformError(QStringLiteral("не удалось загрузить SoundFont %1").arg(soundFont));
        m_player = m_fluid.new_player(m_synth);
        if (!m_player || m_fluid.player_add_mem(m_player, m_midi.playable.constData(), m_midi.playable.size()) != FLUID_OK
            || m_fluid.player_play(m_player) != FLUID_OK)
            throw PlatformError(QStringLiteral("синтезатор не принял MIDI файл"));
    }

    // The reverse of the order in Start, since the player uses the synthesizer and the synthesizer
    // the settings. Null pointers mark what Start did not reach. The pointers are not cleared, so
    // this must run once per object.
    void Release()
    {
        if (m_player) {
            m_fluid.player_stop(m_player);
            m_fluid.delete_player(m_player);
        }
        if (m_synth)
            m_fluid.delete_synth(m_synth);
        if (m_settings)
            m_fluid.delete_settings(m_settings);
    }

    const LibFluidSynth& m_fluid;
    MidiFile m_midi;
    fluid_settings_t* m_settings = nullptr;
    fluid_synth_t* m_synth = nullptr;
    fluid_player_t* m_player = nullptr;
    qint64 m_totalFrames = 0;
    QByteArray m_header;
    // The next byte to hand out, counted from the start of the header.
    qint64 m_offset = 0;
    // Rendered bytes not yet handed out, from m_carryAt on. Empty means that the next read must
    // render.
    std::vector<char> m_carry;
    qint64 m_carryAt = 0;
};

} // namespace

QString MidiStream::SoundFontIn(const QString& folder)
{
    // In order of preference: the first readable one wins.
    for (const char* name : {"FluidR3_GM.sf2", "TimGM6mb.sf2"}) {
        const QString path = folder + u'/' + QLatin1String(name);
        if (QFileInfo(path).isReadable() && QFileInfo(path).isFile())
            return path;
    }
    return {};
}

// The descriptor stays the caller's until Open receives the URL, also when this throws.
QByteArray MidiStream::UrlFor(int fd)
{
    // Called only for what they throw: a missing SoundFont or library is reported here, before mpv
    // is given the URL.
    SoundFontOrThrow();
    LibFluidSynth::Load();
    const QByteArray url = Prefix() + QByteArray::number(fd);
    // A failure left by an earlier file under the same descriptor's number is not this file's.
    TakeOpenFailure(url);
    return url;
}

QString MidiStream::TakeOpenFailure(const QByteArray& url)
{
    const std::lock_guard lock(OpenFailures().lock);
    // Removes the entry, so a second call returns an empty string.
    return OpenFailures().reasons.take(url);
}

int MidiStream::Open(void*, char* uri, mpv_stream_cb_info* info)
{
    const QByteArray url(uri);
    const int fd = DescriptorIn(url);
    if (fd < 0)
        return MPV_ERROR_LOADING_FAILED;
    // The file is the stream's from now on, read once and closed.
    Stream* stream = nullptr;
    try {
        const QByteArray bytes = [fd] {
            // Closes the descriptor on success and when reading throws alike.
            const auto closeFile = qScopeGuard([fd] { close(fd); });
            return ReadMidiBytes(fd);
        }();
        stream = new Stream(ReadMidiFile(bytes), SoundFontOrThrow());
    } catch (const PlatformError& error) {
        // Stored before the error code is returned, so the reason is already there when the
        // failure becomes known.
        const std::lock_guard lock(OpenFailures().lock);
        OpenFailures().reasons.insert(url, error.Message());
        return MPV_ERROR_LOADING_FAILED;
    }
    // mpv holds the stream from here on, and close_fn deletes it.
    info->cookie = stream;
    info->read_fn = [](void* cookie, char* buffer, uint64_t size) { return static_cast<Stream*>(cookie)->Read(buffer, size); };
    info->seek_fn = [](void* cookie, int64_t offset) { return static_cast<Stream*>(cookie)->Seek(offset); };
    info->size_fn = [](void* cookie) { return int64_t(static_cast<Stream*>(cookie)->Size()); };
    info->close_fn = [](void* cookie) { delete static_cast<Stream*>(cookie); };
    info->cancel_fn = nullptr;
    return 0;
}
