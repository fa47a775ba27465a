/*
 * Offers fixed travel speeds and checks waypoints, whether given as coordinates or as JSON pairs
 * to be turned into them.
 */
#include "core/Route.h"

#include <QJsonArray>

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
    // The limits themselves pass: latitude 90 is valid, 90.1 is not.
    return std::isfinite(coordinate.latitude) && std::isfinite(coordinate.longitude) &&
           std::abs(coordinate.latitude) <= 90 && std::abs(coordinate.longitude) <= 180;
}

std::optional<Coordinate> waypointFromJson(const QJsonValue& value)
{
    const QJsonArray pair = value.toArray();
    // Strings are not converted and a third number is refused: ["52", 13] and [52, 13, 30] both
    // give none.
    if (!value.isArray() || pair.size() != 2 || !pair[0].isDouble() || !pair[1].isDouble())
        return std::nullopt;
    const Coordinate waypoint{pair[0].toDouble(), pair[1].toDouble()};
    if (!isValidWaypoint(waypoint))
        return std::nullopt;
    return waypoint;
}

} // namespace sandlark
