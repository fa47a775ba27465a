/*
 * Checks distances, lengths and positions on routes against arcs whose size can be worked out by
 * hand. One degree of a great circle comes to 111195.08 m here. The route tests take distance() as
 * their yardstick, so the table of known distances is the one to look at first when several tests
 * fail.
 */
#include "core/RouteGeometry.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace sandlark;

TEST(RouteGeometry, DistancesMatchKnownGreatCircles)
{
    // From pole to pole is 180 degrees, and 180 times 111195.08 is about 20015114 m, which the
    // margin of 10 m in that row covers.
    const struct {
        const char* name;
        Coordinate from;
        Coordinate to;
        double metres;
        double within;
    } cases[] = {
        {"one degree along the equator", {0, 0}, {0, 1}, 111195.08, 0.1},
        {"one degree of latitude", {45, 7}, {46, 7}, 111195.08, 0.1},
        {"Paris to London", {48.8566, 2.3522}, {51.5074, -0.1278}, 343556, 300},
        {"across the 180th meridian", {0, 179.5}, {0, -179.5}, 111195.08, 0.1},
        {"pole to pole", {90, 0}, {-90, 0}, 20015115, 10},
        {"the same point", {41.3874, 2.1686}, {41.3874, 2.1686}, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(RouteGeometry::distance(c.from, c.to), c.metres, c.within) << c.name;
        EXPECT_NEAR(RouteGeometry::distance(c.to, c.from), c.metres, c.within) << c.name << " (reversed)";
    }
}

TEST(RouteGeometry, LengthSumsTheLegsAndIsZeroBelowTwoWaypoints)
{
    EXPECT_EQ(RouteGeometry::length({}), 0);
    EXPECT_EQ(RouteGeometry::length({{10, 10}}), 0);
    // The last leg, at latitude 1, is slightly shorter than the first on the equator, so the
    // expected sum is built from the single distances.
    EXPECT_NEAR(RouteGeometry::length({{0, 0}, {0, 1}, {1, 1}, {1, 0}}),
                RouteGeometry::distance({0, 0}, {0, 1}) + RouteGeometry::distance({0, 1}, {1, 1}) +
                    RouteGeometry::distance({1, 1}, {1, 0}),
                1e-6);
}

TEST(RouteGeometry, PositionAlongWalksTheLegsAndStopsAtTheEnds)
{
    const QList<Coordinate> route{{0, 0}, {0, 1}, {1, 1}};
    const double leg = RouteGeometry::distance({0, 0}, {0, 1});
    const struct {
        const char* name;
        double metres;
        Coordinate expected;
    } cases[] = {
        {"before the start", -50, {0, 0}},
        {"at the start", 0, {0, 0}},
        {"half the first leg", leg / 2, {0, 0.5}},
        {"at the corner", leg, {0, 1}},
        {"a quarter of the second leg", leg + RouteGeometry::distance({0, 1}, {1, 1}) / 4, {0.25, 1}},
        {"beyond the end", 10 * leg, {1, 1}},
    };
    for (const auto& c : cases) {
        const auto position = RouteGeometry::positionAlong(route, c.metres);
        // Stops the test here, because the next lines dereference the optional.
        ASSERT_TRUE(position) << c.name;
        EXPECT_NEAR(position->latitude, c.expected.latitude, 1e-9) << c.name;
        EXPECT_NEAR(position->longitude, c.expected.longitude, 1e-9) << c.name;
    }
    EXPECT_EQ(RouteGeometry::positionAlong({}, 5), std::nullopt);
}

TEST(RouteGeometry, PositionAlongCrossesThe180thMeridianTheShortWay)
{
    // Half of the one-degree gap ends on the meridian itself, which can read as 180 or -180, hence
    // the absolute value below. Averaging the two raw longitudes would give 0 instead.
    const auto position = RouteGeometry::positionAlong({{0, 179.5}, {0, -179.5}}, 111195.08 / 2);
    ASSERT_TRUE(position);
    EXPECT_NEAR(std::abs(position->longitude), 180, 1e-6);
}

TEST(RouteGeometry, DistanceToSegmentMeasuresToTheNearestPointOfTheSegment)
{
    const double metresPerDegree = 111195.08;
    EXPECT_NEAR(RouteGeometry::distanceToSegment({0.001, 0.5}, {0, 0}, {0, 1}), 0.001 * metresPerDegree, 0.01);
    // The point lies past the end of the segment, so the nearest place is {0, 1}, one degree away,
    // although the line extended would run through it.
    EXPECT_NEAR(RouteGeometry::distanceToSegment({0, 2}, {0, 0}, {0, 1}), metresPerDegree, 1);
    // A segment of no length counts as its single point.
    EXPECT_NEAR(RouteGeometry::distanceToSegment({0, -1}, {0, 0}, {0, 0}), metresPerDegree, 1);
}
