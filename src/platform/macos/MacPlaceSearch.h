#pragma once

#include "core/Scheduler.h"
#include "platform/PlaceSearch.h"

#include <memory>

namespace sandlark {

// The place search of macOS: MapKit's local search completer for suggestions (addresses and points of
// interest, no query suggestions) and its local search to resolve one. Built only on macOS: the
// Objective-C++ stays in MacPlaceSearch.mm. UI thread only; MapKit's answers reach the caller through the
// scheduler. A newer query answers the older one still waiting with no suggestions. The completer refines
// its answer to a query after the first: a query answers with the first, and the same text asked again
// answers with the latest (see RefinedAnswers).
class MacPlaceSearch final : public PlaceSearch {
public:
    explicit MacPlaceSearch(Scheduler& scheduler);
    ~MacPlaceSearch() override;

    Task<QList<PlaceCompletion>> completions(QString query) override;
    // The first map item MapKit finds for the suggestion; PlaceSearchError::notFound when there is none.
    Task<ResolvedPlace> resolve(PlaceCompletion completion) override;

private:
    struct Completer;

    Scheduler& m_scheduler;
    std::unique_ptr<Completer> m_completer;
};

} // namespace sandlark
