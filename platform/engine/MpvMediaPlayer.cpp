#include "platform/engine/MpvMediaPlayer.h"

#include "platform/core/PlatformError.h"
#include "platform/core/WaysIn.h"
#include "platform/engine/EngineSource.h"
#include "platform/engine/LibMpv.h"
#include "platform/engine/MidiStream.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>

namespace {

// How long the player's end waits for the engine's (see ~MpvMediaPlayer).
constexpr auto kEndPatience = std::chrono::seconds(2);

constexpr int kLoadTimeoutMs = 5000;

// How long before the open file ends the next one goes to the engine. The engine opens it when it
// has decoded the open one to the end, a moment before that is heard (its sound buffer), so this
// is ahead by far; and a file deleted or made unreadable before then is left out, as it would be
// if it were opened at the end.
constexpr qint64 kHandOverLeadMs = 3000;

// The properties the player observes; each change comes back with its number.
enum ObservedProperty : uint64_t { kTimePos = 1, kDuration, kPause, kEofReached, kCurrentAo };

// The open file's tracks, each a map that says whether the engine plays it.
constexpr const char* kTrackList = "track-list";

// How often a file whose sound output was lost asks for it again.
constexpr int kSoundOutputRetryMs = 2000;

// How long a file that has ended stays in the engine when the next one cannot be opened: the last
// of its sound is still in the sound server's buffer (about 0.1 s on PulseAudio), and a stop would
// cut it.
constexpr int kEndedFileTailMs = 500;

// How the player sets up the engine.
const MpvOptions& PlayerOptions()
{
    static const MpvOptions options = {
        // Nothing from the user's mpv setup: no config files, scripts or automatic profiles; and
        // none of the engine's own scripts (the console would run a Lua interpreter on a thread of
        // its own, 4 MB, for a prompt the player never opens).
        {"config", "no"},
        {"load-scripts", "no"},
        {"ytdl", "no"},
        {"load-stats-overlay", "no"},
        {"load-auto-profiles", "no"},
        {"load-osd-console", "no"},
        {"osc", "no"},
        // Local files only. FFmpeg may open nothing but files, and references from one file to
        // others (playlists, archives, EDL files, cue sheets) are not followed: such a file fails
        // to load as an unrecognized format instead of playing what it points to.
        {"demuxer-lavf-o", "protocol_whitelist=file"},
        {"access-references", "no"},
        // A file loads paused at its start, and at its end it stays open, paused, until the next
        // command; unless the engine's playlist holds the next file, which it then plays on into
        // without a gap, keeping the sound output open as it is: a next file of another rate or
        // channels is converted to the output's format. (Opening the output anew for it would
        // first wait for the last sound of the file before to play out: on PulseAudio, seconds of
        // silence.) A file the player opens has the output made for its own format
        // (FollowFileTracks).
        {"pause", "yes"},
        {"keep-open", "yes"},
        {"gapless-audio", "yes"},
        // Audio files open no window to show their cover art.
        {"audio-display", "no"},
        // Video goes to the default outputs. Accept a software OpenGL renderer, the only one on a
        // virtual X server or without graphics drivers; the gpu output refuses it otherwise, and
        // the engine falls back to a slow output after half a second of probing.
        {"gpu-sw", "yes"},
        // The player's own names, not the engine's. The engine gives its sound client name to
        // the sound server as the stream's icon name too, so that name is the player's id, the
        // name of its icon; the server is told the player's name over it (DescribeSoundToTheServer)
        // and lists the stream as Brovex Player's. The stream and the video window carry the
        // entry's name (the media title, set for each file) without " - mpv". The window's X
        // instance name is the player's id; its class, which the engine names "mpv" whatever it
        // is told, and its icon are made the player's by the window system
        // (WindowSystem::NameEngineWindowsForThePlayer).
        {"audio-client-name", "org.brovex.Player"},
        {"title", "${media-title}"},
        {"x11-name", "org.brovex.Player"},
        // The video window's keys reach the engine, which has only the player's bindings
        // (BindVideoWindowKeys), none of its own.
        {"input-vo-keyboard", "yes"},
        // PulseAudio first: PipeWire desktops serve it as well, while trying PipeWire's own
        // interface first prints "can't load default config client.conf" twice on a PulseAudio
        // desktop. PipeWire's own and ALSA follow, where there is no PulseAudio service.
        {"ao", "pulse,pipewire,alsa"},
        // No engine starts playing without a sound output: one that cannot be opened at the first
        // load fails the file, as the user must hear about it. Once the engine has played to a real
        // output, losing it (the sound server killed or restarted) lets the files go on silently
        // instead (SoundOutputChanged), until the output can be opened again.
        {"audio-fallback-to-null", "no"},
    };
    return options;
}

// What the sound server learns of the player, through the client properties PulseAudio's library
// reads from the environment (PULSE_PROP_OVERRIDE, which takes the place of what the engine set)
// whenever the engine opens its sound output: the application's name (in place of the engine's
// client name, the icon's), its id and icon (the desktop entry's), and what the sound is for,
// "music" or "video", so that a desktop's policies (ducking music for a call, say) treat it
// rightly. Client properties of the user's own, in PULSE_PROP or PULSE_PROP_OVERRIDE, are left
// as they are.
//
// The role changes with the file while the engine's threads may be reading the environment, where
// setenv is not safe: it may move the list of variables, or the text, that a reader is going
// through. So the variable is a buffer of the player's own, handed to the environment once by
// putenv, which makes this very buffer the variable (no copy), before the first engine starts; the
// player adds or removes no variable after that. From then on only the five letters of the
// role change, in place and on the player's thread, and "music" and "video" are of one length: a
// reader on another thread always finds the whole variable, the same length, ended where it was.
// Reading just as the letters change, it may get a mix of the two words; that can only happen
// when the engine opens an output at that moment, and every change of the letters is followed by
// a command to the engine to open its output anew (ao-reload: at once when a file is opened, once
// its sound is heard when it is joined), sent after they are written, unless the output is known
// to be another than PulseAudio's. libmpv hands commands over under a lock, so the engine opens
// that output after the writing, and the output it keeps is told the whole new role.
char g_pulseProp[] = "PULSE_PROP_OVERRIDE=application.name='Brovex Player' application.id='org.brovex.Player' "
                     "application.icon_name='org.brovex.Player' media.role='music'";
// The role: the last five letters, before the closing quote.
char* const g_roleLetters = g_pulseProp + sizeof(g_pulseProp) - sizeof("music'");

// Makes PULSE_PROP the player's, once, unless the user has one; whether it is the player's.
bool DescribeSoundToTheServer()
{
    static const bool ours = !qEnvironmentVariableIsSet("PULSE_PROP") && !qEnvironmentVariableIsSet("PULSE_PROP_OVERRIDE")
        && putenv(g_pulseProp) == 0;
    return ours;
}

enum class SoundRole { Music, Video };

// Tells the sound server the role of the sound outputs opened from now on; whether that changed it.
bool SetSoundRole(SoundRole role)
{
    const char* letters = role == SoundRole::Video ? "video" : "music";
    if (!DescribeSoundToTheServer() || std::memcmp(g_roleLetters, letters, 5) == 0)
        return false;
    std::memcpy(g_roleLetters, letters, 5);
    return true;
}

// Whether the engine's sound may go to PulseAudio: the last list of outputs the options give
// names it.
bool MayPlayToPulseAudio(const MpvOptions& options)
{
    QByteArray outputs;
    for (const auto& [name, value] : options) {
        if (name == "ao")
            outputs = value;
    }
    return outputs.split(',').contains("pulse");
}

// The keys of the engine's video window: a double click and F switch full screen, Escape leaves
// it; closing the window stops the file, where libmpv would quit the engine (the player stays
// usable, and the next Open works as usual). No other key or click does anything there.
bool BindVideoWindowKeys(const LibMpv& mpv, mpv_handle* handle)
{
    const std::pair<const char*, const char*> bindings[] = {
        {"CLOSE_WIN", "stop"},
        {"MBTN_LEFT_DBL", "cycle fullscreen"},
        {"f", "cycle fullscreen"},
        {"ESC", "set fullscreen no"},
    };
    for (const auto& [key, action] : bindings) {
        const char* command[] = {"keybind", key, action, nullptr};
        if (mpv.command(handle, command) < 0)
            return false;
    }
    return true;
}

// A value of a map of the engine's, by its key; none where the map has no such key.
const mpv_node* ValueIn(const mpv_node& map, const char* key)
{
    if (map.format != MPV_FORMAT_NODE_MAP)
        return nullptr;
    for (int i = 0; i < map.u.list->num; ++i) {
        if (std::strcmp(map.u.list->keys[i], key) == 0)
            return &map.u.list->values[i];
    }
    return nullptr;
}

// What the engine's track list says of the tracks it plays of the open file: its sound's rate and
// channels, as the container gives them (none without sound), and whether it shows a picture that
// moves, not a song's cover art (which the engine does not show).
MpvMediaPlayer::FileTracks TracksIn(const mpv_node& list)
{
    MpvMediaPlayer::FileTracks found;
    if (list.format != MPV_FORMAT_NODE_ARRAY)
        return found;
    const auto text = [](const mpv_node* value) { return value && value->format == MPV_FORMAT_STRING ? value->u.string : ""; };
    const auto flag = [](const mpv_node* value) { return value && value->format == MPV_FORMAT_FLAG && value->u.flag != 0; };
    const auto number = [](const mpv_node* value) { return value && value->format == MPV_FORMAT_INT64 ? value->u.int64 : 0; };
    for (int i = 0; i < list.u.list->num; ++i) {
        const mpv_node& track = list.u.list->values[i];
        if (!flag(ValueIn(track, "selected")))
            continue;
        if (std::strcmp(text(ValueIn(track, "type")), "audio") == 0) {
            const MpvMediaPlayer::SoundFormat sound {number(ValueIn(track, "demux-samplerate")), number(ValueIn(track, "demux-channel-count"))};
            if (sound.Rate > 0 && sound.Channels > 0)
                found.Sound = sound;
        } else if (std::strcmp(text(ValueIn(track, "type")), "video") == 0) {
            found.Video = !flag(ValueIn(track, "albumart"));
        }
    }
    return found;
}

// mpv's error code for a file that failed, in plain words.
QString ReasonForEngineError(const LibMpv& mpv, int error)
{
    switch (error) {
    case MPV_ERROR_UNKNOWN_FORMAT:
        return QStringLiteral("это не медиа файл, или его формат не поддерживается");
    case MPV_ERROR_LOADING_FAILED:
        return QStringLiteral("его не удалось загрузить");
    case MPV_ERROR_NOTHING_TO_PLAY:
        return QStringLiteral("в нём нет ни звука, ни картинки, которые можно проиграть");
    case MPV_ERROR_AO_INIT_FAILED:
        return QStringLiteral("не удалось открыть вывод звука");
    case MPV_ERROR_VO_INIT_FAILED:
        return QStringLiteral("не удалось открыть вывод видео");
    default:
        return QString::fromUtf8(mpv.error_string(error));
    }
}

// The playlist entry that a loadfile command created, from the command's result; 0 if none.
qint64 EntryIdIn(const mpv_node& result)
{
    if (result.format != MPV_FORMAT_NODE_MAP)
        return 0;
    const mpv_node_list& map = *result.u.list;
    for (int i = 0; i < map.num; ++i) {
        if (std::strcmp(map.keys[i], "playlist_entry_id") == 0 && map.values[i].format == MPV_FORMAT_INT64)
            return map.values[i].u.int64;
    }
    return 0;
}

// The value of an observed property as a number (a flag as 0 or 1), or nothing while the engine
// has none, as when no file is loaded. MPV_FORMAT_FLAG is an int, MPV_FORMAT_INT64 an int64_t.
std::optional<double> NumberIn(const mpv_event_property& property)
{
    if (!property.data)
        return std::nullopt;
    switch (property.format) {
    case MPV_FORMAT_FLAG:
        return *static_cast<const int*>(property.data) != 0 ? 1.0 : 0.0;
    case MPV_FORMAT_INT64:
        return static_cast<double>(*static_cast<const int64_t*>(property.data));
    case MPV_FORMAT_DOUBLE:
        return *static_cast<const double*>(property.data);
    default:
        return std::nullopt;
    }
}

// Seconds from the engine as milliseconds. Right after a seek back to the start the engine can
// report a time slightly below zero: that is 0.
qint64 Milliseconds(std::optional<double> seconds)
{
    if (!seconds || !std::isfinite(*seconds) || *seconds <= 0)
        return 0;
    return std::llround(*seconds * 1000.0);
}

} // namespace

