#pragma once

#include "core/ColumnRatios.h"
#include "core/Geometry.h"

namespace sandlark {

// The frames of the three workspace windows, left to right.
struct WorkspaceFrames {
    Rect controls;
    Rect simulator;
    Rect inspector;

    bool operator==(const WorkspaceFrames&) const = default;
};

// Divides an area into three columns side by side. Only the horizontal axis is divided, so the
// geometry works in either vertical orientation.
namespace WorkspaceLayout {

// Each column has the area's full height and minimum y; `gap` points separate neighbours. The controls
// and simulator widths are rounded down; the inspector column takes what remains.
WorkspaceFrames frames(const Rect& area, const ColumnRatios& ratios, double gap);

} // namespace WorkspaceLayout
} // namespace sandlark
