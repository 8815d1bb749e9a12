#pragma once

#include "platform/engine/MediaPlayer.h"

#include <QString>

#include <functional>

// What a media file says of itself, read from the file without playing it.
struct TrackFacts {
    enum class Kinds {
        Missing,     // there is no file at the path
        Unreadable,  // there is something, but not a media file the reader knows, or it cannot be read
        Read,        // a media file: what it says is below
    } Kind = Kinds::Unreadable;
    QString Format;        // the container, named as its file name's suffix would name it ("MP3", "OGG", "M4A")
    TMediaTags Tags;       // empty where the file says nothing
    qint64 LengthMs = 0;   // 0: not known
    qint64 BitRate = 0;    // bits per second, 0: not known
};

// Reads what media files say of themselves, away from the caller's thread: a file on a stalled
// mount or a file made to trouble readers holds up nothing but the read. One file at a time: a new
// request drops the one still pending. The real one reads with FFmpeg; tests answer with a fake.
class TrackProbe {
public:
    using Answer = std::function<void(const TrackFacts&)>;

    virtual ~TrackProbe() = default;

    // Starts reading the file at path; answer runs later on the caller's thread, through its event
    // loop, unless Cancel or another Probe comes first.
    virtual void Probe(const QString& path, Answer answer) = 0;
    // Drops the pending request: its answer never runs. The read itself may go on a while, unheard.
    virtual void Cancel() = 0;
};