MpvMediaPlayer::MpvMediaPlayer(MpvOptions extraOptions, QObject* parent)
    : MpvMediaPlayer(nullptr, std::move(extraOptions), parent)
{
}

MpvMediaPlayer::MpvMediaPlayer(const LibMpv& engine, MpvOptions extraOptions)
    : MpvMediaPlayer(&engine, std::move(extraOptions), nullptr)
{
}

MpvMediaPlayer::MpvMediaPlayer(const LibMpv* engine, MpvOptions extraOptions, QObject* parent)
    : QObject(parent),
      m_engine(engine),
      m_extraOptions(std::move(extraOptions)),
      m_mayPlayToPulseAudio(MayPlayToPulseAudio(PlayerOptions() + m_extraOptions))
{
    connect(&m_soundOutputRetry, &QTimer::timeout, this, &MpvMediaPlayer::RetrySoundOutput);
    m_stopEndedFile.setSingleShot(true);
    m_stopEndedFile.setInterval(kEndedFileTailMs);
    connect(&m_stopEndedFile, &QTimer::timeout, this, [this] {
        if (m_handle)
            StopEngineFile();
    });
}

// The engine, and one still starting ahead, end on a thread of their own, which the player waits
// for kEndPatience at most: libmpv's end waits for its sound output, and the sound output for a
// sound server that may have stopped answering. An engine that has not ended by then is left to end
// by itself, whenever the server answers or the program ends; the files handed to it stay open, as
// it may read them until it ends.
MpvMediaPlayer::~MpvMediaPlayer()
{
    if (!m_handle && !m_engineAhead.valid())
        return;
    if (m_handle)
        m_mpv->set_wakeup_callback(m_handle, nullptr, nullptr);
    std::packaged_task<void()> end([mpv = m_mpv, handle = std::exchange(m_handle, nullptr),
                                    ahead = std::move(m_engineAhead)]() mutable {
        if (handle)
            mpv->terminate_destroy(handle);
        if (ahead.valid()) {
            const EngineStart start = ahead.get();
            if (start.handle)
                start.mpv->terminate_destroy(start.handle);
        }
    });
    const std::future<void> ended = end.get_future();
    std::thread(std::move(end)).detach();
    ForgetEntriesAhead(ended.wait_for(kEndPatience) == std::future_status::ready);
}

