/*
 * Splits an area into three side-by-side columns by normalised shares, placing each from the right
 * edge of the one before.
 */
#include "core/WorkspaceLayout.h"

#include <algorithm>
#include <cmath>

namespace sandlark::WorkspaceLayout {

WorkspaceFrames frames(const Rect& area, const ColumnRatios& ratios, double gap)
{
    const ColumnRatios shares = ratios.normalized();
    // Three columns have two gaps; an area narrower than both gives zero widths, not negative
    // ones.
    const double usableWidth = std::max(0.0, area.width - 2 * gap);
    const double controlsWidth = std::floor(shares.controls * usableWidth);
    const double simulatorWidth = std::floor(shares.simulator * usableWidth);
    // Takes the rounding remainder: 1001 usable points at shares 0.25, 0.5 and 0.25 give 250, 500
    // and 251.
    const double inspectorWidth = std::max(0.0, usableWidth - controlsWidth - simulatorWidth);

    const Rect controls{area.x, area.y, controlsWidth, area.height};
    const Rect simulator{controls.maxX() + gap, area.y, simulatorWidth, area.height};
    const Rect inspector{simulator.maxX() + gap, area.y, inspectorWidth, area.height};
    return {controls, simulator, inspector};
}

} // namespace sandlark::WorkspaceLayout
