#include "core/SavedRoute.h"

#include "core/ForgivingJson.h"
#include "core/ReferenceDate.h"
#include "core/StoredLocation.h"

#include <QJsonArray>

#include <algorithm>

namespace sandlark {

namespace {

using namespace Qt::StringLiterals;
using namespace ForgivingJson;

// These names are part of the stored format. As reading requires all four, renaming one makes
// entries saved earlier unreadable.
constexpr auto idKey = "id"_L1;
constexpr auto nameKey = "name"_L1;
constexpr auto waypointsKey = "waypoints"_L1;
constexpr auto createdAtKey = "createdAt"_L1;

std::optional<Route> routeFromJson(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    Route route;
    for (const QJsonValue& element : value.toArray()) {
        const auto waypoint = waypointFromJson(element);
        // Skipping only the bad waypoint would quietly change the path, so the whole route is
        // refused.
        if (!waypoint)
            return std::nullopt;
        route.waypoints.append(*waypoint);
    }
    // An empty array gives a route without waypoints, not a failure.
    return route;
}

} // namespace

std::optional<QJsonObject> toJson(const SavedRoute& route)
{
    // JSON has no NaN or infinity, so such a coordinate could not be read back as a number.
    const bool finite =
        std::all_of(route.route.waypoints.begin(), route.route.waypoints.end(), [](const Coordinate& c) {
            return allFinite({c.latitude, c.longitude});
        });
    if (!finite || !route.createdAt.isValid())
        return std::nullopt;
    QJsonArray waypoints;
    // Latitude comes first, the reverse of GeoJSON; waypointFromJson depends on the same order.
    for (const Coordinate& waypoint : route.route.waypoints)
        waypoints.append(QJsonArray{waypoint.latitude, waypoint.longitude});
    return QJsonObject{
        {idKey, canonicalUuidText(route.id)},
        {nameKey, route.name},
        {waypointsKey, waypoints},
        {createdAtKey, ReferenceDate::secondsSinceReferenceDate(route.createdAt)},
    };
}

std::optional<SavedRoute> savedRouteFromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto idText = requiredString(object, idKey);
    const auto name = requiredString(object, nameKey);
    const auto route = routeFromJson(object.value(waypointsKey));
    const auto createdAtSeconds = requiredNumber(object, createdAtKey);
    if (!idText || !name || !route || !createdAtSeconds)
        return std::nullopt;
    const auto id = uuidFromCanonicalText(*idText);
    const auto createdAt = ReferenceDate::dateFromSecondsSinceReferenceDate(*createdAtSeconds);
    // A string need not be a UUID and a number need not give a date, so both conversions are
    // checked before use.
    if (!id || !createdAt)
        return std::nullopt;
    return SavedRoute{*id, *name, *route, *createdAt};
}

} // namespace sandlark
