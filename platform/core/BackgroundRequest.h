#pragma once

#include "platform/core/WaysIn.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

// One request at a time, worked on a thread of its own that nothing waits for: work held up by a
// stalled mount holds only its thread, and neither the asker nor the program's end waits for it.
// The answer runs on the thread this object was made on, through its event loop, unless Cancel,
// another Start or the end of this object comes first. The work sees the cancel through the flag
// it is given and may give up early: its result is dropped anyway.
template <typename Result>
class BackgroundRequest {
public:
    using Work = std::function<Result(const std::atomic<bool>& cancelled)>;
    using Answer = std::function<void(const Result&)>;

    BackgroundRequest() = default;
    ~BackgroundRequest() { Cancel(); }

    void Start(Work work, Answer answer)
    {
        Cancel();
        auto request = std::make_shared<Request>();
        m_pending = request;
        m_answer = std::move(answer);
        std::thread([this, request, work = std::move(work)] {
            const Result result = work(request->cancelled);
            const std::lock_guard lock(request->answering);
            if (request->cancelled)
                return;
            // The answer is a way in to the window's code.
            QMetaObject::invokeMethod(&m_receiver, [this, request, result] {
                WaysIn::Run(&m_receiver, [this, request, result] {
                    if (request != m_pending)
                        return;
                    m_pending.reset();
                    const Answer answer = std::exchange(m_answer, {});
                    answer(result);
                });
            }, Qt::QueuedConnection);
        }).detach();
    }

    // Drops the pending request: its answer never runs.
    void Cancel()
    {
        if (m_pending) {
            const std::lock_guard lock(m_pending->answering);
            m_pending->cancelled = true;
        }
        m_pending.reset();
        m_answer = {};
    }

private:
    // Cancel takes the lock, so once it returns no answer of this request is being posted, and
    // none will be: the work's thread touches this object only under the lock, before a cancel.
    struct Request {
        std::atomic<bool> cancelled = false;
        std::mutex answering;
    };
    // The answers are posted to it; those still queued when it goes are dropped with it.
    QObject m_receiver;
    std::shared_ptr<Request> m_pending;
    Answer m_answer;
};
