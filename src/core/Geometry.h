#pragma once

namespace sandlark {

// A rectangle in points in the window system's coordinates: origin at the bottom left of the
// primary screen, y up. Accessibility's top-left coordinates are converted before they get here.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double maxX() const { return x + width; }
    double maxY() const { return y + height; }

    bool operator==(const Rect&) const = default;
};

} // namespace sandlark
