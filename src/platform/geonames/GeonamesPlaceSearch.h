#pragma once

#include "core/Scheduler.h"
#include "platform/PlaceSearch.h"

#include <QThreadPool>

#include <memory>

namespace sandlark {

// The place search over libgeonames: an offline gazetteer of the world's cities (about 24,000).
//
// Suggestions come in the library's order (best match, then population); each is titled with the
// city's name and subtitled with its region and country. Queries are answered by an index of the
// library's names (PlaceNameIndex), made once, on a worker thread of its own that answers one query at a
// time, so typing never blocks the UI thread. The first query waits for the index unless prepare() made
// it already. The library is loaded by the first of them (see GeonamesLibrary); a library that cannot be
// loaded fails each query with PlaceSearchError::searchFailed.
class PlaceNameIndex;

class GeonamesPlaceSearch final : public PlaceSearch {
public:
    explicit GeonamesPlaceSearch(Scheduler& scheduler);
    ~GeonamesPlaceSearch() override;

    // Starts making the index on the worker, ahead of the first query.
    void prepare();

    Task<QList<PlaceCompletion>> completions(QString query) override;
    // Gives the city's name and coordinate; PlaceSearchError::notFound for a key that names no city.
    Task<ResolvedPlace> resolve(PlaceCompletion completion) override;

private:
    // Worker thread only.
    const PlaceNameIndex& index();

    Scheduler& m_scheduler;
    std::unique_ptr<PlaceNameIndex> m_index; // made and used on the worker only
    QThreadPool m_worker;
};

} // namespace sandlark
