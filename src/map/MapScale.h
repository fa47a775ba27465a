#pragma once

#include <QString>

namespace sandlark {

// The scale bar of the map: a round ground distance (1, 2 or 5 times a power of ten) and its length.
struct MapScaleBar {
    double meters = 0;
    double pixels = 0;
    QString label;
    bool operator==(const MapScaleBar&) const = default;
};

namespace MapScale {
// The longest round distance that fits in `maximumPixels`; labelled in metres below 1 km, else km.
MapScaleBar barFor(double metersPerPixel, double maximumPixels);
} // namespace MapScale

} // namespace sandlark
