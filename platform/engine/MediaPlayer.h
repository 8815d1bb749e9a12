#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

enum class TMPModes { mpNotReady, mpStopped, mpPlaying, mpPaused };

// What the open file says about itself in its tags; empty where it says nothing.
struct TMediaTags {
    QString Title;
    QString Artist;
    QString Album;
};

// The player behind MediaPlayer1: one file at a time, positions and lengths in milliseconds.
// Every member except FileName and Open is safe and silent while nothing is open (before the first
// Open and after a failed one): the commands do nothing, Position and Length are 0, EndReached is
// false, so the 300 ms clock can keep asking. The engine can also give up a file after Open has
// returned (no sound output can be opened, its streams cannot be decoded): nothing is open from
// then on, as after a failed Open, and TakePlaybackFailure says why, once.
class TMediaPlayer {
public:
    virtual ~TMediaPlayer() = default;
    QString FileName;                        // empty: no track loaded (the window relies on this)
    virtual void Open() = 0;                 // close what is open, load FileName synchronously; throws PlatformError
    virtual void Play() = 0;                 // play from the current position; at the end, rewind first
    virtual void Stop() = 0;                 // stop; the file stays open at its position
    virtual void Pause() = 0;                // playing -> paused, paused -> playing, any other mode: nothing
    virtual qint64 Position() const = 0;     // ms, never below 0
    virtual void SetPosition(qint64 ms) = 0; // seek; the player is stopped at the new position afterwards
    virtual qint64 Length() const = 0;       // ms
    virtual bool EndReached() const = 0;     // the media has really ended (not just "position near length")
    virtual TMPModes Mode() const = 0;       // mpNotReady while nothing is open (also after a failed Open)
    virtual TMediaTags Tags() const = 0;     // the open file's tags; all empty while nothing is open
    // Why the engine gave up the file opened last, after Open had returned: a sentence naming the
    // file, as a failed Open's error does. Empty when it did not, or when this was already asked.
    virtual QString TakePlaybackFailure() = 0;
    // A track is likely to be opened soon: the player starts its engine ahead, so that the next
    // Open does not wait for it. Opens no sound or video output and shows nothing; a failure to
    // start is said by the next Open, as its own.
    virtual void StartEngineAhead() = 0;

    // The file to play when the open one ends by itself, joined to its end with no gap: the
    // player opens it ahead. Empty for none. Each call replaces the one before; Open forgets it.
    // A file that cannot be opened by then is left out, so that the open one simply ends, as with
    // none. Paused or stopped, the player cannot move on to it behind the window's back; a seek
    // takes it back until the track plays near its end again.
    virtual void SetNextFile(const QString& path) = 0;
    // Whether the player has moved on to the next file since this was last asked: FileName then
    // names that file, which plays from its start. True once for each move.
    virtual bool TakeMovedToNextFile() = 0;
    // Called, when set, soon after the player has moved on to the next file, from the event loop
    // (never from inside a call to the player), so that what follows that file can be decided
    // before it ends: a short file may be over before the next clock tick.
    std::function<void()> OnMovedToNextFile;
};
