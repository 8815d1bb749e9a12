#pragma once

#include "platform/engine/MediaPlayer.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTimer>
#include <atomic>
#include <optional>
#include <future>

class QEventLoop;
struct LibMpv;
struct mpv_event;
struct mpv_event_property;
struct mpv_handle;

// Options for the engine as mpv names them ("ao", "null"), applied before it starts.
using MpvOptions = QList<QPair<QByteArray, QByteArray>>;

// The media player over libmpv. The engine, and libmpv itself, start at the first Open, so the
// program starts without loading the library or any sound or video output; or ahead of it, on a
// thread of their own, when a track is waiting to be played. Sound goes to the desktop's output and video to the
// engine's own window. Only local files are played, and nothing from the user's mpv setup
// (config files, scripts) is loaded. Closing the video window stops the file, which leaves the
// player with nothing open (mpNotReady) until the next Open.
//
// Open returns once the file has loaded or failed, as the window expects; while it waits, the
// program's event loop runs, so the window keeps painting however long the engine takes, but the
// program's ways in are held until the open is done (WaysIn).
//
// The engine reports positions, lengths and the end of the media as events. The player keeps
// their last values, so Position, Length, EndReached and Mode never wait for the engine.
// Commands go to the engine without waiting for it (libmpv's asynchronous requests): its core can
// be held inside the sound library for as long as the sound server does not answer, and the
// window must not be held with it. The engine runs asynchronous requests in the order sent, so a
// stop meant for the old file never ends the new one; but a synchronous request would overtake
// those still queued, so none is sent while a file is open but a few reads that no command of the
// player's can be waiting ahead of: the length and the kind once the file has loaded, what the
// engine holds when it has paused by itself at the end, and the tags.
class MpvMediaPlayer : public QObject, public TMediaPlayer {
    Q_OBJECT

public:
    // The rate and channels of a file's sound, as its container gives them.
    struct SoundFormat {
        qint64 Rate = 0;
        qint64 Channels = 0;
        bool operator==(const SoundFormat&) const = default;
    };
    // What the engine plays of a file: its sound's format, none without sound, and whether it
    // shows a moving picture.
    struct FileTracks {
        std::optional<SoundFormat> Sound;
        bool Video = false;
    };

    // extraOptions are added to the player's own, so that tests can turn the outputs off
    // ("ao" "null", "vo" "null") or write the sound to a file. A single pair needs its type
    // spelt out: MpvOptions{{"ao", "null"}}.
    explicit MpvMediaPlayer(MpvOptions extraOptions = {}, QObject* parent = nullptr);
    // Over the engine functions given in place of libmpv's, so that tests can script the engine.
    MpvMediaPlayer(const LibMpv& engine, MpvOptions extraOptions);
    ~MpvMediaPlayer() override;

    void Open() override;
    void Play() override;
    void Stop() override;
    void Pause() override;
    qint64 Position() const override;
    void SetPosition(qint64 ms) override;
    qint64 Length() const override;
    bool EndReached() const override;
    TMPModes Mode() const override;
    TMediaTags Tags() const override;
    QString TakePlaybackFailure() override;
    void SetNextFile(const QString& path) override;
    bool TakeMovedToNextFile() override;

    // Why the last Open failed, or why the engine gave up the file later on (no sound output, for
    // instance); empty when nothing went wrong since the last Open. Unlike TakePlaybackFailure,
    // reading it clears nothing.
    QString LastError() const { return m_lastError; }

    // The player's output level, 0 to 100. It holds for every file from now on, and it can be set
    // at any time, also while nothing is open.
    void SetOutputLevel(double percent);

    // The engine's video window has gone without the engine closing it: the X server cut the
    // engine's connection (xkill on the window), and the engine's video thread is held where it
    // met the cut (see VideoConnectionLoss). May be called on any thread. The file stops, as when
    // the window is closed, and the engine is given up; the next Open starts a new one, with a
    // new window.
    void VideoWindowLost();

    // Starts the engine on a thread of its own, so that the next Open finds it running: loading
    // libmpv and the libraries it needs takes longer than anything else in starting a track. Does
    // nothing when the engine runs or is starting.
    void StartEngineAhead() override;

private:
    MpvMediaPlayer(const LibMpv* engine, MpvOptions extraOptions, QObject* parent);

    enum class FileState { None, Loading, Loaded };

    // The file to follow the open one, and what the engine holds of it.
    struct NextFile {
        enum class State { Waiting, HandedOver, CouldNotOpen };
        QString FileName;        // as SetNextFile was given it; empty for none
        QString Path;            // the same, absolute
        State Now = State::Waiting;
        QByteArray MidiUrl;      // the engine's URL of it when it is a MIDI stream
        quint64 Request = 0;     // the loadfile that appended it to the engine's playlist, until its reply
        qint64 EntryId = 0;      // the engine's playlist entry of it, from that reply
        int Descriptor = -1;     // the open file its URL names: ours to close until the engine starts the entry
    };
    // An entry taken back from the engine: the command that removed it and the one that appended
    // it, and the open file to close once the removal is confirmed, if the engine never started it.
    struct WithdrawnEntry {
        quint64 Request;
        quint64 AppendRequest;
        qint64 EntryId;
        int Descriptor;
    };

