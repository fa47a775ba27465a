#include "core/ColumnRatios.h"

#include <cmath>

namespace sandlark {

namespace {

double floored(double ratio)
{
    // A weight that is not a finite number would turn every column into NaN; it counts as the floor.
    if (!std::isfinite(ratio) || ratio <= ColumnRatios::minimumRatio)
        return ColumnRatios::minimumRatio;
    return ratio;
}

} // namespace

ColumnRatios ColumnRatios::normalized() const
{
    const double c = floored(controls);
    const double s = floored(simulator);
    const double i = floored(inspector);
    const double sum = c + s + i;
    if (!std::isfinite(sum)) // three huge weights: scale first so the sum stays finite
        return ColumnRatios{c / 4, s / 4, i / 4}.normalized();
    return {c / sum, s / sum, i / sum};
}

} // namespace sandlark
