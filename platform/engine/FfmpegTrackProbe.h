#pragma once

#include "platform/core/BackgroundRequest.h"
#include "platform/engine/TrackProbe.h"

// Reads files with FFmpeg's libavformat (the tags, the container, its length and bit rate, without
// decoding), MIDI files with the player's own reader (their length), each on a thread of its own
// that nothing waits for: a read held by a stalled mount holds only its thread, and neither the
// window nor the player's end waits for it. The answer comes on the thread this object was made on.
//
// libavformat reads the one file through the player's own descriptor and opens nothing else: only
// the readers of the media containers the player plays are allowed (none that follows a playlist),
// and a read that needs more bytes or time than a media file's tags do gives up, as Unreadable, so
// that a read nobody waits for any more ends by itself.
class FfmpegTrackProbe : public TrackProbe {
public:
    void Probe(const QString& path, Answer answer) override;
    void Cancel() override;

    // What the file at path says of itself, read on the calling thread. The read gives up, as
    // Unreadable, once cancelled becomes true or the read has taken more than it may.
    static TrackFacts Read(const QString& path, const std::atomic<bool>& cancelled);

private:
    BackgroundRequest<TrackFacts> m_reads;
};
