/*
 * Runs root coroutines for a scope and carries cancellation to them. spawn wraps a task in a root
 * frame, records it and starts it; when the task ends, the frame destroys itself and then tells
 * the scope to forget it. Handles share a small state with the scope, so they stay usable after
 * the task or the scope is gone.
 */
#include "core/Async.h"

#include "core/Error.h"

#include <QtGlobal>

namespace sandlark {

void CancellationState::cancel()
{
    if (m_cancelled)
        return;
    // Set before the callbacks run, so a callback that calls cancel() again returns at once.
    m_cancelled = true;
    // Callbacks may remove themselves (or others) while running.
    while (!m_callbacks.empty()) {
        // Taken out before it is called, so the function stays alive even if it removes its own
        // id, and runs only once.
        auto node = m_callbacks.extract(m_callbacks.begin());
        node.mapped()();
    }
}

CancellationState::CallbackId CancellationState::addCallback(std::function<void()> callback)
{
    const CallbackId id = m_nextId++;
    m_callbacks.emplace(id, std::move(callback));
    return id;
}

void CancellationState::removeCallback(CallbackId id) { m_callbacks.erase(id); }

void TaskHandle::cancel()
{
    if (m_state)
        m_state->cancellation->cancel();
}

// An empty handle counts as done but not as cancelled.
bool TaskHandle::isDone() const { return !m_state || m_state->done; }

bool TaskHandle::isCancelled() const { return m_state && m_state->cancellation->isCancelled(); }

namespace {

// The coroutine that owns one root: it awaits the spawned task, reports what escapes it, and
// destroys its own frame when it ends.
struct Root {
    struct promise_type : detail::PromiseBase {
        std::function<void()> onFinished;

        Root get_return_object() { return Root{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        // Starts suspended so that spawn can set onFinished and record the root before any of the
        // task runs.
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            void await_suspend(std::coroutine_handle<promise_type> handle) noexcept
            {
                // Moved to a local because destroy() frees the promise that holds it; nothing in
                // the frame may be touched afterwards.
                auto onFinished = std::move(handle.promise().onFinished);
                handle.destroy();
                if (onFinished)
                    onFinished();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() noexcept { std::terminate(); }
    };
    std::coroutine_handle<promise_type> handle;
};

Root runRoot(Task<void> task, TaskScope::ExceptionReporter* reporter)
{
    std::exception_ptr escaped;
    try {
        co_await std::move(task);
    } catch (...) {
        escaped = std::current_exception();
    }
    // Reported outside the catch block; an exception thrown by the reporter itself reaches
    // unhandled_exception and terminates.
    if (escaped)
        (*reporter)(escaped);
}

void abortOnException(std::exception_ptr exception)
{
    try {
        std::rethrow_exception(exception);
    } catch (const Error& error) {
        qFatal("Unhandled error in a task: %s", qPrintable(error.description()));
    } catch (const std::exception& error) {
        qFatal("Unhandled exception in a task: %s", error.what());
    } catch (...) {
        qFatal("Unhandled exception in a task");
    }
}

} // namespace

TaskScope::TaskScope(ExceptionReporter reporter)
    : m_reporter(reporter ? std::move(reporter) : ExceptionReporter(abortOnException))
{
}

TaskScope::~TaskScope()
{
    *m_alive = false;
    // Destroying a root frame destroys the tasks it awaits, and their awaiters unregister themselves.
    auto roots = std::move(m_roots);
    for (auto& [id, handle] : roots)
        handle.destroy();
    // Handles that outlive the scope then report their tasks as done.
    for (auto& [id, state] : m_states)
        state->done = true;
}

TaskHandle TaskScope::spawn(Task<void> task)
{
    const quint64 id = m_nextId++;
    auto state = std::make_shared<TaskHandle::State>();
    Root root = runRoot(std::move(task), &m_reporter);
    // The root's own flag, which the awaited task adopts, so cancelling through the handle reaches
    // both.
    state->cancellation = root.handle.promise().cancellation;
    std::weak_ptr<bool> alive = m_alive;
    root.handle.promise().onFinished = [this, id, alive] {
        if (!alive.expired())
            finished(id);
    };
    // Recorded before the resume, since a task that never suspends finishes inside it and
    // finished() must find the entries to remove.
    m_roots.emplace(id, root.handle);
    m_states.emplace(id, state);
    root.handle.resume();
    return TaskHandle(state);
}

// The frame is already destroyed here, so its handle is only dropped.
void TaskScope::finished(quint64 id)
{
    m_roots.erase(id);
    if (auto it = m_states.find(id); it != m_states.end()) {
        it->second->done = true;
        m_states.erase(it);
    }
}

void TaskScope::cancelAll()
{
    // Loops over a copy because a cancel callback may run code that changes m_states; tasks
    // spawned meanwhile are not cancelled.
    for (auto& [id, state] : std::map(m_states))
        state->cancellation->cancel();
}

} // namespace sandlark
