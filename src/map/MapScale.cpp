/*
 * Picks the round distance for a scale bar and writes its label.
 */
#include "map/MapScale.h"

#include <cmath>

namespace sandlark::MapScale {

namespace {

QString distanceLabel(double meters)
{
    if (meters < 1000)
        return QStringLiteral("%1 m").arg(meters, 0, 'f', 0);
    const double kilometers = meters / 1000;
    return QStringLiteral("%1 km").arg(kilometers, 0, 'f', 0);
}

} // namespace

MapScaleBar barFor(double metersPerPixel, double maximumPixels)
{
    // Written as negations so that NaN is turned away too, before the logarithm.
    if (!(metersPerPixel > 0) || !(maximumPixels > 0))
        return {};
    const double maximumMeters = metersPerPixel * maximumPixels;
    const double power = std::pow(10.0, std::floor(std::log10(maximumMeters)));
    double meters = power;
    // At 30 metres per pixel and 100 pixels the limit is 3000 m and the power 1000: 5000 is too
    // long, 2000 fits, giving "2 km" at about 66.7 pixels.
    for (const double step : {5.0, 2.0, 1.0}) {
        if (step * power <= maximumMeters) {
            meters = step * power;
            break;
        }
    }
    return {meters, meters / metersPerPixel, distanceLabel(meters)};
}

} // namespace sandlark::MapScale
