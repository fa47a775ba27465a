#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

namespace sandlark {

// A registration that ends when destroyed (a timer, a callback).
class TimerRegistration {
public:
    TimerRegistration() = default;
    explicit TimerRegistration(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    TimerRegistration(TimerRegistration&& other) noexcept : m_cancel(std::exchange(other.m_cancel, {})) {}
    TimerRegistration& operator=(TimerRegistration&& other) noexcept
    {
        if (this != &other) {
            release();
            m_cancel = std::exchange(other.m_cancel, {});
        }
        return *this;
    }
    TimerRegistration(const TimerRegistration&) = delete;
    TimerRegistration& operator=(const TimerRegistration&) = delete;
    ~TimerRegistration() { release(); }

private:
    void release()
    {
        if (m_cancel)
            std::exchange(m_cancel, {})();
    }
    std::function<void()> m_cancel;
};

class Scheduler;

// Marks one piece of background work in flight for as long as it lives.
class BackgroundWorkToken {
public:
    BackgroundWorkToken() = default;
    explicit BackgroundWorkToken(std::function<void()> end) : m_end(std::move(end)) {}
    BackgroundWorkToken(BackgroundWorkToken&& other) noexcept : m_end(std::exchange(other.m_end, {})) {}
    BackgroundWorkToken& operator=(BackgroundWorkToken&&) = delete;
    BackgroundWorkToken(const BackgroundWorkToken&) = delete;
    ~BackgroundWorkToken()
    {
        if (m_end)
            m_end();
    }

private:
    std::function<void()> m_end;
};

// The UI thread's event loop, seen as an interface.
class Scheduler {
public:
    using Clock = std::chrono::steady_clock;
    using Duration = Clock::duration;
    using TimePoint = Clock::time_point;

    virtual ~Scheduler() = default;

    // Runs `work` on the UI thread soon. Safe from any thread.
    virtual void post(std::function<void()> work) = 0;
    // Runs `work` on the UI thread once `delay` has passed, unless the registration is destroyed first.
    // UI thread only.
    [[nodiscard]] virtual TimerRegistration after(Duration delay, std::function<void()> work) = 0;
    virtual TimePoint now() const = 0;
    // Background work announces itself so that a virtual-time scheduler can wait for it.
    virtual BackgroundWorkToken beginBackgroundWork() { return {}; }
};

// Runs on the Qt event loop of the thread that created it.
class QtScheduler final : public Scheduler {
public:
    QtScheduler();
    ~QtScheduler() override;

    void post(std::function<void()> work) override;
    TimerRegistration after(Duration delay, std::function<void()> work) override;
    TimePoint now() const override { return Clock::now(); }

private:
    QObject* m_context;
};

// Virtual time for tests: nothing runs until the test pumps the scheduler, and time moves only when
// told to. Work posted from other threads is picked up while background work is in flight.
class ManualScheduler final : public Scheduler {
public:
    void post(std::function<void()> work) override;
    TimerRegistration after(Duration delay, std::function<void()> work) override;
    TimePoint now() const override { return m_now; }
    BackgroundWorkToken beginBackgroundWork() override;

    // Runs posted work (waiting for background work still in flight) until nothing is left to run
    // without moving time.
    void runUntilIdle();
    // Moves time forward by `duration`, firing timers in order as they fall due.
    void advance(Duration duration);
    // Runs and moves time from timer to timer until `done` holds or nothing is left to happen.
    // Returns whether `done` holds. Gives up after `limit` of virtual time.
    bool runUntil(const std::function<bool()>& done, Duration limit = std::chrono::hours(24));

    Duration elapsed() const { return m_now - TimePoint{}; }
    std::size_t pendingTimers() const { return m_timers.size(); }

private:
    bool fireNextTimerBefore(TimePoint limit);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    int m_backgroundInFlight = 0;

    TimePoint m_now{};
    quint64 m_nextTimerId = 1;
    // Ordered by due time, then by registration order.
    std::map<std::pair<TimePoint, quint64>, std::function<void()>> m_timers;
};

} // namespace sandlark
