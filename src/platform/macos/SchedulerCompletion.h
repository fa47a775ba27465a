#pragma once

#include "core/Async.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace sandlark {

// Awaits one completion handler of a system service: `start` begins the work and hands the handler on;
// the handler may run on any thread, and the caller resumes on the UI thread through the scheduler with the
// value it was given. A frame destroyed meanwhile is not resumed; a second call of the handler is ignored.
template <typename T> class SchedulerCompletion {
public:
    using Handler = std::function<void(T)>;
    using Start = std::function<void(Handler)>;

    SchedulerCompletion(Scheduler& scheduler, Start start) : m_scheduler(scheduler), m_start(std::move(start)) {}
    SchedulerCompletion(const SchedulerCompletion&) = delete;
    SchedulerCompletion& operator=(const SchedulerCompletion&) = delete;

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> caller)
    {
        m_guard = std::make_shared<detail::ResumeGuard>(caller);
        auto shared = std::make_shared<Shared>();
        shared->inFlight.emplace(m_scheduler.beginBackgroundWork());
        m_value = shared;
        std::weak_ptr<detail::ResumeGuard> weak = m_guard;
        Scheduler* scheduler = &m_scheduler;
        m_start([shared, weak, scheduler](T value) {
            std::optional<BackgroundWorkToken> token;
            {
                const std::lock_guard lock(shared->mutex);
                if (!shared->inFlight)
                    return;
                shared->value.emplace(std::move(value));
                token.emplace(std::move(*shared->inFlight));
                shared->inFlight.reset();
            }
            scheduler->post([weak] { detail::ResumeGuard::resume(weak); });
        });
    }

    T await_resume()
    {
        m_guard.reset();
        const std::lock_guard lock(m_value->mutex);
        return std::move(*m_value->value);
    }

private:
    struct Shared {
        std::mutex mutex;
        std::optional<T> value;
        // Present until the handler has run.
        std::optional<BackgroundWorkToken> inFlight;
    };

    Scheduler& m_scheduler;
    Start m_start;
    std::shared_ptr<Shared> m_value;
    std::shared_ptr<detail::ResumeGuard> m_guard;
};

} // namespace sandlark