void MpvMediaPlayer::Open()
{
    const QString path = AbsoluteEnginePath(FileName);
    // Called again while a file loads (by code that is not a way in, which WaysIn would hold): the
    // file loading stays the one asked for first.
    if (m_loadWaiter)
        throw PlatformError(QStringLiteral("Не удаётся открыть \"%1\": ещё открывается другой файл.").arg(path));
    m_lastError.clear();
    m_playbackFailure.clear();
    // What the engine loads: the file itself, by the descriptor it was checked by; for a MIDI file,
    // the sound FluidSynth renders from it; for a CD track file, its track of the disc in the
    // drive, as the only track the engine sees.
    EngineSource source;
    try {
        source = EngineSourceFor(path);
    } catch (const PlatformError& error) {
        FailOpen(path, error.Message());
    }
    if (const QString failure = StartEngine(); !failure.isEmpty())
        FailOpen(path, failure);
    // The MIDI protocol stays registered with the engine, so a second registration fails harmlessly.
    if (source.Midi)
        m_mpv->stream_cb_add_ro(m_handle, MidiStream::kProtocol, nullptr, MidiStream::Open);

    // Replacing the engine's file closes the one open (and its video window), and what was to
    // follow it. The new one loads paused, whatever the old one was doing.
    ForgetNext();
    m_joining = false;
    m_movedToNextFile = false;
    ForgetFile();
    SetPause(true);
    // The engine's entry for the file comes with the command's reply, before the file starts. The
    // file replaces one left to play out its end, which is not to be stopped after this.
    m_stopEndedFile.stop();
    const char* command[] = {"loadfile", source.Url.constData(), "replace", source.FileOptions.constData(), nullptr};
    m_loadRequest = ++m_lastRequest;
    if (m_mpv->command_async(m_handle, m_loadRequest, command) < 0)
        FailOpen(path, ReasonForEngineError(*m_mpv, MPV_ERROR_LOADING_FAILED));
    m_fileDescriptor = source.HandedOver();
    m_midiUrl = source.Midi ? source.Url : QByteArray();
    m_path = path;
    m_fileState = FileState::Loading;
    m_loadFailure.clear();

    WaitForLoad();
    if (m_videoLost)
        FailOpen(path, QStringLiteral("его окно видео закрыли, пока он загружался"));
    if (m_fileState == FileState::Loading)
        FailOpen(path, QStringLiteral("он не загрузился за %1 секунд").arg(kLoadTimeoutMs / 1000));
    // The engine may have given up the file in the same breath as it loaded it (no sound output):
    // that is a failure to play, kept for TakePlaybackFailure, as when it comes later.
    if (m_fileState != FileState::Loaded && !m_loadFailure.isEmpty())
        FailOpen(path, m_loadFailure);
    if (m_fileState != FileState::Loaded)
        return;

    double duration = 0;
    if (m_mpv->get_property(m_handle, "duration", MPV_FORMAT_DOUBLE, &duration) >= 0)
        m_lengthMs = Milliseconds(duration);
    // A file of another format or kind than the sound output was opened for is heard as it is
    // from its start: the output is opened anew, and the file, still paused at its start, starts
    // there again.
    mpv_node tracks;
    if (m_mpv->get_property(m_handle, kTrackList, MPV_FORMAT_NODE, &tracks) >= 0) {
        FollowFileTracks(TracksIn(tracks), FileCame::Opened);
        m_mpv->free_node_contents(&tracks);
    }
    if (std::exchange(m_soundOutputStale, false))
        ReopenSoundOutput("0", "absolute");
}

// The engine keeps its sound output from file to file in the format it was opened with, and joined
// files are converted to it. So the output is stale, to be opened anew:
// - for a file the player opens, where its sound has another rate or number of channels than the
//   file the output was made for, so that it plays as it is, not resampled for the rest of the
//   session;
// - for a joined file with more channels than the output: a stereo file joined after a mono one
//   would be heard in mono until the next file the player opens. Such a join has a moment's gap;
// - for a file of another kind, video or music, than the output was opened for (FollowMediaKind).
void MpvMediaPlayer::FollowFileTracks(const FileTracks& tracks, FileCame came)
{
    if (const std::optional<SoundFormat> sound = tracks.Sound) {
        const bool stale = came == FileCame::Opened ? m_outputFormat && *m_outputFormat != *sound
                                                    : m_outputFormat && sound->Channels > m_outputFormat->Channels;
        if (came == FileCame::Opened || stale)
            m_outputFormat = sound;
        m_soundOutputStale = m_soundOutputStale || stale;
    }
    if (m_mayPlayToPulseAudio)
        FollowMediaKind(tracks.Video);
}

// A joined file's tracks are asked, not waited for: the engine may be held opening a sound output
// for it.
void MpvMediaPlayer::AskJoinedFileTracks()
{
    m_tracksRequest = ++m_lastRequest;
    m_mpv->get_property_async(m_handle, m_tracksRequest, kTrackList, MPV_FORMAT_NODE);
}

void MpvMediaPlayer::JoinedFileTracksReplied(const mpv_event& event)
{
    m_tracksRequest = 0;
    const auto& reply = *static_cast<const mpv_event_property*>(event.data);
    const bool known = event.error >= 0 && reply.format == MPV_FORMAT_NODE;
    FollowFileTracks(known ? TracksIn(*static_cast<const mpv_node*>(reply.data)) : FileTracks {}, FileCame::Joined);
    ReopenStaleSoundOutput();
}

