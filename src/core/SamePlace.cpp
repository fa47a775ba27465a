/*
 * Compares coordinates in degrees, latitude and longitude each on its own against one tolerance,
 * and searches stored locations by that test.
 */
#include "core/SamePlace.h"

#include "core/LocationRepository.h"

#include <algorithm>
#include <cmath>

namespace sandlark {

bool isSamePlace(const Coordinate& a, const Coordinate& b)
{
    return std::abs(a.latitude - b.latitude) <= LocationRepository::samePlaceTolerance &&
           std::abs(a.longitude - b.longitude) <= LocationRepository::samePlaceTolerance;
}

std::optional<StoredLocation> findSamePlace(const QList<StoredLocation>& locations, const Coordinate& coordinate)
{
    const auto found = std::find_if(locations.cbegin(), locations.cend(), [&coordinate](const StoredLocation& entry) {
        return isSamePlace(entry.coordinate, coordinate);
    });
    if (found == locations.cend())
        return std::nullopt;
    // Returns a copy, so the result stays valid when the list changes or goes away.
    return *found;
}

} // namespace sandlark
