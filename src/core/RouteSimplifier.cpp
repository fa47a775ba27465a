#include "core/RouteSimplifier.h"

#include "core/RouteGeometry.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <limits>
#include <vector>

namespace sandlark::RouteSimplifier {

namespace {

struct Span {
    qsizetype first;
    qsizetype last;
    // The smallest farthest distance of the spans this one was split from: a tolerance at or above it
    // stops the splitting before this span.
    double bound;
};

// For every waypoint, the largest tolerance at which it is kept (infinite for the ends, 0 for those
// never kept at or above `tolerance`). A stack of spans instead of recursion: tracks have many
// thousands of points.
std::vector<double> keepingTolerances(const QList<Coordinate>& waypoints, double tolerance, WorkControl* control)
{
    const qsizetype count = waypoints.size();
    std::vector<double> keptUpTo(count, 0);
    keptUpTo.front() = keptUpTo.back() = std::numeric_limits<double>::infinity();
    // The plain method costs n log n on real tracks; past that, every split leaves each side at most
    // three quarters of its span, which bounds what is left at about 2.4 n log2 n.
    qint64 budget = 4 * qint64(count) * (std::bit_width(quint64(count)) + 1);
    std::vector<Span> spans{{0, count - 1, std::numeric_limits<double>::infinity()}};
    while (!spans.empty()) {
        const Span span = spans.back();
        spans.pop_back();
        const qsizetype length = span.last - span.first;
        if (length < 2)
            continue;
        double farthest = -1;
        qsizetype farthestIndex = span.first;
        for (qsizetype i = span.first + 1; i < span.last; ++i) {
            const double away =
                RouteGeometry::distanceToSegment(waypoints[i], waypoints[span.first], waypoints[span.last]);
            if (away > farthest) {
                farthest = away;
                farthestIndex = i;
            }
        }
        budget -= length;
        if (control) {
            control->addSteps(length - 1);
            control->checkpoint();
        }
        if (!(farthest > tolerance))
            continue;
        qsizetype split = farthestIndex;
        const bool lopsided = split - span.first < length / 4 || span.last - split < length / 4;
        if (budget < 0 && lopsided)
            split = span.first + length / 2;
        const double bound = std::min(farthest, span.bound);
        keptUpTo[split] = bound;
        spans.push_back({span.first, split, bound});
        spans.push_back({split, span.last, bound});
    }
    return keptUpTo;
}

QList<Coordinate> keptAbove(const QList<Coordinate>& waypoints, const std::vector<double>& keptUpTo, double tolerance)
{
    QList<Coordinate> result;
    for (qsizetype i = 0; i < waypoints.size(); ++i) {
        if (keptUpTo[i] > tolerance)
            result.append(waypoints[i]);
    }
    return result;
}

} // namespace

QList<Coordinate> simplify(const QList<Coordinate>& waypoints, double toleranceMetres, WorkControl* control)
{
    if (waypoints.size() <= 2)
        return waypoints;
    const double tolerance = std::max(0.0, toleranceMetres);
    return keptAbove(waypoints, keepingTolerances(waypoints, tolerance, control), tolerance);
}

Fitted fitWithin(const QList<Coordinate>& waypoints, qsizetype maxWaypoints, WorkControl* control)
{
    const qsizetype limit = std::max<qsizetype>(2, maxWaypoints);
    if (waypoints.size() <= limit)
        return {waypoints, 0};
    const std::vector<double> keptUpTo = keepingTolerances(waypoints, 0, control);
    std::vector<double> descending = keptUpTo;
    std::sort(descending.begin(), descending.end(), std::greater<>());
    const auto keptAt = [&descending](double tolerance) {
        return std::upper_bound(descending.begin(), descending.end(), tolerance, std::greater<>()) -
               descending.begin();
    };
    // Double the tolerance until the waypoints fit, then halve the gap to the last one that did not.
    double tooSmall = 0;
    double enough = 1;
    while (keptAt(enough) > limit) {
        tooSmall = enough;
        enough *= 2;
    }
    while (enough - tooSmall > 0.1) {
        const double middle = (tooSmall + enough) / 2;
        if (keptAt(middle) <= limit)
            enough = middle;
        else
            tooSmall = middle;
    }
    return {keptAbove(waypoints, keptUpTo, enough), enough};
}

} // namespace sandlark::RouteSimplifier
