#include "platform/engine/MidiFile.h"

#include "platform/core/PlatformError.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// FluidSynth's player takes at most 128 tracks; the first 128 that hold events are kept.
constexpr int kMaxTracks = 128;
// The sound is handed on as a WAV stream, whose sizes are 32-bit: six hours fit well.
constexpr double kMaxLengthMs = 6.0 * 3600 * 1000;
constexpr qint64 kDefaultTempo = 500000; // 120 quarters a minute
// The largest time in a track that a delta of the clean file can reach from its start, whatever
// events were left out before it.
constexpr qint64 kMaxTick = 0x0FFFFFFF;

quint32 BigEndian(const char* bytes, int count)
{
    quint32 value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | quint8(bytes[i]);
    return value;
}

quint32 LittleEndian32(const char* bytes)
{
    return quint8(bytes[0]) | quint8(bytes[1]) << 8 | quint8(bytes[2]) << 16 | quint32(quint8(bytes[3])) << 24;
}

void AppendVariableLength(QByteArray& out, quint32 value)
{
    char bytes[5];
    int count = 0;
    bytes[count++] = char(value & 0x7F);
    while (value >>= 7)
        bytes[count++] = char(0x80 | (value & 0x7F));
    while (count > 0)
        out.append(bytes[--count]);
}

void AppendBigEndian(QByteArray& out, quint32 value, int count)
{
    for (int i = count - 1; i >= 0; --i)
        out.append(char(value >> (8 * i)));
}

// How many events and tempo changes the file may still hold. A long orchestral file holds a few
// hundred thousand events and a few thousand tempo changes; a file made to hold millions would
// take seconds and gigabytes to read and to play, so it is refused when it passes either.
struct EventBudget {
    qint64 events = MidiFile::kMaxEvents;
    qint64 tempoChanges = MidiFile::kMaxTempoChanges;

    void TakeEvent()
    {
        if (--events < 0)
            throw PlatformError(QStringLiteral("это MIDI файл со слишком многими событиями (больше %1)").arg(MidiFile::kMaxEvents));
    }
    void TakeTempoChange()
    {
        if (--tempoChanges < 0)
            throw PlatformError(QStringLiteral("это MIDI файл со слишком многими сменами темпа (больше %1)")
                                    .arg(MidiFile::kMaxTempoChanges));
    }
};

// Reads the events of one track, from its bytes, for as long as they are whole and well formed.
class TrackReader {
public:
    TrackReader(const char* data, qsizetype size, EventBudget& budget) : m_data(data), m_size(size), m_budget(budget) {}

