#pragma once

#include "map/MapViewport.h"

class QPainter;

namespace sandlark {

// Something drawn on a map view above the base map and the place labels, below the selected-location marker
// and the controls (a route, say). It draws in view pixels for the region the viewport shows.
class MapOverlay {
public:
    virtual ~MapOverlay() = default;
    virtual void paint(QPainter& painter, const MapViewport& viewport) const = 0;
};

} // namespace sandlark
