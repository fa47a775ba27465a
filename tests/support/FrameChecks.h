#pragma once

#include "core/Geometry.h"

namespace sandlark::testing {

// Frames split in equal shares carry rounding errors far below a point.
inline constexpr double frameTolerance = 1e-9;

inline bool frameInside(const Rect& frame, const Rect& screen)
{
    return frame.x >= screen.x - frameTolerance && frame.y >= screen.y - frameTolerance
        && frame.maxX() <= screen.maxX() + frameTolerance && frame.maxY() <= screen.maxY() + frameTolerance;
}

// Frames that only touch along an edge do not overlap.
inline bool framesOverlap(const Rect& a, const Rect& b)
{
    return a.x < b.maxX() - frameTolerance && b.x < a.maxX() - frameTolerance && a.y < b.maxY() - frameTolerance
        && b.y < a.maxY() - frameTolerance;
}

} // namespace sandlark::testing
