// Place search while typing: "B", "Ba", "Bar", "Barc" 60 ms apart into the location search completer over
// the offline gazetteer, on the Qt event loop. Each burst measures the time from the last key to the
// suggestions and counts the queries that reached the gazetteer, beside the baselines of the same run: one
// query for "Barc" asked of the gazetteer directly, and the same query asked of libgeonames itself (the
// scan of all its places that the gazetteer's index replaces). The first query, which waits for the
// index, is reported too.
//
// Usage: bench_place_search [bursts=7]
#include "BenchSupport.h"

#include "app/LocationSearchCompleter.h"
#include "platform/geonames/GeonamesPlaceSearch.h"

#include <QCoreApplication>

#include <geonames.h>

#include <cstdio>
#include <memory>

namespace sandlark::bench {
namespace {

using namespace std::chrono_literals;

const QStringList burst{QStringLiteral("B"), QStringLiteral("Ba"), QStringLiteral("Bar"), QStringLiteral("Barc")};
constexpr auto keyInterval = 60ms;

// Counts the queries that reach the search it passes them to.
class CountingPlaceSearch final : public PlaceSearch {
public:
    explicit CountingPlaceSearch(PlaceSearch& search) : m_search(search) {}

    Task<QList<PlaceCompletion>> completions(QString query) override
    {
        ++queries;
        QList<PlaceCompletion> found = co_await m_search.completions(std::move(query));
        co_return found;
    }
    Task<ResolvedPlace> resolve(PlaceCompletion completion) override
    {
        ResolvedPlace place = co_await m_search.resolve(std::move(completion));
        co_return place;
    }

    int queries = 0;

private:
    PlaceSearch& m_search;
};

Task<void> searchDirectly(PlaceSearch& search, QString query, bool* done)
{
    const QList<PlaceCompletion> found = co_await search.completions(std::move(query));
    *done = !found.isEmpty();
}

// The time of one query asked of the gazetteer directly, in milliseconds.
double directQueryMilliseconds(PlaceSearch& search)
{
    TaskScope scope;
    bool done = false;
    QElapsedTimer clock;
    clock.start();
    scope.spawn(searchDirectly(search, burst.last(), &done));
    processEventsUntil([&] { return done; });
    return secondsSince(clock) * 1e3;
}

// The time of the same query asked of libgeonames itself, in milliseconds.
double libraryQueryMilliseconds()
{
    QElapsedTimer clock;
    clock.start();
    guint length = 0;
    g_free(geonames_query_cities_sync(burst.last().toUtf8().constData(), GEONAMES_QUERY_DEFAULT, &length, nullptr,
                                      nullptr));
    return secondsSince(clock) * 1e3;
}

struct BurstResult {
    double lastKeyToResultsMs = 0;
    int queries = 0;
};

std::optional<BurstResult> typeBurst(PlaceSearch& gazetteer, Scheduler& scheduler)
{
    CountingPlaceSearch search(gazetteer);
    LocationSearchCompleter completer(search, scheduler);
    QElapsedTimer sinceLastKey;
    bool answered = false;
    QObject::connect(&completer, &LocationSearchCompleter::resultsChanged, [&] {
        answered = sinceLastKey.isValid() && !completer.results().isEmpty();
    });
    for (const QString& typed : burst) {
        if (typed == burst.last())
            sinceLastKey.start();
        completer.update(typed);
        if (typed != burst.last())
            processEventsFor(keyInterval);
    }
    if (!processEventsUntil([&] { return answered; }, 10s))
        return std::nullopt;
    BurstResult result{secondsSince(sinceLastKey) * 1e3, 0};
    // Whatever else would still come.
    processEventsFor(300ms);
    result.queries = search.queries;
    return result;
}

} // namespace
} // namespace sandlark::bench

int main(int argc, char** argv)
{
    using namespace sandlark;
    using namespace sandlark::bench;
    QCoreApplication application(argc, argv);
    const int bursts = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;
    QtScheduler scheduler;
    GeonamesPlaceSearch gazetteer(scheduler);
    const double firstQuery = directQueryMilliseconds(gazetteer); // the gazetteer loads at its first query
    std::printf("first_query_ms=%.1f\n", firstQuery);

    std::vector<double> latencies;
    std::vector<double> directs;
    std::vector<double> queries;
    std::vector<double> libraries;
    for (int run = 0; run < bursts; ++run) {
        const double direct = directQueryMilliseconds(gazetteer);
        const double library = libraryQueryMilliseconds();
        const std::optional<BurstResult> typed = typeBurst(gazetteer, scheduler);
        if (!typed) {
            std::fprintf(stderr, "the burst got no suggestions\n");
            return 1;
        }
        std::printf("burst %d: last_key_to_results_ms=%.1f queries=%d direct_query_ms=%.1f library_query_ms=%.1f\n",
                    run + 1, typed->lastKeyToResultsMs, typed->queries, direct, library);
        std::fflush(stdout);
        latencies.push_back(typed->lastKeyToResultsMs);
        directs.push_back(direct);
        queries.push_back(typed->queries);
        libraries.push_back(library);
    }
    std::printf("last_key_to_results_ms median=%.1f worst=%.1f (target at most 150)\n", median(latencies),
                worst(latencies));
    std::printf("queries_per_burst median=%.0f worst=%.0f (target 1)\n", median(queries), worst(queries));
    std::printf("direct_query_ms median=%.1f worst=%.1f; typing pause %lld ms\n", median(directs), worst(directs),
                static_cast<long long>(LocationSearchCompleter::typingPause.count()));
    std::printf("library_query_ms median=%.1f worst=%.1f; direct query / library query: median=%.3f\n",
                median(libraries), worst(libraries), median(directs) / median(libraries));
    std::printf("ratio to pause + direct query: median=%.2f\n",
                median(latencies) / (double(LocationSearchCompleter::typingPause.count()) + median(directs)));
    return 0;
}
