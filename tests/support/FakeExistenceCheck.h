#pragma once

#include "platform/files/ExistenceCheck.h"

// A check that looks at nothing: it records the paths asked for and answers when the test says so,
// with the answer the test gives, keeping the real one's promise that a cancelled or replaced
// request is never answered.
class FakeExistenceCheck : public ExistenceCheck {
public:
    QList<QStringList> Requests;

    void Check(const QStringList& paths, Answer answer) override;
    void Cancel() override;

    // Whether a request waits for its answer.
    bool Pending() const { return bool(m_answer); }
    // Answers the pending request; false when there is none.
    bool AnswerWith(const QList<bool>& present);

private:
    Answer m_answer;
};
