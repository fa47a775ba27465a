#pragma once

#include "core/Route.h"
#include "core/Scheduler.h"

#include <QString>

#include <optional>

namespace sandlark {

// A route the device was sent along: where, at which speed, and when (on the scheduler's clock).
// The device keeps travelling until its location is cleared; at the last waypoint it stays there.
struct RouteRun {
    QString deviceID;
    QString deviceName;
    Route route;
    double metresPerSecond = 0;
    Scheduler::TimePoint startedAt{};

    bool operator==(const RouteRun&) const = default;
};

// Where the device is expected to be at `now`: the distance covered at the run's speed since it
// started, measured along the waypoints. The first waypoint before the start, the last one past the end.
std::optional<Coordinate> estimatedPosition(const RouteRun& run, Scheduler::TimePoint now);

// Whether the device has reached the last waypoint by `now`.
bool hasArrived(const RouteRun& run, Scheduler::TimePoint now);

} // namespace sandlark
