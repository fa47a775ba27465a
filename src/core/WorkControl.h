#pragma once

#include <QtGlobal>

#include <atomic>
#include <exception>

namespace sandlark {

// Thrown out of long work on a worker thread once it has been cancelled; the waiter drops the result.
class WorkCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "the work was cancelled"; }
};

// Shared between long work on a worker thread and whoever waits for it (held by shared_ptr on both
// sides): the waiter can stop the work and read how far it has come; the work tests the flag now and
// then, and counts its steps so that its cost can be followed.
class WorkControl {
public:
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
    // Throws WorkCancelled once cancelled.
    void checkpoint() const
    {
        if (isCancelled())
            throw WorkCancelled();
    }

    // How much of the work is done, from 0 to 100; -1 until the work says.
    void setPercent(int percent) { m_percent.store(percent, std::memory_order_relaxed); }
    int percent() const { return m_percent.load(std::memory_order_relaxed); }

    void addSteps(qint64 steps) { m_steps.fetch_add(steps, std::memory_order_relaxed); }
    qint64 steps() const { return m_steps.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> m_cancelled{false};
    std::atomic<int> m_percent{-1};
    std::atomic<qint64> m_steps{0};
};

} // namespace sandlark