void MpvMediaPlayer::Play()
{
    if (!CatchUpWithEngine())
        return;
    m_pausedByUser = false;
    if (m_endReached || (m_lengthMs > 0 && m_positionMs >= m_lengthMs)) {
        SeekTo(0);
        SetPause(false);
        return;
    }
    // The engine can stand at the end without having reported it: after a seek past the end, or
    // to the last milliseconds while paused (mpv 0.35 would then never finish playing). It is
    // asked, after the commands sent before, and the track starts on its answer (StartPlaying);
    // meanwhile the player reads as playing.
    m_paused = false;
    m_playRequest = ++m_lastRequest;
    m_mpv->get_property_async(m_handle, m_playRequest, "eof-reached", MPV_FORMAT_FLAG);
}

// The engine's answer to Play's question: whether it stands at the end.
void MpvMediaPlayer::StartPlaying(bool atEnd)
{
    if (atEnd)
        SeekTo(0);
    SetPause(false);
}

void MpvMediaPlayer::Stop()
{
    if (!CatchUpWithEngine())
        return;
    m_pausedByUser = false;
    SetPause(true);
}

void MpvMediaPlayer::Pause()
{
    if (!CatchUpWithEngine())
        return;
    if (Mode() == TMPModes::mpPlaying) {
        m_pausedByUser = true;
        SetPause(true);
    } else if (Mode() == TMPModes::mpPaused) {
        m_pausedByUser = false;
        SetPause(false);
    }
}

qint64 MpvMediaPlayer::Position() const
{
    // At the end the engine's time can lag behind the duration or stop short of it; the player
    // stands at the end of the media, as its position bar shows.
    if (m_endReached)
        return m_lengthMs;
    return m_lengthMs > 0 ? std::min(m_positionMs, m_lengthMs) : m_positionMs;
}

void MpvMediaPlayer::SetPosition(qint64 ms)
{
    if (!CatchUpWithEngine())
        return;
    m_pausedByUser = false;
    // A seek to the end would end the file, and the engine would move on to the next one,
    // paused: it gets it back when the file plays again.
    WithdrawNext();
    SetPause(true);
    SeekTo(std::max<qint64>(ms, 0));
}

qint64 MpvMediaPlayer::Length() const
{
    return m_lengthMs;
}

bool MpvMediaPlayer::EndReached() const
{
    return m_endReached;
}

TMPModes MpvMediaPlayer::Mode() const
{
    if (m_fileState != FileState::Loaded)
        return TMPModes::mpNotReady;
    if (m_endReached)
        return TMPModes::mpStopped;
    if (!m_paused)
        return TMPModes::mpPlaying;
    return m_pausedByUser ? TMPModes::mpPaused : TMPModes::mpStopped;
}

QString MpvMediaPlayer::TakePlaybackFailure()
{
    DrainEvents();
    return std::exchange(m_playbackFailure, QString());
}

// The engine's news is not read here: the window has just followed it, and decided against what it
// has seen. A join it has not seen yet is to the file held before, which this takes back; the
// engine then stops it as a file it was not asked for, and the track simply ends.
void MpvMediaPlayer::SetNextFile(const QString& path)
{
    const QString absolute = AbsoluteEnginePath(path);
    // The same file again keeps what the engine holds of it; one that could not be opened is
    // tried anew.
    if (absolute == m_next.Path && m_next.Now != NextFile::State::CouldNotOpen)
        return;
    WithdrawNext();
    m_next = NextFile {.FileName = path, .Path = absolute};
    HandOverNextWhenDue();
}

bool MpvMediaPlayer::TakeMovedToNextFile()
{
    DrainEvents();
    return std::exchange(m_movedToNextFile, false);
}

void MpvMediaPlayer::SetOutputLevel(double percent)
{
    m_outputLevel = std::clamp(percent, 0.0, 100.0);
    // The engine keeps its volume from file to file, so a level set while nothing is open holds
    // for the next file.
    if (m_handle)
        m_mpv->set_property_async(m_handle, 0, "volume", MPV_FORMAT_DOUBLE, &m_outputLevel);
}

// Runs on the engine's video thread, which is then held: only hands the news on.
void MpvMediaPlayer::VideoWindowLost()
{
    m_videoLost = true;
    // While Open waits, it gives up the engine itself, saying why it failed.
    QMetaObject::invokeMethod(this, [this] { m_loadWaiter ? EndWaitForLoad() : GiveUpEngine(); }, Qt::QueuedConnection);
}

// The engine's video thread is held for good, so a command that waits for the video would never
// return, and the engine can never be destroyed: it is told to stop without waiting (its sound
// then ends) and left behind, with its memory. The next Open starts a new engine.
void MpvMediaPlayer::GiveUpEngine()
{
    if (m_handle && m_videoLost) {
        const char* command[] = {"stop", nullptr};
        m_mpv->command_async(m_handle, 0, command);
        m_mpv->set_wakeup_callback(m_handle, nullptr, nullptr);
        m_handle = nullptr;
        // The engine left behind may still read the files it was given.
        ForgetEntriesAhead(false);
        ForgetFile();
    }
    m_videoLost = false;
}

void MpvMediaPlayer::StartEngineAhead()
{
    if (m_handle || m_engineAhead.valid())
        return;
    m_engineAhead = std::async(std::launch::async, [engine = m_engine, options = NewEngineOptions()] { return CreateEngine(engine, options); });
}

// The options of a new engine. From now on numbers are written the C way: mpv_create() returns
// NULL otherwise, and Qt has switched to the user's locale (a Russian one writes "0,5"). That is
// done here, on the player's thread, as changing the locale while other threads run is not safe.
MpvOptions MpvMediaPlayer::NewEngineOptions() const
{
    std::setlocale(LC_NUMERIC, "C");
    DescribeSoundToTheServer();
    return PlayerOptions() + m_extraOptions;
}

