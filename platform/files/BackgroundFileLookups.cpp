/*
 * Runs each look on a detached thread, which stores its answer and posts a drain of the queue to
 * the receiver's thread.
 */
#include "platform/files/BackgroundFileLookups.h"

#include "platform/core/WaysIn.h"

#include <thread>
#include <utility>

BackgroundFileLookups::~BackgroundFileLookups()
{
    DropAll();
}

void BackgroundFileLookups::Ask(Look look)
{
    auto pending = std::make_shared<Pending>();
    m_pending.push_back(pending);
    std::thread([this, pending, look = std::move(look)] {
        Answer answer = look();
        // Held until the post is made, so DropAll, and with it the destructor, cannot finish while
        // this thread uses the object.
        const std::lock_guard lock(pending->lock);
        if (pending->dropped)
            return;
        pending->answer = std::move(answer);
        pending->found = true;
        QMetaObject::invokeMethod(
            &m_receiver, [this] { WaysIn::Run(&m_receiver, [this] { AnswerInOrder(); }); }, Qt::QueuedConnection);
    }).detach();
}

void BackgroundFileLookups::DropAll()
{
    for (const std::shared_ptr<Pending>& pending : std::exchange(m_pending, {})) {
        const std::lock_guard lock(pending->lock);
        pending->dropped = true;
        pending->answer = {};
    }
}

// Runs the answers found, from the oldest look, up to the first look still looking. An answer may
// ask for more looks, or drop them all.
void BackgroundFileLookups::AnswerInOrder()
{
    while (!m_pending.empty()) {
        Answer answer;
        {
            const std::shared_ptr<Pending>& oldest = m_pending.front();
            const std::lock_guard lock(oldest->lock);
            // If the second look finishes first, its post stops here and the first look's post
            // runs both answers.
            if (!oldest->found)
                return;
            answer = std::move(oldest->answer);
        }
        // The lock is already released, as this may destroy its mutex; popping first lets the
        // answer change the queue.
        m_pending.pop_front();
        answer();
    }
}
