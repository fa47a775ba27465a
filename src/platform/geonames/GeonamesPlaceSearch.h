#pragma once

#include "core/Scheduler.h"
#include "platform/PlaceSearch.h"

#include <QThreadPool>

namespace sandlark {

// The place search over libgeonames: an offline gazetteer of the world's cities (about 24,000).
//
// Suggestions come in the library's order (best match, then population); each is titled with the
// city's name and subtitled with its region and country. The library is queried on a worker thread of
// its own, one query at a time, so typing never blocks the UI thread.
class GeonamesPlaceSearch final : public PlaceSearch {
public:
    explicit GeonamesPlaceSearch(Scheduler& scheduler);
    ~GeonamesPlaceSearch() override;

    Task<QList<PlaceCompletion>> completions(QString query) override;
    // Gives the city's name and coordinate; PlaceSearchError::notFound for a key that names no city.
    Task<ResolvedPlace> resolve(PlaceCompletion completion) override;

private:
    Scheduler& m_scheduler;
    QThreadPool m_worker;
};

} // namespace sandlark
