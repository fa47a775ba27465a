/*
 * Answers place queries on a worker pool with a single thread, while the calling coroutine waits
 * without blocking. Text with three or more letters or digits is looked up in the name index,
 * shorter text by the library itself. Both give city indices, and each suggestion carries its
 * index as the key that resolve() later turns back into a city.
 */
#include "platform/geonames/GeonamesPlaceSearch.h"

#include "platform/PlaceSearchError.h"
#include "platform/geonames/GeonamesLibrary.h"
#include "platform/geonames/PlaceNameIndex.h"

#include <QStringList>

#include <algorithm>
#include <memory>
#include <span>

namespace sandlark {

namespace {

// Every function below runs on the worker thread.
const GeonamesLibrary& library()
{
    return GeonamesLibrary::get();
}

struct CityDeleter {
    // Runs only for a city that was obtained, so the library is loaded by then and library() does
    // not throw.
    void operator()(GeonamesCity* city) const { library().freeCity(city); }
};
using City = std::unique_ptr<GeonamesCity, CityDeleter>;

// Null for an index outside 0 to count - 1, which matters because resolve() passes on keys from
// its caller.
City city(int index)
{
    if (index < 0 || index >= library().getCityCount())
        return nullptr;
    return City(library().getCity(index));
}

QString text(const gchar* value)
{
    return value ? QString::fromUtf8(value) : QString();
}

QString regionAndCountry(GeonamesCity* city)
{
    QStringList parts;
    for (const QString& part : {text(library().cityState(city)), text(library().cityCountry(city))}) {
        // Empty parts are left out so that no stray comma shows: no state and "France" gives
        // "France".
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral(", "));
}

std::unique_ptr<PlaceNameIndex> makeIndex()
{
    std::vector<IndexedPlace> places(std::max(0, library().getCityCount()));
    for (std::size_t i = 0; i < places.size(); ++i) {
        // A city that is not found leaves an empty entry, because positions in the name index must
        // equal the library's city indices.
        const City found = city(int(i));
        if (found)
            places[i] = {text(library().cityName(found.get())).toStdString(),
                         library().cityPopulation(found.get())};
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
            completions.append({text(library().cityName(found.get())), regionAndCountry(found.get()), i});
    }
    return completions;
}

QList<PlaceCompletion> askLibrary(const QByteArray& query)
{
    guint length = 0;
    GError* error = nullptr;
    gint* indices = library().queryCities(query.constData(), GEONAMES_QUERY_DEFAULT, &length, nullptr, &error);
    if (error) {
        // The message is copied before the error that owns it is freed.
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
    // "St." has two and goes to the library, "Rio" has three and goes to the index.
    return std::count_if(query.cbegin(), query.cend(), [](QChar c) { return c.isLetterOrNumber(); }) < 3;
}

QList<PlaceCompletion> queryCities(const PlaceNameIndex& index, const QByteArray& query)
{
    const std::vector<int> indices = index.search(std::string_view(query.constData(), query.size()));
    return completionsOf(indices);
}

ResolvedPlace resolveCity(const QVariant& key)
{
    bool isIndex = false;
    // Without the flag, a key that is no number would read as 0 and give the city at index 0.
    const int index = key.toInt(&isIndex);
    const City found = isIndex ? city(index) : nullptr;
    if (!found)
        throw PlaceSearchError::notFound();
    return {text(library().cityName(found.get())),
            Coordinate{library().cityLatitude(found.get()), library().cityLongitude(found.get())}};
}

} // namespace

GeonamesPlaceSearch::GeonamesPlaceSearch(Scheduler& scheduler) : m_scheduler(scheduler)
{
    // One query at a time: the library keeps its data in process-wide state.
    m_worker.setMaxThreadCount(1);
}

GeonamesPlaceSearch::~GeonamesPlaceSearch()
{
    // Work still queued may use `this` and m_index, so it has to end before the members go.
    m_worker.waitForDone();
}

void GeonamesPlaceSearch::prepare()
{
    m_worker.start([this] {
        try {
            index();
        } catch (const PlaceSearchError&) {
            // The library cannot be loaded: the first query says so.
        }
    });
}

const PlaceNameIndex& GeonamesPlaceSearch::index()
{
    // No lock is needed with one worker thread. When makeIndex() throws, m_index stays empty and
    // the next call tries again.
    if (!m_index)
        m_index = makeIndex();
    return *m_index;
}

Task<QList<PlaceCompletion>> GeonamesPlaceSearch::completions(QString query)
{
    // index() is called only for the longer queries, so a short one does not make the index,
    // though it waits its turn if prepare() is already doing so.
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
