/*
 * Answers place searches with set data after a zero-length scheduler sleep. The same completions
 * come back for every query, and a scripted failure affects only resolve().
 */
#include "support/ScriptedPlaceSearch.h"

namespace sandlark::testing {

Task<QList<PlaceCompletion>> ScriptedPlaceSearch::completions(QString query)
{
    Q_UNUSED(query);
    co_await sleepIgnoringCancellation(m_scheduler, Scheduler::Duration::zero());
    co_return m_completions;
}

Task<ResolvedPlace> ScriptedPlaceSearch::resolve(PlaceCompletion completion)
{
    // Recorded before the failure check, so failed attempts are listed too.
    m_resolved.append(completion);
    co_await sleepIgnoringCancellation(m_scheduler, Scheduler::Duration::zero());
    if (m_failure)
        std::rethrow_exception(m_failure);
    co_return m_place;
}

} // namespace sandlark::testing
