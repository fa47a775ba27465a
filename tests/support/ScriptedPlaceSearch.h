#pragma once

#include "core/Async.h"
#include "platform/PlaceSearch.h"

#include <QList>

#include <exception>

namespace sandlark::testing {

// A place search that resolves every suggestion to a set place (or fails with a set error) after a
// turn of the scheduler, and records the suggestions it was asked to resolve.
class ScriptedPlaceSearch final : public PlaceSearch {
public:
    explicit ScriptedPlaceSearch(Scheduler& scheduler) : m_scheduler(scheduler) {}

    void setCompletions(QList<PlaceCompletion> completions) { m_completions = std::move(completions); }
    void setResolvedPlace(ResolvedPlace place)
    {
        m_place = std::move(place);
        m_failure = nullptr;
    }
    template <typename E> void failResolving(E error) { m_failure = std::make_exception_ptr(std::move(error)); }
    const QList<PlaceCompletion>& resolved() const { return m_resolved; }

    Task<QList<PlaceCompletion>> completions(QString query) override;
    Task<ResolvedPlace> resolve(PlaceCompletion completion) override;

private:
    Scheduler& m_scheduler;
    QList<PlaceCompletion> m_completions;
    ResolvedPlace m_place;
    std::exception_ptr m_failure;
    QList<PlaceCompletion> m_resolved;
};

} // namespace sandlark::testing
