#pragma once

// Awaits two tasks that run at the same time: `const auto both = co_await whenBoth(first(), second());`
// gives both values as a pair once both have finished. The two start in order (the first runs until its
// first suspension before the second starts) and share the caller's cancellation. When either failed,
// the first one's exception wins over the second's, as when they were awaited one after the other; the
// other one still runs to its end. A frame destroyed while waiting destroys both tasks, nothing resumes it.
// Tasks without a value go in through endOf(). whenAll does the same for a list of tasks of one type.

#include "core/Async.h"

#include <QList>

#include <coroutine>
#include <exception>
#include <type_traits>
#include <utility>
#include <vector>

namespace sandlark {

namespace detail {

struct JoinCount {
    int left = 2;
    std::coroutine_handle<> waiter;
};

// A tiny coroutine that each task continues into when it ends; the last one to end resumes the waiter.
class JoinArm {
public:
    struct promise_type {
        explicit promise_type(JoinCount* count) : join(count) {}
        JoinArm get_return_object() { return JoinArm(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> arm) noexcept
            {
                JoinCount* join = arm.promise().join;
                return --join->left == 0 ? join->waiter : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() noexcept { std::terminate(); }

        JoinCount* join;
    };

    explicit JoinArm(std::coroutine_handle<promise_type> handle) : m_handle(handle) {}
    JoinArm(JoinArm&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    JoinArm& operator=(JoinArm&&) = delete;
    ~JoinArm()
    {
        if (m_handle)
            m_handle.destroy();
    }

    std::coroutine_handle<> handle() const { return m_handle; }

private:
    std::coroutine_handle<promise_type> m_handle;
};

inline JoinArm makeJoinArm(JoinCount* /*count: taken by the promise*/) { co_return; }

template <typename A, typename B>
class BothAwaiter {
public:
    BothAwaiter(Task<A> first, Task<B> second)
        : m_first(std::move(first)), m_second(std::move(second)),
          m_firstChild(std::move(m_first).operator co_await().child),
          m_secondChild(std::move(m_second).operator co_await().child)
    {
    }
    BothAwaiter(const BothAwaiter&) = delete;
    BothAwaiter& operator=(const BothAwaiter&) = delete;

    bool await_ready() const noexcept { return false; }

    template <typename CallerPromise>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<CallerPromise> caller)
    {
        m_count.waiter = caller;
        link(m_firstChild, m_firstArm, caller);
        link(m_secondChild, m_secondArm, caller);
        m_firstChild.resume();
        return m_secondChild;
    }

    std::pair<A, B> await_resume()
    {
        A first = m_firstChild.promise().takeResult();
        B second = m_secondChild.promise().takeResult();
        return {std::move(first), std::move(second)};
    }

private:
    template <typename T, typename CallerPromise>
    static void link(std::coroutine_handle<TaskPromise<T>> child, const JoinArm& arm,
                     std::coroutine_handle<CallerPromise> caller)
    {
        child.promise().cancellation = caller.promise().cancellation;
        child.promise().setContinuation(arm.handle());
    }

    // The tasks own their frames; they are destroyed after the arms they continue into.
    Task<A> m_first;
    Task<B> m_second;
    std::coroutine_handle<TaskPromise<A>> m_firstChild;
    std::coroutine_handle<TaskPromise<B>> m_secondChild;
    JoinCount m_count;
    JoinArm m_firstArm = makeJoinArm(&m_count);
    JoinArm m_secondArm = makeJoinArm(&m_count);
};

} // namespace detail

// A task without a value as one that gives `true` when it has ended, so that whenBoth can await it.
inline Task<bool> endOf(Task<void> task)
{
    co_await std::move(task);
    co_return true;
}

template <typename A, typename B>
detail::BothAwaiter<A, B> whenBoth(Task<A> first, Task<B> second)
{
    static_assert(!std::is_void_v<A> && !std::is_void_v<B>, "whenBoth awaits tasks that give a value");
    return detail::BothAwaiter<A, B>(std::move(first), std::move(second));
}

// Awaits the tasks at the same time and gives their values in the list's order, with whenBoth's rules: each
// starts in order, the earliest failure in the list wins and the others still run to their end.
template <typename T>
Task<QList<T>> whenAll(std::vector<Task<T>> tasks)
{
    if (tasks.empty())
        co_return QList<T>{};
    Task<T> first = std::move(tasks.front());
    tasks.erase(tasks.begin());
    if (tasks.empty()) {
        T value = co_await std::move(first);
        QList<T> one;
        one.append(std::move(value));
        co_return one;
    }
    std::pair<T, QList<T>> both = co_await whenBoth(std::move(first), whenAll(std::move(tasks)));
    both.second.prepend(std::move(both.first));
    co_return std::move(both.second);
}

} // namespace sandlark
