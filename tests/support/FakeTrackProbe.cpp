#include "FakeTrackProbe.h"

#include <utility>

void FakeTrackProbe::Probe(const QString& path, Answer answer)
{
    Cancel();
    Requests << path;
    m_answer = std::move(answer);
}

void FakeTrackProbe::Cancel()
{
    // Probe comes through here as well, so replacing a pending request counts as a cancel.
    if (m_answer)
        ++Cancels;
    m_answer = {};
}

bool FakeTrackProbe::AnswerWith(const TrackFacts& facts)
{
    // Emptied first, so a Probe made by the answer stays pending.
    const Answer answer = std::exchange(m_answer, {});
    if (answer)
        answer(facts);
    return bool(answer);
}
