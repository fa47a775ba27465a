#pragma once

#include "core/Route.h"
#include "core/Scheduler.h"

#include <QList>
#include <QString>

#include <optional>

namespace sandlark {

// A route the devices were sent along: where, at which speed, and when (on the scheduler's clock).
// A device keeps travelling until its location is cleared; at the last waypoint it stays there.
struct RouteRun {
    struct Device {
        QString id;
        QString name;

        bool operator==(const Device&) const = default;
    };

    // The devices that travel it, in the workspace's order: one, or several sent it at once.
    QList<Device> devices;
    Route route;
    double metresPerSecond = 0;
    Scheduler::TimePoint startedAt{};

    bool runsOn(const QString& deviceID) const;
    // The devices' names as a sentence says them ("iPhone 16 and iPad Air").
    QString deviceNames() const;

    bool operator==(const RouteRun&) const = default;
};

// Where the device is expected to be at `now`: the distance covered at the run's speed since it
// started, measured along the waypoints. The first waypoint before the start, the last one past the end.
std::optional<Coordinate> estimatedPosition(const RouteRun& run, Scheduler::TimePoint now);

// Whether the device has reached the last waypoint by `now`.
bool hasArrived(const RouteRun& run, Scheduler::TimePoint now);

} // namespace sandlark