    // Writes the well-formed events to a clean track and gathers its tempo changes; returns
    // whether the track holds a note.
    bool Read(QByteArray& track, std::vector<MidiFile::TempoChange>& tempos, qint64& lastTick)
    {
        quint8 status = 0;
        qint64 tick = 0;
        qint64 writtenTick = 0;
        bool hasNote = false;
        while (m_at < m_size) {
            quint32 delta = 0;
            if (!ReadVariableLength(delta) || m_at >= m_size || tick + delta > kMaxTick)
                break;
            m_budget.TakeEvent();
            tick += delta;
            quint8 byte = quint8(m_data[m_at]);
            if (byte >= 0x80) {
                ++m_at;
                if (byte < 0xF0)
                    status = byte; // running status carries only channel messages
            } else if (status == 0) {
                break; // data bytes with no status before them
            } else {
                byte = status;
            }

            QByteArray event;
            if (byte < 0xF0) {
                const int dataCount = (byte & 0xF0) == 0xC0 || (byte & 0xF0) == 0xD0 ? 1 : 2;
                if (m_size - m_at < dataCount)
                    break;
                if (quint8(m_data[m_at]) >= 0x80 || (dataCount == 2 && quint8(m_data[m_at + 1]) >= 0x80))
                    break;
                event.append(char(byte));
                event.append(m_data + m_at, dataCount);
                m_at += dataCount;
                if ((byte & 0xF0) == 0x90 && quint8(event[2]) > 0)
                    hasNote = true;
            } else if (byte == 0xF0 || byte == 0xF7) {
                quint32 length = 0;
                if (!ReadVariableLength(length) || m_size - m_at < qint64(length))
                    break;
                if (byte == 0xF0) {
                    event.append(char(byte));
                    AppendVariableLength(event, length);
                    event.append(m_data + m_at, length);
                }
                m_at += length;
            } else if (byte == 0xFF) {
                if (m_at >= m_size)
                    break;
                const quint8 type = quint8(m_data[m_at++]);
                quint32 length = 0;
                if (!ReadVariableLength(length) || m_size - m_at < qint64(length))
                    break;
                const char* body = m_data + m_at;
                m_at += length;
                if (type == 0x2F) {
                    lastTick = std::max(lastTick, tick);
                    break; // the end of the track
                }
                const qint64 tempo = length == 3 ? BigEndian(body, 3) : 0;
                if (type == 0x51 && tempo > 0) {
                    m_budget.TakeTempoChange();
                    tempos.push_back({tick, tempo, 0});
                    event.append("\xFF\x51\x03", 3);
                    event.append(body, 3);
                }
            } else {
                break; // a system message that has no place in a file
            }
            lastTick = std::max(lastTick, tick);
            if (!event.isEmpty()) {
                AppendVariableLength(track, quint32(tick - writtenTick));
                track.append(event);
                writtenTick = tick;
            }
        }
        // The end of the track stays where it was, after any events left out.
        if (!track.isEmpty()) {
            AppendVariableLength(track, quint32(lastTick - writtenTick));
            track.append("\xFF\x2F\x00", 3);
        }
        return hasNote;
    }

private:
    bool ReadVariableLength(quint32& value)
    {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            if (m_at >= m_size)
                return false;
            const quint8 byte = quint8(m_data[m_at++]);
            value = value << 7 | (byte & 0x7F);
            if (byte < 0x80)
                return true;
        }
        return false;
    }

    const char* m_data;
    qsizetype m_size;
    EventBudget& m_budget;
    qsizetype m_at = 0;
};

// The Standard MIDI File inside a RIFF "RMID" file: its "data" chunk.
QByteArray MidiInsideRiff(const QByteArray& bytes)
{
    qsizetype at = 12;
    while (bytes.size() - at >= 8) {
        const quint32 size = LittleEndian32(bytes.constData() + at + 4);
        if (bytes.mid(at, 4) == "data")
            return bytes.mid(at + 8, std::min<qint64>(size, bytes.size() - at - 8));
        at += 8 + qint64(size) + (size & 1);
    }
    throw PlatformError(QStringLiteral("это RIFF MIDI файл без MIDI данных"));
}

} // namespace

double MidiFile::MillisecondsAt(qint64 tick) const
{
    auto next = std::upper_bound(tempoMap.begin(), tempoMap.end(), tick,
                                 [](qint64 t, const TempoChange& change) { return t < change.tick; });
    const TempoChange& change = *std::prev(next);
    return change.startMs + double(tick - change.tick) * change.microsecondsPerQuarter / ticksPerQuarter / 1000.0;
}

qint64 MidiFile::TickAt(double ms) const
{
    auto next = std::upper_bound(tempoMap.begin(), tempoMap.end(), ms,
                                 [](double t, const TempoChange& change) { return t < change.startMs; });
    const TempoChange& change = *std::prev(next);
    const double ticks = (ms - change.startMs) * 1000.0 * ticksPerQuarter / change.microsecondsPerQuarter;
    return std::clamp<qint64>(change.tick + std::llround(std::max(ticks, 0.0)), 0, lastTick);
}

qint64 MidiFile::LengthMs() const
{
    return std::llround(MillisecondsAt(lastTick));
}

bool LooksLikeMidi(const QByteArray& head)
{
    return head.startsWith("MThd") || (head.startsWith("RIFF") && head.mid(8, 4) == "RMID");
}

