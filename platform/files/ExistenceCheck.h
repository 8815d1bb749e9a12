#pragma once

#include <QList>
#include <QStringList>

#include <functional>

// Finds which of many paths name an entry that is there, as FilesExist does, away from the caller's
// thread: a list on a mount that has stalled, or of a hundred thousand files on a cold disk, holds
// up nothing but the check. One check at a time: a new request drops the one still pending. The
// real one looks on a thread of its own; tests answer with a fake.
class ExistenceCheck {
public:
    // present[i]: whether paths[i] of the request names an entry that is there.
    using Answer = std::function<void(const QList<bool>& present)>;

    virtual ~ExistenceCheck() = default;

    // Starts looking for the paths; answer runs later on the caller's thread, through its event
    // loop, unless Cancel or another Check comes first.
    virtual void Check(const QStringList& paths, Answer answer) = 0;
    // Drops the pending request: its answer never runs. The look itself may go on a while, unheard.
    virtual void Cancel() = 0;
};
