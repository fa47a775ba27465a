#include "core/RouteSimplifier.h"

#include "core/RouteGeometry.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sandlark;

namespace {

// A winding track of small steps around Barcelona, the kind a GPS logger records.
QList<Coordinate> windingTrack(qsizetype count)
{
    QList<Coordinate> track;
    for (qsizetype i = 0; i < count; ++i) {
        // Each step drifts 0.00001 degrees in both coordinates, about 1 m in latitude. On top of
        // that the latitude sways by 0.002 degrees over some 628 points, and the longitude three
        // times as fast.
        const double t = double(i) / 100;
        track.append({41.38 + 0.0001 * double(i) / 10 + 0.002 * std::sin(t),
                      2.17 + 0.0001 * double(i) / 10 + 0.001 * std::cos(3 * t)});
    }
    return track;
}

// The farthest any original waypoint lies from the leg of the simplified path that replaced it. The
// simplified waypoints are a subsequence of the original ones, so both lists are walked together.
double largestDeviation(const QList<Coordinate>& original, const QList<Coordinate>& simplified)
{
    double largest = 0;
    // Index of the waypoint that ends the current leg. It starts at 1, so simplified needs at
    // least two waypoints.
    qsizetype leg = 1;
    for (const Coordinate& point : original) {
        // Reaching a kept waypoint moves on to the next leg. The bound holds leg at the last one,
        // so simplified[leg] stays in range to the end.
        if (leg < simplified.size() - 1 && point == simplified[leg]) {
            ++leg;
            continue;
        }
        largest = std::max(largest, RouteGeometry::distanceToSegment(point, simplified[leg - 1], simplified[leg]));
    }
    return largest;
}

} // namespace

TEST(RouteSimplifier, KeepsTheEndsAndStaysWithinItsTolerance)
{
    const QList<Coordinate> track = windingTrack(2000);
    for (const double tolerance : {0.5, 5.0, 50.0}) {
        const QList<Coordinate> simplified = RouteSimplifier::simplify(track, tolerance);
        ASSERT_GE(simplified.size(), 2) << tolerance;
        EXPECT_LT(simplified.size(), track.size()) << tolerance;
        EXPECT_EQ(simplified.first(), track.first()) << tolerance;
        EXPECT_EQ(simplified.last(), track.last()) << tolerance;
        EXPECT_LE(largestDeviation(track, simplified), tolerance) << tolerance;
    }
}

TEST(RouteSimplifier, AStraightLineNeedsOnlyItsEndsAndShortRoutesStayAsTheyAre)
{
    QList<Coordinate> line;
    for (int i = 0; i <= 100; ++i)
        line.append({0, i * 0.001});
    // The points lie on the equator, itself a great circle, so the ones in between do not stray
    // from the leg joining the ends.
    EXPECT_EQ(RouteSimplifier::simplify(line, 0.01), (QList<Coordinate>{line.first(), line.last()}));
    const QList<Coordinate> two{{1, 1}, {1, 1}};
    EXPECT_EQ(RouteSimplifier::simplify(two, 10), two);
}

TEST(RouteSimplifier, FitWithinLeavesRoutesUnderTheLimitUntouched)
{
    const QList<Coordinate> track = windingTrack(300);
    const RouteSimplifier::Fitted fitted = RouteSimplifier::fitWithin(track, 300);
    // The limit is inclusive: 300 points fit a limit of 300.
    EXPECT_EQ(fitted.waypoints, track);
    EXPECT_EQ(fitted.toleranceMetres, 0);
}

TEST(RouteSimplifier, FitWithinBringsLongTracksUnderTheLimitWithTheToleranceItReports)
{
    const QList<Coordinate> track = windingTrack(6000);
    // Two is the smallest limit that can be met here, as both ends are kept.
    for (const qsizetype limit : {qsizetype(1000), qsizetype(100), qsizetype(2)}) {
        const RouteSimplifier::Fitted fitted = RouteSimplifier::fitWithin(track, limit);
        EXPECT_LE(fitted.waypoints.size(), limit) << limit;
        EXPECT_EQ(fitted.waypoints.first(), track.first()) << limit;
        EXPECT_EQ(fitted.waypoints.last(), track.last()) << limit;
        EXPECT_GT(fitted.toleranceMetres, 0) << limit;
        EXPECT_LE(largestDeviation(track, fitted.waypoints), fitted.toleranceMetres) << limit;
        // The tolerance is the smallest that fits, to a tenth of a metre.
        EXPECT_GT(RouteSimplifier::simplify(track, fitted.toleranceMetres - 0.2).size(), limit) << limit;
    }
}

namespace {

// A track whose points alternate between two latitudes: at every split of the plain method all the
// points on the far latitude tie for the farthest, and the first of them leaves the rest in one span.
QList<Coordinate> alternatingTrack(qsizetype count)
{
    QList<Coordinate> track;
    for (qsizetype i = 0; i < count; ++i)
        track.append({i % 2 == 0 ? 41.38 : 41.381, 2.17 + 0.00001 * double(i)});
    return track;
}

} // namespace

TEST(RouteSimplifier, TracksMadeToDefeatThePlainMethodCostNLogNAndStayWithinTheTolerance)
{
    const qsizetype count = 20000;
    const QList<Coordinate> track = alternatingTrack(count);
    const qint64 nLogN = qint64(count) * qint64(std::ceil(std::log2(double(count))));
    for (const double tolerance : {0.0, 1.0, 500.0}) {
        WorkControl control;
        const QList<Coordinate> simplified = RouteSimplifier::simplify(track, tolerance, &control);
        EXPECT_LE(control.steps(), 8 * nLogN) << tolerance;
        ASSERT_GE(simplified.size(), 2) << tolerance;
        EXPECT_EQ(simplified.first(), track.first()) << tolerance;
        EXPECT_EQ(simplified.last(), track.last()) << tolerance;
        EXPECT_LE(largestDeviation(track, simplified), tolerance) << tolerance;
    }
    WorkControl control;
    const RouteSimplifier::Fitted fitted = RouteSimplifier::fitWithin(track, 1000, &control);
    EXPECT_LE(control.steps(), 8 * nLogN);
    EXPECT_LE(fitted.waypoints.size(), 1000);
    EXPECT_LE(largestDeviation(track, fitted.waypoints), fitted.toleranceMetres);
}

TEST(RouteSimplifier, StopsOnceCancelled)
{
    WorkControl control;
    control.cancel();
    EXPECT_THROW(RouteSimplifier::simplify(alternatingTrack(1000), 1, &control), WorkCancelled);
    EXPECT_THROW(RouteSimplifier::fitWithin(alternatingTrack(1000), 10, &control), WorkCancelled);
}
