/*
 * Polls a server through the probe until it answers, the limit passes or the task is cancelled.
 * One deadline, fixed at the start, bounds both the requests and the pauses between them.
 * Cancellation is looked at after each unanswered request and each pause, so a cancelled wait
 * sends no further request.
 */
#include "app/ServerWait.h"

#include <algorithm>

namespace sandlark {

ServerWait::ServerWait(ServerProbe& probe, Scheduler& scheduler, std::function<void(int)> waited)
    : m_probe(probe), m_scheduler(scheduler), m_waited(std::move(waited))
{
}

Task<bool> ServerWait::untilAnswered(QUrl address, Scheduler::Duration limit)
{
    const Scheduler::TimePoint deadline = m_scheduler.now() + limit;
    const Scheduler::TimePoint started = m_scheduler.now();
    for (;;) {
        const Scheduler::Duration left = deadline - m_scheduler.now();
        if (left <= Scheduler::Duration::zero())
            co_return false;
        // Rounded up so that 0.3 ms left becomes a timeout of 1 ms, not zero. With 700 ms left the
        // request gets 700 ms instead of 2000.
        const auto timeout = std::chrono::ceil<std::chrono::milliseconds>(
            std::min<Scheduler::Duration>(requestTimeout, left));
        const bool answered = co_await m_probe.answers(address, timeout);
        if (answered)
            co_return true;
        const bool cancelled = co_await isCancelled();
        if (cancelled)
            co_return false;
        if (m_waited)
            m_waited(int(std::chrono::duration_cast<std::chrono::seconds>(m_scheduler.now() - started).count()));
        const Scheduler::Duration rest = deadline - m_scheduler.now();
        if (rest <= Scheduler::Duration::zero())
            co_return false;
        co_await sandlark::sleep(m_scheduler, std::min<Scheduler::Duration>(pause, rest));
        const bool cancelledWhilePausing = co_await isCancelled();
        if (cancelledWhilePausing)
            co_return false;
    }
}

QString ServerWait::serverName(const QUrl& address)
{
    QString host = address.host();
    // QUrl returns an IPv6 host without its brackets; without them the port would read as one more
    // group of the address.
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    if (address.port() >= 0)
        host += QLatin1Char(':') + QString::number(address.port());
    return host;
}

} // namespace sandlark
