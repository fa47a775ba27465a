#pragma once

#include "core/Async.h"

#include <QObject>

#include <functional>
#include <memory>

namespace sandlark {

namespace detail {

// Suspends until `done` holds, tested at once and after each emission of `signal`. The resumption goes
// through the scheduler's queue, never from inside the emission; the connection lives in the frame.
template <typename Sender, typename Signal> class SignalWaitAwaiter {
public:
    SignalWaitAwaiter(Scheduler& scheduler, const Sender* sender, Signal signal, std::function<bool()> done)
        : m_scheduler(scheduler), m_sender(sender), m_signal(signal), m_done(std::move(done))
    {
    }
    SignalWaitAwaiter(const SignalWaitAwaiter&) = delete;
    SignalWaitAwaiter& operator=(const SignalWaitAwaiter&) = delete;
    ~SignalWaitAwaiter() { QObject::disconnect(m_connection); }

    bool await_ready() const { return m_done(); }

    void await_suspend(std::coroutine_handle<> caller)
    {
        m_guard = std::make_shared<ResumeGuard>(caller);
        std::weak_ptr<ResumeGuard> weak = m_guard;
        Scheduler* scheduler = &m_scheduler;
        m_connection = QObject::connect(m_sender, m_signal, [scheduler, weak, done = m_done] {
            if (done())
                scheduler->post([weak] { ResumeGuard::resume(weak); });
        });
    }

    void await_resume()
    {
        QObject::disconnect(m_connection);
        m_guard.reset();
    }

private:
    Scheduler& m_scheduler;
    const Sender* m_sender;
    Signal m_signal;
    std::function<bool()> m_done;
    std::shared_ptr<ResumeGuard> m_guard;
    QMetaObject::Connection m_connection;
};

} // namespace detail

// `co_await waitFor(scheduler, coordinator, &WorkspaceCoordinator::stateChanged, [&] { return ...; });`
// The condition may no longer hold by the time the caller runs again; callers that care test it again.
template <typename Sender, typename Signal>
detail::SignalWaitAwaiter<Sender, Signal> waitFor(Scheduler& scheduler, const Sender* sender, Signal signal,
                                                  std::function<bool()> done)
{
    return detail::SignalWaitAwaiter<Sender, Signal>(scheduler, sender, signal, std::move(done));
}

} // namespace sandlark
