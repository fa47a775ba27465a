#pragma once

#include "core/Coordinate.h"

#include <QList>

// Distances on the Earth for routes, in metres, on a sphere of the Earth's mean radius (within half a
// percent of the ellipsoid: plenty for the length shown and the position estimated along a route).
namespace sandlark::RouteGeometry {

inline constexpr double earthRadius = 6371008.8;

// The great-circle distance between two points.
double distance(const Coordinate& from, const Coordinate& to);
// The sum of the distances between consecutive waypoints; 0 for fewer than two.
double length(const QList<Coordinate>& waypoints);
// The point reached after travelling `metres` along the waypoints from the first: the first waypoint
// for 0 or less, the last one at or beyond the length. None for an empty list.
std::optional<Coordinate> positionAlong(const QList<Coordinate>& waypoints, double metres);
// The distance from a point to the segment from a to b, measured in a flat projection around a
// (accurate for the short segments of a track, and across the 180th meridian).
double distanceToSegment(const Coordinate& point, const Coordinate& a, const Coordinate& b);

} // namespace sandlark::RouteGeometry
