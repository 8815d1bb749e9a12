#pragma once

#include "platform/files/FileLookups.h"

#include <QObject>

#include <deque>
#include <memory>
#include <mutex>

// Each look runs on a thread of its own that nothing waits for; the answers are posted to the
// thread this object was made on and run there in the order the looks were asked.
class BackgroundFileLookups : public FileLookups {
public:
    BackgroundFileLookups() = default;
    BackgroundFileLookups(const BackgroundFileLookups&) = delete;
    BackgroundFileLookups& operator=(const BackgroundFileLookups&) = delete;
    ~BackgroundFileLookups() override;

    void Ask(Look look) override;
    void DropAll() override;

private:
    // One look asked. Its thread touches this object only under the lock and only while the look
    // is not dropped, so once DropAll has marked it, nothing of it reaches the object any more.
    struct Pending {
        std::mutex lock;
        bool dropped = false;
        bool found = false;
        Answer answer;
    };
    void AnswerInOrder();

    // The answers are posted to it; those still queued when it goes are dropped with it.
    QObject m_receiver;
    // The looks not yet answered, in the order asked.
    std::deque<std::shared_ptr<Pending>> m_pending;
};
