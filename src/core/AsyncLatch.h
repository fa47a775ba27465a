#pragma once

#include "core/Async.h"

#include <memory>
#include <vector>

namespace sandlark {

// A one-time gate that tasks wait at until it opens: `co_await latch.wait();`. Opening resumes every waiter
// through the scheduler's queue; a task that waits at an open latch goes on at once, and a cancelled task
// stops waiting without error. The latch holds its waiters weakly, so a waiting frame may be destroyed at
// any time and the latch may die before its waiters (they then wait until cancelled). UI thread only.
class AsyncLatch {
public:
    explicit AsyncLatch(Scheduler& scheduler) : m_scheduler(scheduler) {}
    AsyncLatch(const AsyncLatch&) = delete;
    AsyncLatch& operator=(const AsyncLatch&) = delete;

    bool isOpen() const { return m_open; }

    void open()
    {
        if (m_open)
            return;
        m_open = true;
        for (const std::weak_ptr<detail::ResumeGuard>& waiter : std::exchange(m_waiters, {}))
            m_scheduler.post([waiter] { detail::ResumeGuard::resume(waiter); });
    }

    class Awaiter {
    public:
        explicit Awaiter(AsyncLatch& latch) : m_latch(latch) {}
        Awaiter(const Awaiter&) = delete;
        Awaiter& operator=(const Awaiter&) = delete;
        ~Awaiter() { unregister(); }

        bool await_ready() const noexcept { return m_latch.m_open; }

        template <typename Promise>
        bool await_suspend(std::coroutine_handle<Promise> caller)
        {
            m_cancellation = caller.promise().cancellation;
            if (m_cancellation->isCancelled())
                return false;
            m_guard = std::make_shared<detail::ResumeGuard>(caller);
            std::weak_ptr<detail::ResumeGuard> weak = m_guard;
            m_latch.m_waiters.push_back(weak);
            Scheduler* scheduler = &m_latch.m_scheduler;
            m_callback = m_cancellation->addCallback([scheduler, weak] {
                scheduler->post([weak] { detail::ResumeGuard::resume(weak); });
            });
            return true;
        }

        void await_resume() { unregister(); }

    private:
        void unregister()
        {
            if (m_callback && m_cancellation)
                m_cancellation->removeCallback(std::exchange(m_callback, 0));
            m_guard.reset();
        }

        AsyncLatch& m_latch;
        std::shared_ptr<CancellationState> m_cancellation;
        std::shared_ptr<detail::ResumeGuard> m_guard;
        CancellationState::CallbackId m_callback = 0;
    };

    // Resumes once the latch is open, or once the waiting task is cancelled.
    Awaiter wait() { return Awaiter(*this); }

private:
    Scheduler& m_scheduler;
    bool m_open = false;
    std::vector<std::weak_ptr<detail::ResumeGuard>> m_waiters;
};

} // namespace sandlark
