#pragma once

#include "core/Route.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace sandlark {

// A route the user saved under a name. Lists identify their entries by id.
struct SavedRoute {
    QUuid id;
    QString name;
    Route route;
    QDateTime createdAt;

    bool operator==(const SavedRoute&) const = default;
};

// The stored JSON object: "id" (upper case), "name", "waypoints" as [latitude, longitude] pairs and
// "createdAt" (seconds since 2001). None when a waypoint is not a finite number.
std::optional<QJsonObject> toJson(const SavedRoute& route);
// All four members are required and every waypoint must be in range; unknown members are ignored.
std::optional<SavedRoute> savedRouteFromJson(const QJsonValue& value);

} // namespace sandlark
