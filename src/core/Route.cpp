/*
 * Gives the fixed preset speeds and checks coordinates against inclusive limits: latitude 90 with
 * longitude -180 passes, latitude 90.1 does not.
 */
#include "core/Route.h"

#include <cmath>

namespace sandlark {

QList<RouteSpeedPreset> routeSpeedPresets()
{
    return {
        {QStringLiteral("Walking"), 1.4},
        {QStringLiteral("Running"), 3},
        {QStringLiteral("Cycling"), 6},
        {QStringLiteral("Driving"), 14},
    };
}

bool isValidWaypoint(const Coordinate& coordinate)
{
    return std::isfinite(coordinate.latitude) && std::isfinite(coordinate.longitude) &&
           std::abs(coordinate.latitude) <= 90 && std::abs(coordinate.longitude) <= 180;
}

} // namespace sandlark
