/*
 * Turns metres and metres per second into short display texts; for lengths, the rounded value
 * decides the unit and the decimals.
 */
#include "core/RouteFormatter.h"

#include <cmath>

namespace sandlark::RouteFormatter {

QString lengthText(double metres)
{
    if (!std::isfinite(metres) || metres < 0)
        metres = 0;
    if (std::round(metres) < 1000)
        return QString::number(std::round(metres), 'f', 0) + QStringLiteral(" m");
    const double kilometres = metres / 1000;
    // Tested after rounding to a tenth: 99.96 km would print as "100.0 km", so it gives "100 km".
    if (std::round(kilometres * 10) / 10 < 100)
        return QString::number(kilometres, 'f', 1) + QStringLiteral(" km");
    return QString::number(kilometres, 'f', 0) + QStringLiteral(" km");
}

QString speedText(double metresPerSecond)
{
    return QString::number(metresPerSecond, 'g', 4) + QStringLiteral(" m/s");
}

} // namespace sandlark::RouteFormatter
