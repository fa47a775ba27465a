#pragma once

// The coroutine runtime of the UI thread.
//
// - Task<T>: lazy, move-only, owns its frame. `co_await task` starts it and resumes the caller by
//   symmetric transfer with its value, or rethrows its exception.
// - TaskScope::spawn starts a root task; the scope owns root frames and destroys the ones still
//   suspended when it dies. An exception that reaches a root goes to the scope's reporting hook.
// - Cancellation is a cooperative flag shared by a root and every task it awaits: cancelling never
//   throws and never destroys a running frame; cancellable pauses end early, loops test the flag.
// - Coroutines resume only from the scheduler's queue. Every awaiter keeps its registration inside the
//   frame, so a frame destroyed at any suspension point leaves nothing that could resume it.

#include "core/Scheduler.h"

#include <QThreadPool>

#include <coroutine>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace sandlark {

// The cancellation flag of one root task, seen by every task it awaits.
class CancellationState {
public:
    bool isCancelled() const { return m_cancelled; }
    void cancel();

    // Called once when cancelled (at once if already cancelled is not covered: check first).
    using CallbackId = quint64;
    CallbackId addCallback(std::function<void()> callback);
    void removeCallback(CallbackId id);

private:
    bool m_cancelled = false;
    CallbackId m_nextId = 1;
    std::map<CallbackId, std::function<void()>> m_callbacks;
};

namespace detail {

struct PromiseBase {
    std::shared_ptr<CancellationState> cancellation = std::make_shared<CancellationState>();
};

// Resumes a suspended coroutine at most once, and never after the awaiter that owns it is gone.
class ResumeGuard {
public:
    explicit ResumeGuard(std::coroutine_handle<> handle) : m_handle(handle) {}

    static void resume(const std::weak_ptr<ResumeGuard>& weak)
    {
        const std::shared_ptr<ResumeGuard> guard = weak.lock();
        if (!guard || guard->m_resumed)
            return;
        guard->m_resumed = true;
        guard->m_handle.resume();
    }

private:
    std::coroutine_handle<> m_handle;
    bool m_resumed = false;
};

template <typename T>
class TaskPromise;

} // namespace detail

