/*
 * Feeds the same bytes to both route readers. Each must either throw RouteFileError or give
 * waypoints with finite, in-range coordinates; any other exception passes through to the caller.
 */
#include "fuzz/FuzzTargets.h"

#include "core/RouteFileError.h"
#include "core/RouteFileReader.h"

#include <cmath>

namespace sandlark::fuzz {

namespace {

void check(Route (*reader)(const QByteArray&, WorkControl*), const QByteArray& input)
{
    Route route;
    try {
        route = reader(input, nullptr);
    } catch (const RouteFileError&) {
        // A refusal ends the check of this reader alone, so bytes refused as GPX are still tried
        // as GeoJSON.
        return;
    }
    for (const Coordinate& point : route.waypoints) {
        require(std::isfinite(point.latitude) && std::isfinite(point.longitude), "waypoints are finite");
        require(std::abs(point.latitude) <= 90 && std::abs(point.longitude) <= 180, "waypoints are on the globe");
    }
}

} // namespace

// The route files a user opens, read both as GPX and as GeoJSON.
void routeFileTarget(const QByteArray& input)
{
    check(RouteFileReader::readGpx, input);
    check(RouteFileReader::readGeoJson, input);
}

} // namespace sandlark::fuzz
