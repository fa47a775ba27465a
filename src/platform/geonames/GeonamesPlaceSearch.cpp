#include "platform/geonames/GeonamesPlaceSearch.h"

#include "platform/PlaceSearchError.h"
#include "platform/geonames/PlaceNameIndex.h"

#include <geonames.h>

#include <QStringList>

#include <algorithm>
#include <memory>
#include <span>

namespace sandlark {

namespace {

struct CityDeleter {
    void operator()(GeonamesCity* city) const { geonames_city_free(city); }
};
using City = std::unique_ptr<GeonamesCity, CityDeleter>;

City city(int index)
{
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
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral(", "));
}

// Runs on the worker thread.
std::unique_ptr<PlaceNameIndex> makeIndex()
{
    std::vector<IndexedPlace> places(std::max(0, geonames_get_n_cities()));
    for (std::size_t i = 0; i < places.size(); ++i) {
        const City found = city(int(i));
        if (found)
            places[i] = {text(geonames_city_get_name(found.get())).toStdString(),
                         geonames_city_get_population(found.get())};
    }
    return std::make_unique<PlaceNameIndex>(places);
}

QList<PlaceCompletion> completionsOf(std::span<const int> indices)
{
    QList<PlaceCompletion> completions;
    completions.reserve(qsizetype(indices.size()));
    for (const int i : indices) {
        const City found = city(i);
        if (found)
            completions.append({text(geonames_city_get_name(found.get())), regionAndCountry(found.get()), i});
    }
    return completions;
}

// Runs on the worker thread.
QList<PlaceCompletion> askLibrary(const QByteArray& query)
{
    guint length = 0;
    GError* error = nullptr;
    gint* indices = geonames_query_cities_sync(query.constData(), GEONAMES_QUERY_DEFAULT, &length, nullptr, &error);
    if (error) {
        const QString reason = text(error->message);
        g_error_free(error);
        g_free(indices);
        throw PlaceSearchError::searchFailed(reason);
    }
    QList<PlaceCompletion> completions = completionsOf(std::span<const int>(indices, length));
    g_free(indices);
    return completions;
}

// For one or two letters the library also suggests places where the letters occur inside a word (a
// loose match of its own that the index leaves out), so such queries still go to the library.
bool isForTheLibrary(const QString& query)
{
    return std::count_if(query.cbegin(), query.cend(), [](QChar c) { return c.isLetterOrNumber(); }) < 3;
}

// Runs on the worker thread.
QList<PlaceCompletion> queryCities(const PlaceNameIndex& index, const QByteArray& query)
{
    const std::vector<int> indices = index.search(std::string_view(query.constData(), query.size()));
    return completionsOf(indices);
}

// Runs on the worker thread.
ResolvedPlace resolveCity(const QVariant& key)
{
    bool isIndex = false;
    const int index = key.toInt(&isIndex);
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
    m_worker.waitForDone();
}

void GeonamesPlaceSearch::prepare()
{
    m_worker.start([this] { index(); });
}

const PlaceNameIndex& GeonamesPlaceSearch::index()
{
    if (!m_index)
        m_index = makeIndex();
    return *m_index;
}

Task<QList<PlaceCompletion>> GeonamesPlaceSearch::completions(QString query)
{
    auto work = [this, forTheLibrary = isForTheLibrary(query), utf8 = query.toUtf8()] {
        return forTheLibrary ? askLibrary(utf8) : queryCities(index(), utf8);
    };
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