    // An engine made and initialised, or why it could not be.
    struct EngineStart {
        const LibMpv* mpv = nullptr;
        mpv_handle* handle = nullptr;
        QString failure;
    };
    MpvOptions NewEngineOptions() const;
    static EngineStart CreateEngine(const LibMpv* engine, const MpvOptions& options);

    QString StartEngine();
    void DestroyEngine();
    [[noreturn]] void FailOpen(const QString& path, const QString& reason);
    void CloseFile();
    void GiveUpEngine();
    void ForgetFile();
    void WaitForLoad();
    void EndWaitForLoad();
    void FileClosed(const QString& reason);
    void MediaEnded();

    void PostDrain();
    void DrainEvents();
    bool CatchUpWithEngine();
    void HandleEvent(const mpv_event& event);
    void UpdateProperty(quint64 property, const mpv_event_property& change);

    bool EngineAtEnd() const;
    bool EngineDecodedAnything() const;
    void SetPause(bool paused);
    void StartPlaying(bool atEnd);
    void StopEngineFile();
    void SeekTo(qint64 ms);
    void SoundOutputChanged(const QByteArray& output);
    void FollowSoundOutput();
    void RetrySoundOutput();
    void ReopenSoundOutput(const char* seekTarget, const char* seekKind);
    enum class FileCame { Opened, Joined };
    void FollowFileTracks(const FileTracks& tracks, FileCame came);
    void FollowMediaKind(bool video);
    void AskJoinedFileTracks();
    void JoinedFileTracksReplied(const mpv_event& event);
    void ReopenStaleSoundOutput();

    void HandOverNextWhenDue();
    void HandOverNext();
    void WithdrawNext();
    void ForgetNext();
    void EntryAheadReplied(const mpv_event& event);
    void EntryStarted(qint64 entryId);
    void CompleteJoin();
    void JoinFailed();
    void ForgetEntriesAhead(bool closeFiles);

    const LibMpv* const m_engine = nullptr;  // the engine's functions; libmpv's when null
    const MpvOptions m_extraOptions;
    const bool m_mayPlayToPulseAudio;  // the engine's outputs include PulseAudio's
    const LibMpv* m_mpv = nullptr;  // loaded with the first engine
    mpv_handle* m_handle = nullptr;
    QEventLoop* m_loadWaiter = nullptr;      // while Open waits for the file to load
    std::future<EngineStart> m_engineAhead;  // valid from StartEngineAhead until the next Open takes it
    std::atomic<bool> m_drainPosted = false;
    std::atomic<bool> m_eventsWaiting = true; // the engine announced events since they were last read
    std::atomic<bool> m_videoLost = false;  // set on the engine's video thread
    double m_outputLevel = 100.0;

    FileState m_fileState = FileState::None;
    QString m_path;                // the absolute path of the file loading or loaded
    QByteArray m_midiUrl;          // the engine's URL of that file when it is a MIDI stream
    int m_fileDescriptor = -1;     // the open file that URL names: ours to close until the engine starts the entry
    qint64 m_entryId = 0;          // the engine's playlist entry of that file; 0 until the engine says
    quint64 m_lastRequest = 0;     // the number of the last request whose reply the player awaits
    quint64 m_loadRequest = 0;     // the loadfile request of the file loading, until its reply
    quint64 m_playRequest = 0;     // Play's question to the engine, until its answer or another command
    quint64 m_lengthRequest = 0;   // the question of a joined file's length, until its answer
    qint64 m_startedEntryId = 0;   // the entry the engine started last
    QString m_loadFailure;         // why the file failed while it was loading
    QString m_lastError;
    QString m_playbackFailure;     // why the engine gave up the open file; cleared when taken
    QByteArray m_soundOutput;      // the engine's sound output as it last reported it
    bool m_hadSoundOutput = false; // the engine has played to a real sound output since it started
    QTimer m_soundOutputRetry;     // while the open file has lost its sound output
    QTimer m_stopEndedFile;        // while a file given up at its end plays out the last of its sound
    std::optional<SoundFormat> m_outputFormat; // of the file opened last, for which the output is made
    quint64 m_tracksRequest = 0;   // the question of a joined file's tracks, until its answer
    bool m_soundOutputStale = false; // the sound output was opened for another role, or fewer channels, than the file's

    // The engine's last reported values, updated at once by the player's own commands.
    qint64 m_positionMs = 0;
    bool m_seekedForward = false;  // the player has moved the open file on from its start by a seek
    qint64 m_lengthMs = 0;
    bool m_paused = true;
    bool m_pausedByUser = false;   // paused by Pause, as opposed to stopped
    bool m_endReached = false;

    NextFile m_next;
    QList<WithdrawnEntry> m_withdrawn;
    bool m_joining = false;          // the open file has ended and the engine is moving on to the next
    bool m_movedToNextFile = false;  // it has, since TakeMovedToNextFile was last asked
};
