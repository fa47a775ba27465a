// Importing a route: reading a GPX file and fitting its track within what one command line carries, on
// two kinds of track at 10^4, 10^5 and 10^6 points. The alternating track (every other point on a second
// latitude) ties for the farthest point at every split, the case that made the plain method quadratic; the
// random walk is what real recordings look like. The reading of the same file stands beside each, as the
// baseline the simplification is compared with. Run with --benchmark_repetitions to see the spread (the
// "worst" line is the slowest repetition); the target is growth no worse than n log n from size to size.
#include "core/Route.h"
#include "core/RouteFileReader.h"
#include "core/RouteSimplifier.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

#include <algorithm>
#include <vector>

namespace {

using namespace sandlark;

QList<Coordinate> track(bool alternating, qsizetype count)
{
    QList<Coordinate> points;
    points.reserve(count);
    QRandomGenerator random(7);
    Coordinate at{41.38, 2.17};
    for (qsizetype i = 0; i < count; ++i) {
        if (alternating) {
            points.append({i % 2 == 0 ? 41.38 : 41.381, 2.17 + 0.00001 * double(i)});
        } else {
            at.latitude = std::clamp(at.latitude + (random.generateDouble() - 0.5) * 0.0002, -89.0, 89.0);
            at.longitude = std::clamp(at.longitude + (random.generateDouble() - 0.5) * 0.0002, -179.0, 179.0);
            points.append(at);
        }
    }
    return points;
}

QByteArray gpxFile(const QList<Coordinate>& points)
{
    QByteArray text = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"bench\"><trk><trkseg>\n";
    for (const Coordinate& point : points)
        text += "<trkpt lat=\"" + QByteArray::number(point.latitude, 'f', 6) + "\" lon=\"" +
                QByteArray::number(point.longitude, 'f', 6) + "\"/>\n";
    return text + "</trkseg></trk></gpx>\n";
}

double worstOf(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

void BM_Simplify(benchmark::State& state)
{
    const QList<Coordinate> points = track(state.range(0) == 1, state.range(1));
    qsizetype kept = 0;
    for (auto _ : state) {
        const RouteSimplifier::Fitted fitted = RouteSimplifier::fitWithin(points, RouteLimits::maxCommandLineWaypoints);
        kept = fitted.waypoints.size();
        benchmark::DoNotOptimize(fitted.waypoints.data());
    }
    state.counters["points"] = double(points.size());
    state.counters["kept"] = double(kept);
}

void BM_ReadFile(benchmark::State& state)
{
    const QByteArray file = gpxFile(track(state.range(0) == 1, state.range(1)));
    for (auto _ : state) {
        const Route route = RouteFileReader::read(file, QStringLiteral("track.gpx"));
        benchmark::DoNotOptimize(route.waypoints.data());
    }
    state.counters["bytes"] = double(file.size());
}

void sizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"alternating", "points"});
    for (const int alternating : {1, 0}) {
        for (const int points : {10'000, 100'000, 1'000'000})
            benchmark->Args({alternating, points});
    }
    benchmark->Unit(benchmark::kMillisecond)->ComputeStatistics("worst", worstOf);
}

BENCHMARK(BM_Simplify)->Apply(sizes);
BENCHMARK(BM_ReadFile)->Apply(sizes);

} // namespace

BENCHMARK_MAIN();
