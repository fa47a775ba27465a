#pragma once

#include "core/ColumnRatios.h"
#include "core/Geometry.h"

#include <vector>

namespace sandlark {

// The frames of a workspace of several devices: the control window, one frame per device window and
// one per inspector, in the devices' order.
struct DeviceRowFrames {
    enum class Arrangement {
        oneDevice,           // the three columns of a single-device workspace
        rowBesideInspectors, // controls | the device row | the inspectors one above the other
        rowAboveInspectors,  // controls | the device row on top, the inspectors side by side below it
        inspectorsOnSecondScreen,
        inspectorsStacked, // every inspector in the same frame, one in front of the others
    };

    Arrangement arrangement = Arrangement::oneDevice;
    Rect controls;
    std::vector<Rect> devices;
    std::vector<Rect> inspectors;

    bool operator==(const DeviceRowFrames&) const = default;
};

// Tiles the control window, the device windows and their inspectors over the screens' visible frames
// (the first is the control window's screen, the second, if any, the one used when the first is too
// small).
//
// One device gets exactly WorkspaceLayout::frames() on the first screen, whatever its window's size.
// With several, the devices stand side by side in a row, left to right, their tops at the top of the
// first screen, right of the controls column, which keeps its share of the width as in the single
// layout. Every device window keeps the size the simulator shows it at where that fits; the first of
// these that fits is taken:
//  1. rowBesideInspectors: the device column is as wide as its share or the row, whichever is wider;
//     the inspector column takes the rest, its inspectors one above the other.
//  2. rowAboveInspectors: the inspectors side by side in the band below the row.
//  3. inspectorsOnSecondScreen: the inspectors side by side across the whole second screen.
//  4. 1 or 2 again with every device window scaled down alike (its shape kept), by the least that makes
//     it fit, but never below minimumDeviceScale: a smaller window is no longer readable.
//  5. inspectorsStacked: all the inspectors share the second screen, or, with one screen, the larger
//     free space below or beside the row (scaled down as far as minimumDeviceScale to be whole on the
//     screen); the controls column narrows if the row needs its room. With no readable space left the
//     inspectors keep minimumInspector in the screen's bottom right corner, over the row.
// An inspector fits when it is at least minimumInspector. A row wider or taller than the first screen
// even at minimumDeviceScale cannot be whole on it: it then starts at the screen's left and runs past
// its edge.
namespace DeviceRowLayout {

inline constexpr Size minimumInspector{320, 240};
inline constexpr double minimumDeviceScale = 0.5;

DeviceRowFrames frames(const std::vector<Rect>& screens, const std::vector<Size>& devices,
                       const ColumnRatios& ratios, double gap);

} // namespace DeviceRowLayout
} // namespace sandlark
