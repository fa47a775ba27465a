/*
 * Drops the waypoints that add little to a path's shape. simplify lets keptWaypoints mark the ones
 * to keep and copies them in order; fitWithin calls simplify again and again in search of a
 * tolerance whose result fits the limit.
 */
#include "core/RouteSimplifier.h"

#include "core/RouteGeometry.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace sandlark::RouteSimplifier {

namespace {

// Marks the waypoints to keep. A stack of spans instead of recursion: tracks have many thousands of points.
std::vector<bool> keptWaypoints(const QList<Coordinate>& waypoints, double tolerance)
{
    // Needs at least one waypoint, since front and back of an empty vector are undefined.
    std::vector<bool> kept(waypoints.size(), false);
    kept.front() = kept.back() = true;
    std::vector<std::pair<qsizetype, qsizetype>> spans{{0, waypoints.size() - 1}};
    while (!spans.empty()) {
        const auto [first, last] = spans.back();
        spans.pop_back();
        // Stays -1 when nothing lies between the ends, which is below any tolerance from 0 up, so
        // such a span is not split.
        double farthest = -1;
        qsizetype farthestIndex = first;
        for (qsizetype i = first + 1; i < last; ++i) {
            const double away = RouteGeometry::distanceToSegment(waypoints[i], waypoints[first], waypoints[last]);
            if (away > farthest) {
                farthest = away;
                farthestIndex = i;
            }
        }
        // The split point lies strictly between the ends, so spans shrink and the loop finishes.
        // Without a split, everything inside the span is dropped.
        if (farthest > tolerance) {
            kept[farthestIndex] = true;
            spans.push_back({first, farthestIndex});
            spans.push_back({farthestIndex, last});
        }
    }
    return kept;
}

} // namespace

QList<Coordinate> simplify(const QList<Coordinate>& waypoints, double toleranceMetres)
{
    if (waypoints.size() <= 2)
        return waypoints;
    // With a tolerance of -2, the -1 of a span without inner points would count as too far, and
    // the same span would be pushed without end.
    const std::vector<bool> kept = keptWaypoints(waypoints, std::max(0.0, toleranceMetres));
    QList<Coordinate> result;
    for (qsizetype i = 0; i < waypoints.size(); ++i) {
        if (kept[i])
            result.append(waypoints[i]);
    }
    return result;
}

Fitted fitWithin(const QList<Coordinate>& waypoints, qsizetype maxWaypoints)
{
    // Both ends always stay, so with a limit of 1 the doubling below would never finish.
    const qsizetype limit = std::max<qsizetype>(2, maxWaypoints);
    if (waypoints.size() <= limit)
        return {waypoints, 0};
    // Double the tolerance until the waypoints fit, then halve the gap to the last one that did not.
    double tooSmall = 0;
    double enough = 1;
    QList<Coordinate> fitting = simplify(waypoints, enough);
    while (fitting.size() > limit) {
        tooSmall = enough;
        enough *= 2;
        fitting = simplify(waypoints, enough);
    }
    // Throughout, `fitting` is the result for `enough`, and `tooSmall` is a tolerance that failed
    // or 0. A gap from 4 to 8 takes six halvings to reach 0.0625.
    while (enough - tooSmall > 0.1) {
        const double middle = (tooSmall + enough) / 2;
        QList<Coordinate> candidate = simplify(waypoints, middle);
        if (candidate.size() <= limit) {
            enough = middle;
            fitting = std::move(candidate);
        } else {
            tooSmall = middle;
        }
    }
    return {fitting, enough};
}

} // namespace sandlark::RouteSimplifier
