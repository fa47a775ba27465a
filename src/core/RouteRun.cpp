#include "core/RouteRun.h"

#include "core/NameList.h"
#include "core/RouteGeometry.h"

#include <algorithm>

#include <chrono>

namespace sandlark {

namespace {

double metresCovered(const RouteRun& run, Scheduler::TimePoint now)
{
    const std::chrono::duration<double> elapsed = now - run.startedAt;
    return elapsed.count() <= 0 ? 0.0 : elapsed.count() * run.metresPerSecond;
}

} // namespace

bool RouteRun::runsOn(const QString& deviceID) const
{
    return std::any_of(devices.cbegin(), devices.cend(),
                       [&deviceID](const Device& device) { return device.id == deviceID; });
}

QString RouteRun::deviceNames() const
{
    QStringList names;
    for (const Device& device : devices)
        names.append(device.name);
    return nameList(names);
}

std::optional<Coordinate> estimatedPosition(const RouteRun& run, Scheduler::TimePoint now)
{
    return RouteGeometry::positionAlong(run.route.waypoints, metresCovered(run, now));
}

bool hasArrived(const RouteRun& run, Scheduler::TimePoint now)
{
    // A route with fewer than two waypoints has length 0 and counts as arrived at once.
    return metresCovered(run, now) >= RouteGeometry::length(run.route.waypoints);
}

} // namespace sandlark