MidiFile ReadMidiFile(const QByteArray& file)
{
    const QByteArray bytes = file.startsWith("RIFF") ? MidiInsideRiff(file) : file;
    if (!bytes.startsWith("MThd") || bytes.size() < 14)
        throw PlatformError(QStringLiteral("это не MIDI файл, или его заголовок обрезан"));
    const char* data = bytes.constData();
    const quint32 headerSize = BigEndian(data + 4, 4);
    const quint32 format = BigEndian(data + 8, 2);
    const quint32 trackCount = BigEndian(data + 10, 2);
    const quint32 division = BigEndian(data + 12, 2);
    if (headerSize < 6)
        throw PlatformError(QStringLiteral("его MIDI заголовок обрезан"));
    if (format > 1)
        throw PlatformError(QStringLiteral("это MIDI файл формата %1; играются форматы 0 и 1").arg(format));
    if (division & 0x8000)
        throw PlatformError(QStringLiteral("это MIDI файл со временем в кадрах SMPTE, такой не поддерживается"));
    if (division == 0)
        throw PlatformError(QStringLiteral("в его MIDI заголовке 0 тиков на долю"));
    if (trackCount == 0)
        throw PlatformError(QStringLiteral("это MIDI файл без дорожек"));

    MidiFile midi;
    midi.ticksPerQuarter = int(division);
    QByteArray tracks;
    int keptTracks = 0;
    bool hasNote = false;
    std::vector<MidiFile::TempoChange> tempos;
    EventBudget budget;
    quint32 tracksSeen = 0;
    // Chunks of other kinds are skipped; a chunk longer than the rest of the file is what is there.
    for (qint64 at = 8 + qint64(headerSize); at + 8 <= bytes.size() && tracksSeen < trackCount;) {
        const qint64 size = std::min<qint64>(BigEndian(data + at + 4, 4), bytes.size() - at - 8);
        if (bytes.mid(at, 4) == "MTrk") {
            ++tracksSeen;
            QByteArray track;
            std::vector<MidiFile::TempoChange> trackTempos;
            qint64 trackLast = 0;
            const bool trackHasNote = TrackReader(data + at + 8, size, budget).Read(track, trackTempos, trackLast);
            if (!track.isEmpty() && keptTracks < kMaxTracks) {
                ++keptTracks;
                hasNote = hasNote || trackHasNote;
                midi.lastTick = std::max(midi.lastTick, trackLast);
                tempos.insert(tempos.end(), trackTempos.begin(), trackTempos.end());
                tracks.append("MTrk");
                AppendBigEndian(tracks, quint32(track.size()), 4);
                tracks.append(track);
            }
        }
        at += 8 + size;
    }
    if (tracksSeen == 0)
        throw PlatformError(QStringLiteral("это MIDI файл, у которого нет дорожек"));
    if (!hasNote)
        throw PlatformError(QStringLiteral("это MIDI файл без единой ноты"));

    // Tempo changes of all tracks make one map; at the same tick, the later track's holds.
    std::stable_sort(tempos.begin(), tempos.end(), [](const auto& a, const auto& b) { return a.tick < b.tick; });
    midi.tempoMap.push_back({0, kDefaultTempo, 0});
    for (const MidiFile::TempoChange& change : tempos) {
        if (change.tick != midi.tempoMap.back().tick)
            midi.tempoMap.push_back({change.tick, change.microsecondsPerQuarter, midi.MillisecondsAt(change.tick)});
        else
            midi.tempoMap.back().microsecondsPerQuarter = change.microsecondsPerQuarter;
    }
    if (midi.MillisecondsAt(midi.lastTick) > kMaxLengthMs)
        throw PlatformError(QStringLiteral("это MIDI файл длиннее шести часов"));

    midi.playable = "MThd";
    AppendBigEndian(midi.playable, 6, 4);
    AppendBigEndian(midi.playable, keptTracks > 1 ? 1 : 0, 2);
    AppendBigEndian(midi.playable, quint32(keptTracks), 2);
    AppendBigEndian(midi.playable, division, 2);
    midi.playable.append(tracks);
    return midi;
}

QByteArray ReadMidiBytes(int fd)
{
    // The larger MIDI file a player would meet is a few hundred kilobytes.
    constexpr qint64 kMaxFileBytes = 64 << 20;
    struct stat status {};
    if (fstat(fd, &status) != 0)
        throw PlatformError(QString::fromLocal8Bit(std::strerror(errno)));
    if (status.st_size > kMaxFileBytes)
        throw PlatformError(QStringLiteral("это MIDI файл больше 64 МБ"));
    QByteArray bytes(qsizetype(status.st_size), '\0');
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t count = pread(fd, bytes.data() + done, size_t(bytes.size() - done), done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw PlatformError(QString::fromLocal8Bit(std::strerror(errno)));
        if (count == 0)
            break; // the file has shrunk meanwhile: what is there
        done += count;
    }
    bytes.truncate(done);
    return bytes;
}