// Makes and initialises an engine with the options given. Safe on any thread: it touches nothing
// of the player's.
MpvMediaPlayer::EngineStart MpvMediaPlayer::CreateEngine(const LibMpv* engine, const MpvOptions& options)
{
    EngineStart start;
    try {
        start.mpv = engine ? engine : &LibMpv::Load();
    } catch (const PlatformError& error) {
        start.failure = error.Message();
        return start;
    }
    const LibMpv& mpv = *start.mpv;
    mpv_handle* handle = mpv.create();
    if (!handle) {
        start.failure = QStringLiteral("не удалось запустить медиа движок (libmpv)");
        return start;
    }
    for (const auto& [name, value] : options) {
        if (const int error = mpv.set_option_string(handle, name.constData(), value.constData()); error < 0) {
            mpv.terminate_destroy(handle);
            start.failure = QStringLiteral("медиа движок не принял настройку %1=%2 (%3)")
                                .arg(QString::fromUtf8(name), QString::fromUtf8(value), QString::fromUtf8(mpv.error_string(error)));
            return start;
        }
    }
    if (mpv.initialize(handle) < 0 || !BindVideoWindowKeys(mpv, handle)) {
        mpv.terminate_destroy(handle);
        start.failure = QStringLiteral("не удалось запустить медиа движок (libmpv)");
        return start;
    }
    mpv.observe_property(handle, kTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv.observe_property(handle, kDuration, "duration", MPV_FORMAT_DOUBLE);
    mpv.observe_property(handle, kPause, "pause", MPV_FORMAT_FLAG);
    mpv.observe_property(handle, kEofReached, "eof-reached", MPV_FORMAT_FLAG);
    mpv.observe_property(handle, kCurrentAo, "current-ao", MPV_FORMAT_STRING);
    start.handle = handle;
    return start;
}

// Starts the engine unless it runs, or takes the one started ahead; returns why it could not
// start, or nothing. An engine that failed to start ahead is not tried again until the next call.
QString MpvMediaPlayer::StartEngine()
{
    if (m_handle)
        return {};
    const EngineStart start = m_engineAhead.valid() ? m_engineAhead.get() : CreateEngine(m_engine, NewEngineOptions());
    if (!start.handle)
        return start.failure;
    m_mpv = start.mpv;
    m_handle = start.handle;
    m_soundOutput.clear();
    m_hadSoundOutput = false;
    m_outputFormat.reset();
    m_soundOutputStale = false;
    // The level may have been set while the engine was starting.
    m_mpv->set_property(m_handle, "volume", MPV_FORMAT_DOUBLE, &m_outputLevel);
    m_mpv->set_wakeup_callback(m_handle, [](void* player) { static_cast<MpvMediaPlayer*>(player)->PostDrain(); }, this);
    // What the engine reported while it started ahead was announced to no one.
    m_eventsWaiting = true;
    return {};
}

// Where the engine ends while the player lives (the player's own end lets it go instead).
void MpvMediaPlayer::DestroyEngine()
{
    if (!m_handle)
        return;
    m_mpv->set_wakeup_callback(m_handle, nullptr, nullptr);
    m_mpv->terminate_destroy(m_handle);
    m_handle = nullptr;
    ForgetEntriesAhead(true);
}

void MpvMediaPlayer::FailOpen(const QString& path, const QString& reason)
{
    CloseFile();
    m_lastError = path.isEmpty() ? QStringLiteral("Не удаётся открыть медиа файл: %1.").arg(reason)
                                 : QStringLiteral("Не удаётся открыть \"%1\": %2.").arg(path, reason);
    throw PlatformError(m_lastError);
}

// Stops the engine's file, if there is one, and forgets it. A file that stands at its end, paused
// by the engine, is stopped once the last of its sound has been heard, unless the next file the
// engine is given replaces it first.
void MpvMediaPlayer::CloseFile()
{
    if (m_videoLost) {
        GiveUpEngine();
        return;
    }
    if (m_handle && m_fileState == FileState::Loaded && m_endReached)
        m_stopEndedFile.start();
    else if (m_handle && m_fileState != FileState::None)
        StopEngineFile();
    ForgetFile();
}

void MpvMediaPlayer::ForgetFile()
{
    m_fileState = FileState::None;
    m_path.clear();
    m_midiUrl.clear();
    m_entryId = 0;
    m_loadRequest = 0;
    m_playRequest = 0;
    m_lengthRequest = 0;
    m_tracksRequest = 0;
    m_positionMs = 0;
    m_seekedForward = false;
    m_lengthMs = 0;
    m_paused = true;
    m_pausedByUser = false;
    m_endReached = false;
    m_soundOutputRetry.stop();
}

// Waits until the file has loaded or failed, or the time is up. The event loop runs meanwhile, so
// that the window paints and the engine's events are read as always, while a MIDI file is read or
// the engine waits on the sound server. None of the program's ways in runs inside the wait: the
// user's clicks and keys, as they did while the open held the thread, and the rest (the window's
// timers, MPRIS, a second launch) are kept and run after it (WaysIn).
void MpvMediaPlayer::WaitForLoad()
{
    const WaysIn::Hold holdWaysIn;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(kLoadTimeoutMs);
    m_loadWaiter = &loop;
    DrainEvents();
    if (m_handle && m_fileState == FileState::Loading && !m_videoLost)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    m_loadWaiter = nullptr;
}

// Ends the wait of Open once the file it loads has loaded, failed or gone with its engine.
void MpvMediaPlayer::EndWaitForLoad()
{
    if (m_loadWaiter && (m_fileState != FileState::Loading || !m_handle || m_videoLost))
        m_loadWaiter->quit();
}

// The engine has closed the player's file, or the file failed while loading; reason says why
// when it was a failure.
void MpvMediaPlayer::FileClosed(const QString& reason)
{
    // The engine says only that a MIDI stream failed; the stream says why.
    const QString streamFailure = m_midiUrl.isEmpty() ? QString() : MidiStream::TakeOpenFailure(m_midiUrl);
    if (m_fileState == FileState::Loading && !streamFailure.isEmpty())
        m_loadFailure = streamFailure;
    else if (m_fileState == FileState::Loading)
        m_loadFailure = reason.isEmpty() ? ReasonForEngineError(*m_mpv, MPV_ERROR_LOADING_FAILED) : reason;
    else if (m_fileState == FileState::Loaded && !reason.isEmpty())
        m_lastError = m_playbackFailure = QStringLiteral("Не удаётся проиграть \"%1\": %2.").arg(m_path, reason);
    ForgetFile();
}

// The engine stands at the end of the media. A file that has a length, and got there from its
// start without one sound or picture decoded, was never played: its streams cannot be decoded. mpv
// itself calls that an error ("no audio or video data played"), but with keep-open the engine only
// stands at the end, and the list would go on to the next entry as if the track had played. (A
// file the player has moved on from its start by a seek may reach its end with nothing decoded,
// so it does not count, even when the player has gone back to its start since and the engine's
// report of the end comes after that; a file of no length, such as a WAV without samples, has
// simply ended.)
void MpvMediaPlayer::MediaEnded()
{
    if (m_lengthMs > 0 && m_positionMs == 0 && !m_seekedForward && !EngineDecodedAnything()) {
        StopEngineFile();
        FileClosed(ReasonForEngineError(*m_mpv, MPV_ERROR_NOTHING_TO_PLAY));
        return;
    }
    m_endReached = true;
    m_pausedByUser = false;
}

// Runs on one of libmpv's threads: only notes that events wait and asks the player's thread to
// read them.
void MpvMediaPlayer::PostDrain()
{
    m_eventsWaiting = true;
    if (!m_drainPosted.exchange(true))
        QMetaObject::invokeMethod(this, [this] { DrainEvents(); }, Qt::QueuedConnection);
}

void MpvMediaPlayer::DrainEvents()
{
    m_drainPosted = false;
    // Asking an engine that has announced nothing costs the thread a sleep (libmpv waits until a
    // deadline that has already passed), and the clock asks every 300 ms, paused or not.
    if (!m_eventsWaiting.exchange(false))
        return;
    while (m_handle) {
        const mpv_event* event = m_mpv->wait_event(m_handle, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        HandleEvent(*event);
    }
    EndWaitForLoad();
}

// Reads what the engine has reported so far, so that a command starts from its present state;
// false when no file is open.
bool MpvMediaPlayer::CatchUpWithEngine()
{
    DrainEvents();
    return m_fileState == FileState::Loaded;
}

void MpvMediaPlayer::HandleEvent(const mpv_event& event)
{
    switch (event.event_id) {
    case MPV_EVENT_START_FILE:
        m_startedEntryId = static_cast<const mpv_event_start_file*>(event.data)->playlist_entry_id;
        EntryStarted(m_startedEntryId);
        // Moving on to the next file, as planned: it loads now.
        if (m_joining && m_next.EntryId != 0 && m_startedEntryId == m_next.EntryId)
            break;
        // A file the player did not ask for, such as one dropped on the video window, or one taken
        // back just as the engine moved on to it, is stopped at once rather than played behind the
        // player's back. While a file of the player's is being loaded, whatever else starts is
        // replaced by it anyway; a stop then would end the player's own file too.
        if (m_startedEntryId != m_entryId && m_loadRequest == 0) {
            StopEngineFile();
            if (m_joining)
                JoinFailed();
        }
        break;
    case MPV_EVENT_COMMAND_REPLY:
        EntryAheadReplied(event);
        if (event.reply_userdata == m_loadRequest && m_loadRequest != 0 && m_fileState == FileState::Loading) {
            m_loadRequest = 0;
            if (event.error < 0) {
                // The engine refused the file before it opened the URL.
                Descriptor(std::exchange(m_fileDescriptor, -1)).Close();
                FileClosed(ReasonForEngineError(*m_mpv, MPV_ERROR_LOADING_FAILED));
            } else {
                m_entryId = EntryIdIn(static_cast<const mpv_event_command*>(event.data)->result);
            }
        }
        break;
    case MPV_EVENT_GET_PROPERTY_REPLY:
        if (event.reply_userdata == m_playRequest && m_playRequest != 0) {
            m_playRequest = 0;
            const std::optional<double> atEnd = event.error >= 0 ? NumberIn(*static_cast<const mpv_event_property*>(event.data))
                                                                 : std::nullopt;
            StartPlaying(atEnd.value_or(0) != 0);
        } else if (event.reply_userdata == m_lengthRequest && m_lengthRequest != 0) {
            m_lengthRequest = 0;
            if (event.error >= 0)
                m_lengthMs = Milliseconds(NumberIn(*static_cast<const mpv_event_property*>(event.data)));
            HandOverNextWhenDue();
        } else if (event.reply_userdata == m_tracksRequest && m_tracksRequest != 0) {
            JoinedFileTracksReplied(event);
        }
        break;
    case MPV_EVENT_FILE_LOADED:
        if (m_joining && m_next.EntryId != 0 && m_startedEntryId == m_next.EntryId) {
            CompleteJoin();
            AskJoinedFileTracks();
        } else if (m_fileState == FileState::Loading && m_startedEntryId == m_entryId) {
            m_fileState = FileState::Loaded;
            FollowSoundOutput();
        }
        break;
    case MPV_EVENT_END_FILE: {
        const auto& end = *static_cast<const mpv_event_end_file*>(event.data);
        if (m_joining) {
            // The next file failed to load.
            if (end.playlist_entry_id == m_startedEntryId && end.playlist_entry_id != m_entryId)
                JoinFailed();
        } else if (end.playlist_entry_id == m_entryId && m_fileState != FileState::None) {
            // The open file ended and its playlist goes on: keep-open holds only its last entry
            // at the end. The engine calls a file that ended without one sound or picture played
            // a failure; after the player's seek forward, to its end or past it, that is simply
            // its end.
            const bool ended = end.reason == MPV_END_FILE_REASON_EOF
                || (end.reason == MPV_END_FILE_REASON_ERROR && end.error == MPV_ERROR_NOTHING_TO_PLAY && m_seekedForward);
            if (ended)
                m_joining = true;
            else
                FileClosed(end.reason == MPV_END_FILE_REASON_ERROR ? ReasonForEngineError(*m_mpv, end.error) : QString());
        }
        break;
    }
    case MPV_EVENT_IDLE:
        // Nothing left to move on to.
        if (m_joining)
            JoinFailed();
        break;
    case MPV_EVENT_PROPERTY_CHANGE:
        // While the engine moves on, its values are of neither file: the one that ended keeps its
        // own until the next has loaded. The sound output opens while a file loads.
        if ((m_fileState == FileState::Loaded && !m_joining)
            || (m_fileState != FileState::None && event.reply_userdata == kCurrentAo))
            UpdateProperty(event.reply_userdata, *static_cast<const mpv_event_property*>(event.data));
        break;
    case MPV_EVENT_SHUTDOWN:
        FileClosed(QStringLiteral("медиа движок остановился"));
        DestroyEngine();
        break;
    default:
        break;
    }
}

void MpvMediaPlayer::UpdateProperty(quint64 property, const mpv_event_property& change)
{
    if (property == kCurrentAo) {
        SoundOutputChanged(change.format == MPV_FORMAT_STRING && change.data
                               ? QByteArray(*static_cast<const char* const*>(change.data))
                               : QByteArray());
        return;
    }
    const std::optional<double> value = NumberIn(change);
    switch (property) {
    case kTimePos:
        // Only a playing file moves by itself. While paused, the engine's time can trail a seek's
        // target by its sound buffer (1.356 after a seek to 1.5), and the player's own position
        // is the right one.
        if (!m_paused)
            m_positionMs = Milliseconds(value);
        HandOverNextWhenDue();
        ReopenStaleSoundOutput();
        break;
    case kDuration:
        m_lengthMs = Milliseconds(value);
        break;
    case kPause: {
        const bool wasPlaying = !m_paused;
        m_paused = value.value_or(1) != 0;
        // The player's own commands set m_paused at once, so a pause it did not expect is the
        // engine's own at the end of the media. After a seek close to the end, mpv 0.35 can reach
        // the end without reporting eof-reached: ask it. It pauses there only when its playlist
        // held no next file as the sound ran out; one handed over since then is joined all the
        // same, paused, and the player plays on into it.
        if (wasPlaying && m_paused) {
            if (m_next.Now == NextFile::State::HandedOver)
                SetPause(false);
            else if (EngineAtEnd())
                MediaEnded();
        }
        break;
    }
    case kEofReached:
        // With keep-open the engine reports the end of the media by this property turning true
        // (and then pauses), not by an end-of-file event: the file stays open at its end. While it
        // holds the next file, though, this is only the end of decoding, ahead of the sound by the
        // output's buffer, and it moves on: should it not, its own pause at the end says so
        // (above). A next file handed over after this, while the sound plays out, still joins.
        if (value.value_or(0) == 0)
            m_endReached = false;
        else if (m_next.Now != NextFile::State::HandedOver)
            MediaEnded();
        break;
    }
}

// Asks the engine whether it stands at the end of the media, for the moments when it has not
// reported it.
bool MpvMediaPlayer::EngineAtEnd() const
{
    int atEnd = 0;
    return m_mpv->get_property(m_handle, "eof-reached", MPV_FORMAT_FLAG, &atEnd) >= 0 && atEnd != 0;
}

// Whether the engine's decoders have put out sound or a picture of the open file: only then does
// it know their format.
bool MpvMediaPlayer::EngineDecodedAnything() const
{
    int64_t value = 0;
    return m_mpv->get_property(m_handle, "audio-params/samplerate", MPV_FORMAT_INT64, &value) >= 0
        || m_mpv->get_property(m_handle, "video-params/w", MPV_FORMAT_INT64, &value) >= 0;
}

// The player's commands to the engine go without waiting for it: the engine's core can be held
// for as long as the sound server does not answer. The engine runs them in the order sent.
// Each supersedes a Play still waiting for the engine's answer.
void MpvMediaPlayer::SetPause(bool paused)
{
    int flag = paused ? 1 : 0;
    m_mpv->set_property_async(m_handle, 0, "pause", MPV_FORMAT_FLAG, &flag);
    m_paused = paused;
    m_playRequest = 0;
    HandOverNextWhenDue();
}

// Stopping the engine's file empties its playlist, the next file's entry with it. A file the engine
// has not started yet (a load that timed out) is taken back as the next file is: its open file is
// closed once the stop is done, unless the engine started it before.
void MpvMediaPlayer::StopEngineFile()
{
    WithdrawNext();
    const char* command[] = {"stop", nullptr};
    const quint64 request = m_fileDescriptor < 0 ? 0 : ++m_lastRequest;
    m_mpv->command_async(m_handle, request, command);
    if (m_fileDescriptor >= 0)
        m_withdrawn.append({request, m_loadRequest, m_entryId, std::exchange(m_fileDescriptor, -1)});
    m_playRequest = 0;
}

// The engine's sound output: the name of its driver, "null" for none, empty while it has none
// open. The engine keeps it open from file to file. Once it has played to a real output, losing
// that output (a killed sound server) goes on to no output rather than failing, and while a file
// is loaded the engine tries the real outputs again every few seconds until one opens, so that the
// sound comes back by itself when the server does. An engine told to play to no output at all
// (the tests) is left as it is.
void MpvMediaPlayer::SoundOutputChanged(const QByteArray& output)
{
    m_soundOutput = output;
    FollowSoundOutput();
}

void MpvMediaPlayer::FollowSoundOutput()
{
    if (m_soundOutput.isEmpty())
        return;
    if (m_soundOutput != "null") {
        m_soundOutputRetry.stop();
        if (!std::exchange(m_hadSoundOutput, true)) {
            const char* fallBack = "yes";
            m_mpv->set_property_async(m_handle, 0, "audio-fallback-to-null", MPV_FORMAT_STRING, &fallBack);
        }
    } else if (m_hadSoundOutput && m_fileState == FileState::Loaded && !m_soundOutputRetry.isActive()) {
        m_soundOutputRetry.start(kSoundOutputRetryMs);
    }
}

void MpvMediaPlayer::RetrySoundOutput()
{
    if (!m_handle || m_fileState != FileState::Loaded) {
        m_soundOutputRetry.stop();
        return;
    }
    // A seek where the file stands is not the file's while the engine moves on to the next one,
    // and would take a file back from its end: the retry waits until the file plays again.
    if (!m_joining && !m_endReached)
        ReopenSoundOutput("0", "relative");
}

// Opens the engine's sound output anew, and seeks the file to the target given. The engine plays
// on after reopening its output only from a seek while it is still starting the file (mpv 0.35
// would stay silent and still), so the seek follows the reload at once, whether or not the file
// plays: from the file's start when it has just been opened, else from where it stands.
void MpvMediaPlayer::ReopenSoundOutput(const char* seekTarget, const char* seekKind)
{
    const char* reopen[] = {"ao-reload", nullptr};
    m_mpv->command_async(m_handle, 0, reopen);
    const char* seek[] = {"seek", seekTarget, seekKind, "exact", nullptr};
    m_mpv->command_async(m_handle, 0, seek);
}

// What the sound is for follows the file the engine has loaded: a video's sound is "video", when
// the file shows a picture that moves (not a song's cover art, which the engine does not show);
// the rest is "music". The role reaches the sound server only through PulseAudio, and only as an
// output opens (DescribeSoundToTheServer), so an output open for another role is stale: it is to
// be opened anew. PipeWire's own output is told the role by the engine itself.
void MpvMediaPlayer::FollowMediaKind(bool video)
{
    if (SetSoundRole(video ? SoundRole::Video : SoundRole::Music) && (m_soundOutput.isEmpty() || m_soundOutput == "pulse"))
        m_soundOutputStale = true;
}

// Opens a stale sound output anew once the file's own sound is heard: the file has started
// playing (reopening the output is safe for the engine then), and the end of the file before,
// which the output may still hold after a join, is not cut. Two songs keep the output, whatever
// their rates, unless the second has more channels than the output: such a join alone has a gap.
void MpvMediaPlayer::ReopenStaleSoundOutput()
{
    if (!m_soundOutputStale || !m_handle || m_positionMs == 0)
        return;
    m_soundOutputStale = false;
    const char* command[] = {"ao-reload", nullptr};
    m_mpv->command_async(m_handle, 0, command);
}

// An exact seek. The position reads the target at once, before the engine has got there.
void MpvMediaPlayer::SeekTo(qint64 ms)
{
    const QByteArray seconds = QByteArray::number(ms / 1000.0, 'f', 3);
    const char* command[] = {"seek", seconds.constData(), "absolute", "exact", nullptr};
    m_mpv->command_async(m_handle, 0, command);
    m_playRequest = 0;
    m_positionMs = ms;
    m_seekedForward = m_seekedForward || ms > 0;
    m_endReached = false;
}

// The engine's "metadata" property: a map of the file's tags, their keys spelt as the file spells
// them ("title", "TITLE", "Title").
TMediaTags MpvMediaPlayer::Tags() const
{
    TMediaTags tags;
    if (m_fileState != FileState::Loaded)
        return tags;
    mpv_node metadata;
    if (m_mpv->get_property(m_handle, "metadata", MPV_FORMAT_NODE, &metadata) < 0)
        return tags;
    if (metadata.format == MPV_FORMAT_NODE_MAP) {
        const mpv_node_list& map = *metadata.u.list;
        for (int i = 0; i < map.num; ++i) {
            if (map.values[i].format != MPV_FORMAT_STRING)
                continue;
            const QString key = QString::fromUtf8(map.keys[i]).toLower();
            const QString value = QString::fromUtf8(map.values[i].u.string).trimmed();
            if (key == u"title")
                tags.Title = value;
            else if (key == u"artist")
                tags.Artist = value;
            else if (key == u"album")
                tags.Album = value;
        }
    }
    m_mpv->free_node_contents(&metadata);
    return tags;
}

// The next file goes to the engine once the open one plays and is near its end.
void MpvMediaPlayer::HandOverNextWhenDue()
{
    if (m_next.Path.isEmpty() || m_next.Now != NextFile::State::Waiting || m_fileState != FileState::Loaded
        || m_paused || m_joining || m_lengthRequest != 0 || !m_handle)
        return;
    if (m_lengthMs > 0 && m_lengthMs - m_positionMs > kHandOverLeadMs)
        return;
    HandOverNext();
}

// Opens the next file as Open does, and appends it to the engine's playlist, after the open file.
void MpvMediaPlayer::HandOverNext()
{
    EngineSource source;
    try {
        source = EngineSourceFor(m_next.Path);
    } catch (const PlatformError&) {
        // Left out: the open file ends as if nothing followed it, and the window's own Open of this
        // one then says why it cannot be played.
        m_next.Now = NextFile::State::CouldNotOpen;
        return;
    }
    if (source.Midi)
        m_mpv->stream_cb_add_ro(m_handle, MidiStream::kProtocol, nullptr, MidiStream::Open);
    const char* command[] = {"loadfile", source.Url.constData(), "append", source.FileOptions.constData(), nullptr};
    const quint64 request = ++m_lastRequest;
    if (m_mpv->command_async(m_handle, request, command) < 0) {
        m_next.Now = NextFile::State::CouldNotOpen;
        return;
    }
    m_next.Now = NextFile::State::HandedOver;
    m_next.Request = request;
    // The engine plays on (it has not paused at the end), so it moves on to this file: what it
    // has decoded so far is not the end of the sound.
    m_endReached = false;
    m_next.MidiUrl = source.Midi ? source.Url : QByteArray();
    m_next.Descriptor = source.HandedOver();
}

// Takes the next file back from the engine, if it holds it; the player hands it over again when
// it is due. The engine's playlist-clear keeps the entry that plays and removes the rest.
void MpvMediaPlayer::WithdrawNext()
{
    if (m_next.Now == NextFile::State::HandedOver && m_handle) {
        const char* command[] = {"playlist-clear", nullptr};
        const quint64 request = ++m_lastRequest;
        m_mpv->command_async(m_handle, request, command);
        m_withdrawn.append({request, m_next.Request, m_next.EntryId, m_next.Descriptor});
    }
    m_next = NextFile {.FileName = m_next.FileName, .Path = m_next.Path};
}

// Takes the next file back, and forgets it.
void MpvMediaPlayer::ForgetNext()
{
    WithdrawNext();
    m_next = NextFile {};
}

// Replies about entries ahead of the open one: the engine's entry of an appended file, or the
// removal of one taken back, whose open file is closed then unless the engine has started it.
void MpvMediaPlayer::EntryAheadReplied(const mpv_event& event)
{
    const quint64 request = event.reply_userdata;
    if (request == 0)
        return;
    const auto entryIn = [&event] {
        return event.error < 0 ? 0 : EntryIdIn(static_cast<const mpv_event_command*>(event.data)->result);
    };
    if (request == m_next.Request) {
        m_next.Request = 0;
        m_next.EntryId = entryIn();
        if (m_next.EntryId == 0) {
            Descriptor(std::exchange(m_next.Descriptor, -1)).Close();
            m_next.Now = NextFile::State::CouldNotOpen;
        }
    }
    for (auto entry = m_withdrawn.begin(); entry != m_withdrawn.end();) {
        if (entry->AppendRequest == request)
            entry->EntryId = entryIn();
        if (entry->Request == request || (entry->AppendRequest == request && entry->EntryId == 0)) {
            Descriptor(entry->Descriptor).Close();
            entry = m_withdrawn.erase(entry);
        } else {
            ++entry;
        }
    }
}

// The engine has started an entry: the open file its URL names is the engine's to close now.
void MpvMediaPlayer::EntryStarted(qint64 entryId)
{
    if (m_entryId == entryId)
        m_fileDescriptor = -1;
    if (m_next.EntryId == entryId)
        m_next.Descriptor = -1;
    for (WithdrawnEntry& entry : m_withdrawn) {
        if (entry.EntryId == entryId)
            entry.Descriptor = -1;
    }
}

// The engine has moved on to the next file and loaded it: it is the open file from now on,
// playing from its start, and the entry that ended leaves the engine's playlist.
void MpvMediaPlayer::CompleteJoin()
{
    m_joining = false;
    FileName = m_next.FileName;
    m_path = m_next.Path;
    m_midiUrl = m_next.MidiUrl;
    m_entryId = m_next.EntryId;
    m_next = NextFile {};
    m_positionMs = 0;
    m_seekedForward = false;
    m_endReached = false;
    // The length is asked, not waited for: the engine may be held opening a sound output for the
    // new file. Until it answers, no file is handed over to follow this one.
    m_lengthMs = 0;
    m_lengthRequest = ++m_lastRequest;
    m_mpv->get_property_async(m_handle, m_lengthRequest, "duration", MPV_FORMAT_DOUBLE);
    m_movedToNextFile = true;
    // The engine may have paused at the end of the file before, between the player's Play and the
    // report of it, so that the player never heard of that pause: the joined file plays unless the
    // player has paused.
    if (!m_paused)
        SetPause(false);
    const char* command[] = {"playlist-clear", nullptr};
    m_mpv->command_async(m_handle, 0, command);
    QMetaObject::invokeMethod(this, [this] { if (OnMovedToNextFile) OnMovedToNextFile(); }, Qt::QueuedConnection);
}

// The engine did not move on to the next file: it could not load it, or it was taken back as the
// engine started it. The file before has simply ended, as when nothing follows it, with nothing
// open in the engine; the window's rule for the end of a track takes it from there.
void MpvMediaPlayer::JoinFailed()
{
    m_joining = false;
    ForgetNext();
    const qint64 length = m_lengthMs;
    ForgetFile();
    m_lengthMs = length;
    m_endReached = true;
}

// The engine is gone with its playlist. The open files of the entries it never started (the file
// loading among them) are closed here, unless it may still read them.
void MpvMediaPlayer::ForgetEntriesAhead(bool closeFiles)
{
    if (closeFiles) {
        for (const WithdrawnEntry& entry : std::as_const(m_withdrawn))
            Descriptor(entry.Descriptor).Close();
        Descriptor(m_next.Descriptor).Close();
        Descriptor(m_fileDescriptor).Close();
    }
    m_fileDescriptor = -1;
    m_withdrawn.clear();
    m_next = NextFile {.FileName = m_next.FileName, .Path = m_next.Path};
    m_joining = false;
}
