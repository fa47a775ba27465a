/*
 * Estimates progress from elapsed time alone: the time since the start becomes metres at the run's
 * speed, which are then measured against the route's path.
 */
#include "core/RouteRun.h"

#include "core/RouteGeometry.h"

#include <chrono>

namespace sandlark {

namespace {

double metresCovered(const RouteRun& run, Scheduler::TimePoint now)
{
    const std::chrono::duration<double> elapsed = now - run.startedAt;
    return elapsed.count() <= 0 ? 0.0 : elapsed.count() * run.metresPerSecond;
}

} // namespace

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
