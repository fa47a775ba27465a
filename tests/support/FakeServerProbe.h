#pragma once

#include "platform/ServerProbe.h"

#include <QList>
#include <QUrl>

#include <optional>

namespace sandlark::testing {

// A development server in virtual time: it refuses (after `refusalTime`) until the time it starts
// answering (at once unless told otherwise), and never answers after neverAnswer(). Records every address asked and the most requests that
// were in flight at once.
class FakeServerProbe final : public ServerProbe {
public:
    static constexpr auto refusalTime = std::chrono::milliseconds(10);

    explicit FakeServerProbe(Scheduler& scheduler) : m_scheduler(scheduler) {}

    // Answers from this long after the scheduler's start of time on.
    void answerAfter(Scheduler::Duration delay) { m_answersFrom = Scheduler::TimePoint{} + delay; }
    void neverAnswer() { m_answersFrom.reset(); }

    const QList<QUrl>& asked() const { return m_asked; }
    const QList<std::chrono::milliseconds>& timeouts() const { return m_timeouts; }
    int mostInFlight() const { return m_mostInFlight; }

    Task<bool> answers(QUrl address, std::chrono::milliseconds timeout) override
    {
        m_asked.append(address);
        m_timeouts.append(timeout);
        m_mostInFlight = std::max(m_mostInFlight, ++m_inFlight);
        co_await sandlark::sleep(m_scheduler, refusalTime);
        --m_inFlight;
        const bool cancelled = co_await isCancelled();
        co_return !cancelled && m_answersFrom && m_scheduler.now() >= *m_answersFrom;
    }

private:
    Scheduler& m_scheduler;
    std::optional<Scheduler::TimePoint> m_answersFrom = Scheduler::TimePoint{};
    QList<QUrl> m_asked;
    QList<std::chrono::milliseconds> m_timeouts;
    int m_inFlight = 0;
    int m_mostInFlight = 0;
};

} // namespace sandlark::testing
