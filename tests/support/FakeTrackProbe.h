#pragma once

#include "platform/engine/TrackProbe.h"

#include <QStringList>

// A probe that reads nothing: it records the paths asked for and answers when the test says so,
// with the facts the test gives, keeping the real one's promise that a cancelled or replaced
// request is never answered.
class FakeTrackProbe : public TrackProbe {
public:
    QStringList Requests;
    int Cancels = 0;   // cancels of a pending request

    void Probe(const QString& path, Answer answer) override;
    void Cancel() override;

    // Whether a request waits for its answer.
    bool Pending() const { return bool(m_answer); }
    // Answers the pending request; false when there is none.
    bool AnswerWith(const TrackFacts& facts);

private:
    Answer m_answer;
};
