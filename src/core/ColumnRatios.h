#pragma once

namespace sandlark {

// The relative widths of the three workspace columns. The weights need not add up to 1 and are
// taken as given; normalized() makes them usable.
struct ColumnRatios {
    static constexpr double minimumRatio = 0.05;

    double controls = 0.25;
    double simulator = 0.3;
    double inspector = 0.45;

    // Each weight floored at 0.05, then divided by their sum, so that the three add up to 1.
    ColumnRatios normalized() const;

    bool operator==(const ColumnRatios&) const = default;
};

} // namespace sandlark
