/*
 * Turns typed text into city suggestions, and a chosen suggestion into a name and coordinate, on a
 * pool of one thread. Each suggestion carries the city's index in the library's table as its key;
 * resolving takes that index back out and looks the city up again, so no library object outlives
 * the work that fetched it. The work given to the pool captures its input by value and uses
 * nothing of the search object.
 */
#include "platform/geonames/GeonamesPlaceSearch.h"

#include "platform/PlaceSearchError.h"

#include <geonames.h>

#include <QStringList>

#include <memory>

namespace sandlark {

namespace {

// Lets a unique_ptr free a city through the library, so early returns and skipped entries release
// it too.
struct CityDeleter {
    void operator()(GeonamesCity* city) const { geonames_city_free(city); }
};
using City = std::unique_ptr<GeonamesCity, CityDeleter>;

City city(int index)
{
    // Valid indices run from 0 to the number of cities less one; -1 or the count itself gives an
    // empty owner.
    if (index < 0 || index >= geonames_get_n_cities())
        return nullptr;
    return City(geonames_get_city(index));
}

QString text(const gchar* value)
{
    return value ? QString::fromUtf8(value) : QString();
}

QString regionAndCountry(GeonamesCity* city)
{
    QStringList parts;
    for (const QString& part : {text(geonames_city_get_state(city)), text(geonames_city_get_country(city))}) {
        // A missing region leaves just the country, for example "Monaco" and not ", Monaco".
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral(", "));
}

// Runs on the worker thread.
QList<PlaceCompletion> queryCities(const QByteArray& query)
{
    guint length = 0;
    GError* error = nullptr;
    gint* indices = geonames_query_cities_sync(query.constData(), GEONAMES_QUERY_DEFAULT, &length, nullptr, &error);
    if (error) {
        // The message belongs to the error, so it is copied before the error is freed. g_free
        // accepts null, so the indices need no check.
        const QString reason = text(error->message);
        g_error_free(error);
        g_free(indices);
        throw PlaceSearchError::searchFailed(reason);
    }
    QList<PlaceCompletion> completions;
    completions.reserve(length);
    for (guint i = 0; i < length; ++i) {
        const City found = city(indices[i]);
        if (!found)
            continue;
        // The index goes in as the key that resolveCity() reads back.
        completions.append({text(geonames_city_get_name(found.get())), regionAndCountry(found.get()), indices[i]});
    }
    g_free(indices);
    return completions;
}

// Runs on the worker thread.
ResolvedPlace resolveCity(const QVariant& key)
{
    bool isIndex = false;
    const int index = key.toInt(&isIndex);
    // The flag matters because a key that is not a number converts to 0, which is also a valid
    // index.
    const City found = isIndex ? city(index) : nullptr;
    if (!found)
        throw PlaceSearchError::notFound();
    return {text(geonames_city_get_name(found.get())),
            Coordinate{geonames_city_get_latitude(found.get()), geonames_city_get_longitude(found.get())}};
}

} // namespace

GeonamesPlaceSearch::GeonamesPlaceSearch(Scheduler& scheduler) : m_scheduler(scheduler)
{
    // One query at a time: the library keeps its data in process-wide state.
    m_worker.setMaxThreadCount(1);
}

GeonamesPlaceSearch::~GeonamesPlaceSearch()
{
    // Blocks until running and queued work has finished, before the members are destroyed.
    m_worker.waitForDone();
}

Task<QList<PlaceCompletion>> GeonamesPlaceSearch::completions(QString query)
{
    // The closure owns the UTF-8 bytes, so the pointer passed to the library stays valid while the
    // worker runs.
    auto work = [utf8 = query.toUtf8()] { return queryCities(utf8); };
    QList<PlaceCompletion> found = co_await runInBackground(m_scheduler, std::move(work), &m_worker);
    co_return found;
}

Task<ResolvedPlace> GeonamesPlaceSearch::resolve(PlaceCompletion completion)
{
    auto work = [key = completion.resolutionKey] { return resolveCity(key); };
    ResolvedPlace place = co_await runInBackground(m_scheduler, std::move(work), &m_worker);
    co_return place;
}

} // namespace sandlark
