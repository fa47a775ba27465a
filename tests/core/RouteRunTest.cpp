/*
 * Checks where a simulated journey stands at a given time and which devices take part in it.
 * Position and arrival are computed from the run and a time passed in, so the tests need no real
 * clock or waiting. The other cases cover a run without waypoints and the device names joined into
 * one text.
 */
#include "core/RouteRun.h"

#include "core/RouteGeometry.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace sandlark;
using namespace std::chrono_literals;

TEST(RouteRun, EstimatedPositionFollowsSpeedAndElapsedTime)
{
    // Two legs of one degree each along the equator and then north: 111195 m apiece.
    const RouteRun run{{{"ABC", "iPhone"}}, Route{{{0, 0}, {0, 1}, {1, 1}}}, 1000, Scheduler::TimePoint{} + 10s};
    // The run covers 1000 metres a second, or one metre per millisecond, so a distance in metres
    // serves directly as milliseconds after the start at 10s. Half a leg is 55597 ms, which must
    // give longitude 0.5.
    const double leg = RouteGeometry::distance({0, 0}, {0, 1});
    const struct {
        const char* name;
        Scheduler::Duration at;
        Coordinate expected;
        bool arrived;
    } cases[] = {
        {"before the start", 0s, {0, 0}, false},
        {"at the start", 10s, {0, 0}, false},
        {"half way along the first leg", 10s + std::chrono::milliseconds(qint64(leg / 2)), {0, 0.5}, false},
        {"at the corner", 10s + std::chrono::milliseconds(qint64(leg)), {0, 1}, false},
        {"half way up the second leg", 10s + std::chrono::milliseconds(qint64(leg * 1.5)), {0.5, 1}, false},
        {"long after the end", 10s + 1h, {1, 1}, true},
    };
    for (const auto& c : cases) {
        const std::optional<Coordinate> position = estimatedPosition(run, Scheduler::TimePoint{} + c.at);
        ASSERT_TRUE(position) << c.name;
        EXPECT_NEAR(position->latitude, c.expected.latitude, 1e-3) << c.name;
        EXPECT_NEAR(position->longitude, c.expected.longitude, 1e-3) << c.name;
        EXPECT_EQ(hasArrived(run, Scheduler::TimePoint{} + c.at), c.arrived) << c.name;
    }
}

TEST(RouteRun, NoPositionWithoutWaypoints)
{
    EXPECT_FALSE(estimatedPosition(RouteRun{}, Scheduler::TimePoint{} + 1s));
}

TEST(RouteRun, SaysWhichDevicesTravelIt)
{
    const RouteRun one{{{"A", "iPhone 16"}}, Route{}, 1, {}};
    const RouteRun three{{{"A", "iPhone 16"}, {"B", "iPhone 16 Pro"}, {"C", "iPad Air"}}, Route{}, 1, {}};
    EXPECT_EQ(one.deviceNames(), "iPhone 16");
    EXPECT_EQ(three.deviceNames(), "iPhone 16, iPhone 16 Pro and iPad Air");
    EXPECT_TRUE(three.runsOn("B"));
    EXPECT_FALSE(one.runsOn("B"));
    // With no devices nothing can match, not even an empty identifier.
    EXPECT_FALSE(RouteRun{}.runsOn(""));
}
