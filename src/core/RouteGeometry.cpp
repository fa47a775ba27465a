/*
 * Measures paths of coordinates and finds points along them. Differences in longitude go through
 * one wrapping helper, so that a path may cross the 180th meridian. length and positionAlong both
 * add up the same distance steps and so agree on where a path ends, while distanceToSegment works
 * in a local plane.
 */
#include "core/RouteGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sandlark::RouteGeometry {

namespace {

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

// The eastward difference in degrees, the short way round.
double longitudeDelta(double from, double to)
{
    // The result lies between -180 and 180: from 179 to -179 the plain difference is -358, which
    // becomes 2.
    return std::remainder(to - from, 360.0);
}

struct PlanePoint {
    double x = 0;
    double y = 0;
};

PlanePoint project(const Coordinate& point, const Coordinate& origin)
{
    // A degree of longitude shrinks with the cosine of the latitude. The origin's cosine serves
    // for the whole plane, so the error grows with the distance from the origin.
    const double metresPerDegree = radians(1) * earthRadius;
    return {longitudeDelta(origin.longitude, point.longitude) * metresPerDegree * std::cos(radians(origin.latitude)),
            (point.latitude - origin.latitude) * metresPerDegree};
}

Coordinate interpolate(const Coordinate& from, const Coordinate& to, double fraction)
{
    const double longitude = from.longitude + longitudeDelta(from.longitude, to.longitude) * fraction;
    // The sum can pass 180 and is wrapped again: 179 plus three quarters of 2 is 180.5, which
    // becomes -179.5.
    return {from.latitude + (to.latitude - from.latitude) * fraction, std::remainder(longitude, 360.0)};
}

} // namespace

double distance(const Coordinate& from, const Coordinate& to)
{
    const double dLatitude = radians(to.latitude - from.latitude);
    const double dLongitude = radians(longitudeDelta(from.longitude, to.longitude));
    const double a = std::pow(std::sin(dLatitude / 2), 2) + std::cos(radians(from.latitude)) *
                                                                std::cos(radians(to.latitude)) *
                                                                std::pow(std::sin(dLongitude / 2), 2);
    // Rounding can lift the root just above 1 for opposite points, where asin would give NaN.
    return 2 * earthRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

double length(const QList<Coordinate>& waypoints)
{
    double total = 0;
    for (qsizetype i = 1; i < waypoints.size(); ++i)
        total += distance(waypoints[i - 1], waypoints[i]);
    return total;
}

std::optional<Coordinate> positionAlong(const QList<Coordinate>& waypoints, double metres)
{
    if (waypoints.isEmpty())
        return std::nullopt;
    double remaining = std::max(0.0, metres);
    for (qsizetype i = 1; i < waypoints.size(); ++i) {
        const double step = distance(waypoints[i - 1], waypoints[i]);
        // The strict comparison also skips steps of length 0 between equal waypoints, so the
        // division is never by zero.
        if (remaining < step)
            return interpolate(waypoints[i - 1], waypoints[i], remaining / step);
        remaining -= step;
    }
    return waypoints.last();
}

double distanceToSegment(const Coordinate& point, const Coordinate& a, const Coordinate& b)
{
    const PlanePoint p = project(point, a);
    const PlanePoint end = project(b, a);
    const double lengthSquared = end.x * end.x + end.y * end.y;
    // The fraction of the segment nearest to the point; clamping keeps it between the ends. When a
    // and b coincide, the distance is that to a.
    const double t = lengthSquared == 0 ? 0 : std::clamp((p.x * end.x + p.y * end.y) / lengthSquared, 0.0, 1.0);
    return std::hypot(p.x - t * end.x, p.y - t * end.y);
}

} // namespace sandlark::RouteGeometry
