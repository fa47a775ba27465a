#pragma once

#include "core/Coordinate.h"

#include <QJsonValue>
#include <QList>

#include <optional>

namespace sandlark {

// A path for the simulated device to travel: its waypoints in order.
struct Route {
    QList<Coordinate> waypoints;

    bool operator==(const Route&) const = default;
};

// How often the device reports a new position while it travels: after every so many metres, or every so
// many seconds. The simulator picks its own spacing when none is given.
struct RouteUpdateSpacing {
    enum class Kind { distance, interval };

    Kind kind = Kind::distance;
    double value = 0;

    static RouteUpdateSpacing distance(double metres) { return {Kind::distance, metres}; }
    static RouteUpdateSpacing interval(double seconds) { return {Kind::interval, seconds}; }

    bool operator==(const RouteUpdateSpacing&) const = default;
};

// The speeds offered for a route, in metres per second.
struct RouteSpeedPreset {
    QString name;
    double metresPerSecond = 0;
};

namespace RouteLimits {
// What one command line carries comfortably: at most 28 characters per waypoint keep the arguments
// of this many waypoints under 100 KB, a tenth of the smallest argument space the Mac allows.
inline constexpr qsizetype maxCommandLineWaypoints = 3000;
// Speeds a route may be given (more than any vehicle on a road, less than sound).
inline constexpr double minSpeed = 0.1;
inline constexpr double maxSpeed = 300;
} // namespace RouteLimits

// Walking 1.4, running 3, cycling 6 and driving 14 metres per second.
QList<RouteSpeedPreset> routeSpeedPresets();

// True when the latitude lies within ±90 and the longitude within ±180 degrees, both finite.
bool isValidWaypoint(const Coordinate& coordinate);

// A waypoint as files and settings keep it, [latitude, longitude]; none unless two numbers that make a valid
// waypoint.
std::optional<Coordinate> waypointFromJson(const QJsonValue& value);

} // namespace sandlark
