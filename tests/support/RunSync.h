#pragma once

#include "core/Async.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <optional>
#include <stdexcept>

namespace sandlark::testing {

namespace detail {

template <typename T>
Task<void> storeResult(Task<T> task, std::optional<T>* out)
{
    T value = co_await std::move(task);
    out->emplace(std::move(value));
}

inline Task<void> storeResult(Task<void> task, std::optional<bool>* out)
{
    co_await std::move(task);
    out->emplace(true);
}

template <typename T>
using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;

template <typename T>
T unwrap(std::optional<Stored<T>>& result, std::exception_ptr error)
{
    if (error)
        std::rethrow_exception(error);
    if (!result)
        throw std::runtime_error("the task did not finish");
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

} // namespace detail

// Runs a task to its end in virtual time: pumps the scheduler and moves time from timer to timer.
// Rethrows what the task throws; throws if the task can never finish.
template <typename T>
T runSync(ManualScheduler& scheduler, Task<T> task)
{
    std::optional<detail::Stored<T>> result;
    std::exception_ptr error;
    TaskScope scope([&error](std::exception_ptr escaped) { error = escaped; });
    const TaskHandle handle = scope.spawn(detail::storeResult(std::move(task), &result));
    scheduler.runUntil([&handle] { return handle.isDone(); });
    return detail::unwrap<T>(result, error);
}

// Runs a task on the real Qt event loop (for tests against real child processes and the Qt
// scheduler). Processes events until the task ends or `timeout` passes.
template <typename T>
T runOnEventLoop(Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(60))
{
    std::optional<detail::Stored<T>> result;
    std::exception_ptr error;
    TaskScope scope([&error](std::exception_ptr escaped) { error = escaped; });
    const TaskHandle handle = scope.spawn(detail::storeResult(std::move(task), &result));
    const QDeadlineTimer deadline(timeout);
    while (!handle.isDone() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return detail::unwrap<T>(result, error);
}

} // namespace sandlark::testing