template <typename T = void>
class [[nodiscard]] Task {
public:
    using promise_type = detail::TaskPromise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    explicit Task(Handle handle) : m_handle(handle) {}
    Task(Task&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Task& operator=(Task&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { reset(); }

    auto operator co_await() && noexcept;
    // Awaits the task under `cancellation` instead of the caller's own flag, so that the owner of that
    // flag can cancel it; cancelling the caller cancels it too. `co_await std::move(task).withCancellation(s);`
    auto withCancellation(std::shared_ptr<CancellationState> cancellation) && noexcept;

private:
    void reset()
    {
        if (m_handle)
            std::exchange(m_handle, {}).destroy();
    }

    Handle m_handle;
};

namespace detail {

template <typename T>
class TaskPromiseStorage : public PromiseBase {
public:
    template <typename V>
    void return_value(V&& value)
    {
        m_result.template emplace<1>(std::forward<V>(value));
    }
    T takeResult()
    {
        if (m_result.index() == 2)
            std::rethrow_exception(std::get<2>(m_result));
        return std::move(std::get<1>(m_result));
    }

protected:
    std::variant<std::monostate, T, std::exception_ptr> m_result;
};

template <>
class TaskPromiseStorage<void> : public PromiseBase {
public:
    void return_void() {}
    void takeResult()
    {
        if (m_error)
            std::rethrow_exception(m_error);
    }

protected:
    std::exception_ptr m_error;
};

template <typename T>
class TaskPromise : public TaskPromiseStorage<T> {
public:
    Task<T> get_return_object() { return Task<T>(std::coroutine_handle<TaskPromise>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<TaskPromise> handle) noexcept
        {
            const std::coroutine_handle<> next = handle.promise().m_continuation;
            return next ? next : std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }

    void unhandled_exception()
    {
        if constexpr (std::is_void_v<T>)
            this->m_error = std::current_exception();
        else
            this->m_result.template emplace<2>(std::current_exception());
    }

    void setContinuation(std::coroutine_handle<> continuation) { m_continuation = continuation; }

private:
    std::coroutine_handle<> m_continuation;
};

} // namespace detail

namespace detail {

template <typename T>
struct TaskAwaiter {
    std::coroutine_handle<TaskPromise<T>> child;
    bool await_ready() const noexcept { return !child; }
    template <typename CallerPromise>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<CallerPromise> caller) noexcept
    {
        child.promise().cancellation = caller.promise().cancellation;
        child.promise().setContinuation(caller);
        return child;
    }
    T await_resume() { return child.promise().takeResult(); }
};

} // namespace detail

namespace detail {

template <typename T>
class OwnCancellationTaskAwaiter {
public:
    OwnCancellationTaskAwaiter(std::coroutine_handle<TaskPromise<T>> child, std::shared_ptr<CancellationState> own)
        : m_child(child), m_own(std::move(own))
    {
    }
    OwnCancellationTaskAwaiter(const OwnCancellationTaskAwaiter&) = delete;
    OwnCancellationTaskAwaiter& operator=(const OwnCancellationTaskAwaiter&) = delete;
    // A frame destroyed while the child runs leaves no link behind in the caller's flag.
    ~OwnCancellationTaskAwaiter() { unlink(); }

    bool await_ready() const noexcept { return !m_child; }
    template <typename CallerPromise>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<CallerPromise> caller) noexcept
    {
        m_outer = caller.promise().cancellation;
        if (m_outer->isCancelled()) {
            m_own->cancel();
        } else {
            m_link = m_outer->addCallback([own = std::weak_ptr<CancellationState>(m_own)] {
                if (const std::shared_ptr<CancellationState> state = own.lock())
                    state->cancel();
            });
        }
        m_child.promise().cancellation = m_own;
        m_child.promise().setContinuation(caller);
        return m_child;
    }
    T await_resume()
    {
        unlink();
        return m_child.promise().takeResult();
    }

private:
    void unlink()
    {
        if (m_link && m_outer)
            m_outer->removeCallback(std::exchange(m_link, 0));
    }

    std::coroutine_handle<TaskPromise<T>> m_child;
    std::shared_ptr<CancellationState> m_own;
    std::shared_ptr<CancellationState> m_outer;
    CancellationState::CallbackId m_link = 0;
};

} // namespace detail

template <typename T>
auto Task<T>::operator co_await() && noexcept
{
    return detail::TaskAwaiter<T>{m_handle};
}

template <typename T>
auto Task<T>::withCancellation(std::shared_ptr<CancellationState> cancellation) && noexcept
{
    return detail::OwnCancellationTaskAwaiter<T>(m_handle, std::move(cancellation));
}

// --- Cancellation inside a coroutine ------------------------------------------------------------

// A copyable view of the current root's cancellation flag.
class CancellationToken {
public:
    CancellationToken() = default;
    explicit CancellationToken(std::shared_ptr<CancellationState> state) : m_state(std::move(state)) {}
    bool isCancelled() const { return m_state && m_state->isCancelled(); }
    // Calls `callback` once when the task is cancelled (at once when it already is), as long as the
    // registration lives.
    [[nodiscard]] TimerRegistration onCancel(std::function<void()> callback) const
    {
        if (!m_state)
            return {};
        if (m_state->isCancelled()) {
            callback();
            return {};
        }
        const CancellationState::CallbackId id = m_state->addCallback(std::move(callback));
        return TimerRegistration([state = std::weak_ptr<CancellationState>(m_state), id] {
            if (const std::shared_ptr<CancellationState> alive = state.lock())
                alive->removeCallback(id);
        });
    }

private:
    std::shared_ptr<CancellationState> m_state;
};

namespace detail {

struct CancellationAwaiter {
    std::shared_ptr<CancellationState> state;
    bool await_ready() const noexcept { return false; }
    template <typename Promise>
    bool await_suspend(std::coroutine_handle<Promise> caller) noexcept
    {
        state = caller.promise().cancellation;
        return false;
    }
    CancellationToken await_resume() noexcept { return CancellationToken(state); }
};

struct IsCancelledAwaiter {
    bool cancelled = false;
    bool await_ready() const noexcept { return false; }
    template <typename Promise>
    bool await_suspend(std::coroutine_handle<Promise> caller) noexcept
    {
        cancelled = caller.promise().cancellation->isCancelled();
        return false;
    }
    bool await_resume() noexcept { return cancelled; }
};

} // namespace detail

// `CancellationToken token = co_await currentCancellation();` — does not suspend.
inline detail::CancellationAwaiter currentCancellation() { return {}; }

// `const bool cancelled = co_await isCancelled();` — does not suspend.
inline detail::IsCancelledAwaiter isCancelled() { return {}; }

// --- Pauses --------------------------------------------------------------------------------------

namespace detail {

class SleepAwaiter {
public:
    SleepAwaiter(Scheduler& scheduler, Scheduler::Duration duration, bool endsOnCancel)
        : m_scheduler(scheduler), m_duration(duration), m_endsOnCancel(endsOnCancel)
    {
    }
    SleepAwaiter(const SleepAwaiter&) = delete;
    SleepAwaiter& operator=(const SleepAwaiter&) = delete;
    ~SleepAwaiter() { unregister(); }

    bool await_ready() const noexcept { return false; }

    template <typename Promise>
    bool await_suspend(std::coroutine_handle<Promise> caller)
    {
        m_cancellation = caller.promise().cancellation;
        if (m_endsOnCancel && m_cancellation->isCancelled())
            return false;
        m_guard = std::make_shared<ResumeGuard>(caller);
        std::weak_ptr<ResumeGuard> weak = m_guard;
        Scheduler* scheduler = &m_scheduler;
        m_timer = m_scheduler.after(m_duration, [scheduler, weak] {
            scheduler->post([weak] { ResumeGuard::resume(weak); });
        });
        if (m_endsOnCancel) {
            m_callback = m_cancellation->addCallback([scheduler, weak] {
                scheduler->post([weak] { ResumeGuard::resume(weak); });
            });
        }
        return true;
    }

