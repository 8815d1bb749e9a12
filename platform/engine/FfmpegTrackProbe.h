#pragma once

#include "platform/engine/TrackProbe.h"

#include <QObject>

#include <memory>

// Reads files with FFmpeg's libavformat (the tags, the container, its length and bit rate, without
// decoding), MIDI files with the player's own reader (their length), each on a thread of its own
// that nothing waits for: a read held by a stalled mount holds only its thread, and neither the
// window nor the player's end waits for it. The answer is posted to the thread this object lives on.
class FfmpegTrackProbe : public QObject, public TrackProbe {
    Q_OBJECT

public:
    FfmpegTrackProbe() = default;
    ~FfmpegTrackProbe() override;

    void Probe(const QString& path, Answer answer) override;
    void Cancel() override;

    // What the file at path says of itself, read on the calling thread. The read gives up, as
    // Unreadable, once cancelled becomes true.
    static TrackFacts Read(const QString& path, const std::atomic<bool>& cancelled);

private:
    struct Request;
    std::shared_ptr<Request> m_pending;
    Answer m_answer;
};
