#include "core/Scheduler.h"

#include <QTimer>

namespace sandlark {

QtScheduler::QtScheduler() : m_context(new QObject) {}

// Timers are children of the context and posted calls are addressed to it, so pending work of both
// kinds is dropped.
QtScheduler::~QtScheduler() { delete m_context; }

void QtScheduler::post(std::function<void()> work)
{
    QMetaObject::invokeMethod(m_context, std::move(work), Qt::QueuedConnection);
}

TimerRegistration QtScheduler::after(Duration delay, std::function<void()> work)
{
    auto* timer = new QTimer(m_context);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, std::move(work));
    timer->start(std::chrono::duration_cast<std::chrono::milliseconds>(delay));
    QPointer<QTimer> guarded(timer);
    return TimerRegistration([guarded] {
        if (!guarded)
            return;
        // Stopped at once: a timer already due would otherwise still fire before the deferred delete.
        guarded->stop();
        guarded->deleteLater();
    });
}

void ManualScheduler::post(std::function<void()> work)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(work));
    }
    m_wake.notify_all();
}

TimerRegistration ManualScheduler::after(Duration delay, std::function<void()> work)
{
    // The id keeps keys unique: timers due at the same moment fire in the order they were set.
    const auto key = std::make_pair(m_now + std::max(delay, Duration::zero()), m_nextTimerId++);
    m_timers.emplace(key, std::move(work));
    return TimerRegistration([this, key] { m_timers.erase(key); });
}

BackgroundWorkToken ManualScheduler::beginBackgroundWork()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_backgroundInFlight;
    }
    return BackgroundWorkToken([this] {
        {
            std::lock_guard lock(m_mutex);
            --m_backgroundInFlight;
        }
        m_wake.notify_all();
    });
}

void ManualScheduler::runUntilIdle()
{
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(m_mutex);
            // An empty queue is not enough to stop, because background work still under way may
            // post more.
            m_wake.wait(lock, [this] { return !m_queue.empty() || m_backgroundInFlight == 0; });
            if (m_queue.empty())
                return;
            work = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Called with the mutex released, since the work may itself post.
        work();
    }
}

bool ManualScheduler::fireNextTimerBefore(TimePoint limit)
{
    if (m_timers.empty() || m_timers.begin()->first.first > limit)
        return false;
    // Taken out before it runs, so the work may add or cancel timers freely.
    auto node = m_timers.extract(m_timers.begin());
    m_now = std::max(m_now, node.key().first);
    node.mapped()();
    return true;
}

void ManualScheduler::advance(Duration duration)
{
    const TimePoint target = m_now + duration;
    runUntilIdle();
    // Timers set along the way count too: advancing by 10 s with one that sets itself again every
    // 3 s fires at 3, 6 and 9.
    while (fireNextTimerBefore(target))
        runUntilIdle();
    m_now = std::max(m_now, target);
    runUntilIdle();
}

bool ManualScheduler::runUntil(const std::function<bool()>& done, Duration limit)
{
    const TimePoint deadline = m_now + limit;
    runUntilIdle();
    while (!done()) {
        // On failure the clock stays at the last timer fired and does not move on to the deadline.
        if (!fireNextTimerBefore(deadline))
            return false;
        runUntilIdle();
    }
    return true;
}

} // namespace sandlark
