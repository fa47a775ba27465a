#pragma once

#include <coroutine>

namespace sandlark {

// Thrown at a suspension point of a run that was cancelled meanwhile; the run ends without a word.
struct RunCancelled {};

// `co_await endIfCancelled();` right after a suspension point: a cancelled run goes no further.
struct EndIfCancelled {
    bool cancelled = false;
    bool await_ready() const noexcept { return false; }
    template <typename Promise> bool await_suspend(std::coroutine_handle<Promise> caller) noexcept
    {
        cancelled = caller.promise().cancellation->isCancelled();
        return false;
    }
    void await_resume() const
    {
        if (cancelled)
            throw RunCancelled{};
    }
};

inline EndIfCancelled endIfCancelled()
{
    return {};
}

} // namespace sandlark
