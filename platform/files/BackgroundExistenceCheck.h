#pragma once

#include "platform/core/BackgroundRequest.h"
#include "platform/files/ExistenceCheck.h"

// Looks for the paths with FilesExist on a thread of its own that nothing waits for: a look held by
// a stalled mount holds only its thread, and neither the window nor the player's end waits for it.
// The answer comes on the thread this object was made on.
class BackgroundExistenceCheck : public ExistenceCheck {
public:
    void Check(const QStringList& paths, Answer answer) override;
    void Cancel() override;

private:
    BackgroundRequest<QList<bool>> m_checks;
};
