#include "FakeExistenceCheck.h"

#include <utility>

// The old request goes first, so its answer can no longer be called.
void FakeExistenceCheck::Check(const QStringList& paths, Answer answer)
{
    Cancel();
    Requests << paths;
    m_answer = std::move(answer);
}

void FakeExistenceCheck::Cancel()
{
    m_answer = {};
}

bool FakeExistenceCheck::AnswerWith(const QList<bool>& present)
{
    // Emptied before the call, so that a Check made by the answer itself stays pending.
    const Answer answer = std::exchange(m_answer, {});
    if (answer)
        answer(present);
    return bool(answer);
}
