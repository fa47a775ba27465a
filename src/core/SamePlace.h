#pragma once

#include "core/Coordinate.h"
#include "core/StoredLocation.h"

#include <QList>

#include <optional>

namespace sandlark {

// Two coordinates name the same place when both degrees lie within the tolerance that the recents use.
bool isSamePlace(const Coordinate& a, const Coordinate& b);

// The first entry at the same place as `coordinate`, if any.
std::optional<StoredLocation> findSamePlace(const QList<StoredLocation>& locations, const Coordinate& coordinate);

} // namespace sandlark