    void await_resume() { unregister(); }

private:
    void unregister()
    {
        m_timer = {};
        if (m_callback && m_cancellation)
            m_cancellation->removeCallback(std::exchange(m_callback, 0));
        m_guard.reset();
    }

    Scheduler& m_scheduler;
    Scheduler::Duration m_duration;
    bool m_endsOnCancel;
    std::shared_ptr<CancellationState> m_cancellation;
    std::shared_ptr<ResumeGuard> m_guard;
    TimerRegistration m_timer;
    CancellationState::CallbackId m_callback = 0;
};

} // namespace detail

// A pause that ends early, without error, when the task is cancelled.
inline detail::SleepAwaiter sleep(Scheduler& scheduler, Scheduler::Duration duration)
{
    return detail::SleepAwaiter(scheduler, duration, true);
}

// A pause that always lasts its full duration, whatever happens to the task.
inline detail::SleepAwaiter sleepIgnoringCancellation(Scheduler& scheduler, Scheduler::Duration duration)
{
    return detail::SleepAwaiter(scheduler, duration, false);
}

// --- Background work -----------------------------------------------------------------------------

namespace detail {

template <typename T>
struct BackgroundJob {
    std::conditional_t<std::is_void_v<T>, std::monostate, std::optional<T>> value;
    std::exception_ptr error;
};

template <typename T, typename Work>
class BackgroundAwaiter {
public:
    BackgroundAwaiter(Scheduler& scheduler, Work work, QThreadPool* pool)
        : m_scheduler(scheduler), m_work(std::move(work)), m_pool(pool)
    {
    }
    BackgroundAwaiter(const BackgroundAwaiter&) = delete;
    BackgroundAwaiter& operator=(const BackgroundAwaiter&) = delete;

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> caller)
    {
        m_guard = std::make_shared<ResumeGuard>(caller);
        std::weak_ptr<ResumeGuard> weak = m_guard;
        auto job = m_job;
        Scheduler* scheduler = &m_scheduler;
        auto inFlight = std::make_shared<BackgroundWorkToken>(m_scheduler.beginBackgroundWork());
        m_pool->start([work = std::move(m_work), job, scheduler, weak, inFlight]() mutable {
            try {
                if constexpr (std::is_void_v<T>)
                    work();
                else
                    job->value.emplace(work());
            } catch (...) {
                job->error = std::current_exception();
            }
            scheduler->post([weak] { ResumeGuard::resume(weak); });
            // Ends after the post, so that a scheduler waiting for work in flight sees the resumption.
            inFlight.reset();
        });
    }

    T await_resume()
    {
        m_guard.reset();
        if (m_job->error)
            std::rethrow_exception(m_job->error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*m_job->value);
    }

private:
    Scheduler& m_scheduler;
    Work m_work;
    QThreadPool* m_pool;
    std::shared_ptr<BackgroundJob<T>> m_job = std::make_shared<BackgroundJob<T>>();
    std::shared_ptr<ResumeGuard> m_guard;
};

} // namespace detail

// Runs `work` on a thread of `pool` and resumes the caller on the UI thread with its result (or its
// exception). Cancellation does not stop the work; a frame destroyed meanwhile is simply not resumed.
// Qt's own drawing waits on its global pool, so work of ours goes to a pool of its own.
template <typename Work>
auto runInBackground(Scheduler& scheduler, Work work, QThreadPool* pool)
{
    using T = std::invoke_result_t<Work&>;
    return detail::BackgroundAwaiter<T, Work>(scheduler, std::move(work), pool);
}

// --- Roots ---------------------------------------------------------------------------------------

class TaskHandle {
public:
    TaskHandle() = default;

    void cancel();
    bool isDone() const;
    bool isCancelled() const;

private:
    friend class TaskScope;
    struct State {
        std::shared_ptr<CancellationState> cancellation;
        bool done = false;
    };
    explicit TaskHandle(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    std::shared_ptr<State> m_state;
};

// Owns the root frames of the tasks it spawned. Destroying the scope destroys every root frame still
// suspended (and with it every task that root awaits); nothing resumes them later.
class TaskScope {
public:
    using ExceptionReporter = std::function<void(std::exception_ptr)>;

    // The default reporter prints the exception and aborts: an exception reaching a root is a bug.
    explicit TaskScope(ExceptionReporter reporter = {});
    TaskScope(const TaskScope&) = delete;
    TaskScope& operator=(const TaskScope&) = delete;
    ~TaskScope();

    // Starts the task at once; it runs until its first suspension before spawn returns.
    TaskHandle spawn(Task<void> task);

    void cancelAll();
    std::size_t activeCount() const { return m_roots.size(); }

private:
    void finished(quint64 id);

    ExceptionReporter m_reporter;
    quint64 m_nextId = 1;
    std::map<quint64, std::coroutine_handle<>> m_roots;
    std::map<quint64, std::shared_ptr<TaskHandle::State>> m_states;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace sandlark
