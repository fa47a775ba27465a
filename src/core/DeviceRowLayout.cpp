/*
 * Places two or more simulated devices in a row beside the controls and finds room for one
 * inspector per device. frames() tries the arrangements from best to worst: inspectors beside the
 * row, below it, on a second screen, then with a shrunken row, and at last all in one spot. The
 * first attempts return none when something does not fit; stacked() always gives an answer.
 * Columns from the single-device layout are worked out once and passed to them all. In each
 * result, the device frame and the inspector frame at the same index belong together.
 */
#include "core/DeviceRowLayout.h"

#include "core/WorkspaceLayout.h"

#include <algorithm>
#include <optional>

namespace sandlark::DeviceRowLayout {

namespace {

using Arrangement = DeviceRowFrames::Arrangement;

// Needs at least one device: size() - 1 is unsigned and would wrap round to a huge number for an
// empty list. frames() handles fewer than two devices before it gets here.
double rowWidth(const std::vector<Size>& devices, double gap)
{
    double width = 0;
    for (const Size& device : devices)
        width += device.width;
    return width + gap * static_cast<double>(devices.size() - 1);
}

double rowHeight(const std::vector<Size>& devices)
{
    double height = 0;
    for (const Size& device : devices)
        height = std::max(height, device.height);
    return height;
}

// The devices left to right from x, their tops at `top` (y grows upwards).
std::vector<Rect> row(const std::vector<Size>& devices, double x, double top, double gap)
{
    std::vector<Rect> frames;
    for (const Size& device : devices) {
        // Tops are aligned, not bottoms: with top at 900, devices 800 and 700 high get y 100 and
        // 200.
        frames.push_back({x, top - device.height, device.width, device.height});
        x += device.width + gap;
    }
    return frames;
}

double share(double length, std::size_t count, double gap)
{
    // There is one gap fewer than there are parts: 1000 split in 3 with gaps of 20 gives (1000 -
    // 40) / 3 = 320.
    return (length - gap * static_cast<double>(count - 1)) / static_cast<double>(count);
}

bool readable(double width, double height)
{
    return width >= minimumInspector.width && height >= minimumInspector.height;
}

std::vector<Rect> sideBySide(const Rect& region, std::size_t count, double gap)
{
    // With x 0, width 1000, three parts and a gap of 20, the frames start at 0, 340 and 680, and
    // the last one ends at 1000.
    const double width = share(region.width, count, gap);
    std::vector<Rect> frames;
    for (std::size_t i = 0; i < count; ++i)
        frames.push_back({region.x + static_cast<double>(i) * (width + gap), region.y, width, region.height});
    return frames;
}

// The first frame at the top.
std::vector<Rect> oneAboveAnother(const Rect& region, std::size_t count, double gap)
{
    // y grows upwards, so the first frame is measured down from maxY(): a region from 0 to 620
    // with two parts and a gap of 20 gives heights of 300 at y 320 and y 0.
    const double height = share(region.height, count, gap);
    std::vector<Rect> frames;
    for (std::size_t i = 0; i < count; ++i)
        frames.push_back(
            {region.x, region.maxY() - static_cast<double>(i + 1) * height - static_cast<double>(i) * gap,
             region.width, height});
    return frames;
}

double areaOf(const Rect& rect)
{
    return rect.width * rect.height;
}

// The inspector column is left out, as each arrangement works out the inspectors' room from what
// the row leaves over.
struct Columns {
    double controls;
    double simulator;
};

// The controls and simulator columns of the single-device layout, so that their shares stay the same.
Columns columns(const Rect& screen, const ColumnRatios& ratios, double gap)
{
    const WorkspaceFrames single = WorkspaceLayout::frames(screen, ratios, gap);
    return {single.controls.width, single.simulator.width};
}

std::optional<DeviceRowFrames> besideInspectors(const Rect& screen, const std::vector<Size>& devices,
                                                const Columns& widths, double gap)
{
    const std::size_t count = devices.size();
    // At least as wide as the simulator column, so narrow devices do not pull the inspectors to
    // the left. On a screen 1920 wide from x 0, with controls 300, simulator 500, gap 20 and two
    // devices of 400, the row is 820, the inspectors start at 1160 and get 760.
    const double deviceColumn = std::max(widths.simulator, rowWidth(devices, gap));
    const double rowX = screen.x + widths.controls + gap;
    const double inspectorX = rowX + deviceColumn + gap;
    const Rect column{inspectorX, screen.y, screen.maxX() - inspectorX, screen.height};
    // The row's width is tested through what it leaves for the inspectors; its height needs a test
    // of its own.
    if (rowHeight(devices) > screen.height || !readable(column.width, share(column.height, count, gap)))
        return std::nullopt;
    return DeviceRowFrames{Arrangement::rowBesideInspectors,
                           {screen.x, screen.y, widths.controls, screen.height},
                           row(devices, rowX, screen.maxY(), gap),
                           oneAboveAnother(column, count, gap)};
}

bool rowFitsBesideControls(const Rect& screen, const std::vector<Size>& devices, const Columns& widths,
                           double gap)
{
    return rowWidth(devices, gap) <= screen.width - widths.controls - gap && rowHeight(devices) <= screen.height;
}

std::optional<DeviceRowFrames> aboveInspectors(const Rect& screen, const std::vector<Size>& devices,
                                               const Columns& widths, double gap)
{
    const double rowX = screen.x + widths.controls + gap;
    // The strip under the tallest device, along the bottom of the screen: 1200 high with a tallest
    // device of 800 and a gap of 20 leaves 380. Shorter devices do not add to it.
    const Rect band{rowX, screen.y, screen.maxX() - rowX, screen.height - rowHeight(devices) - gap};
    if (!rowFitsBesideControls(screen, devices, widths, gap)
        || !readable(share(band.width, devices.size(), gap), band.height))
        return std::nullopt;
    return DeviceRowFrames{Arrangement::rowAboveInspectors,
                           {screen.x, screen.y, widths.controls, screen.height},
                           row(devices, rowX, screen.maxY(), gap),
                           sideBySide(band, devices.size(), gap)};
}

std::optional<DeviceRowFrames> onSecondScreen(const std::vector<Rect>& screens, const std::vector<Size>& devices,
                                              const Columns& widths, double gap)
{
    if (screens.size() < 2)
        return std::nullopt;
    // The controls and the row stay on the first screen at full size and the inspectors share the
    // whole second one. Further screens are not used.
    const Rect& screen = screens[0];
    const Rect& second = screens[1];
    if (!rowFitsBesideControls(screen, devices, widths, gap)
        || !readable(share(second.width, devices.size(), gap), second.height))
        return std::nullopt;
    return DeviceRowFrames{Arrangement::inspectorsOnSecondScreen,
                           {screen.x, screen.y, widths.controls, screen.height},
                           row(devices, screen.x + widths.controls + gap, screen.maxY(), gap),
                           sideBySide(second, devices.size(), gap)};
}

std::vector<Size> scaled(const std::vector<Size>& devices, double scale)
{
    std::vector<Size> sizes;
    for (const Size& device : devices)
        sizes.push_back({device.width * scale, device.height * scale});
    return sizes;
}

// The largest scale, in hundredths down to minimumDeviceScale, at which the row and its inspectors fit on the
// first screen beside or below each other.
std::optional<DeviceRowFrames> scaledRow(const Rect& screen, const std::vector<Size>& devices, const Columns& widths,
                                         double gap)
{
    // Starts at 99 because frames() has already tried full size. Both arrangements are tried at
    // one scale before the next smaller one, so a larger row with inspectors below wins over a
    // smaller row with inspectors beside it.
    for (int percent = 99; percent >= int(minimumDeviceScale * 100); --percent) {
        const std::vector<Size> sizes = scaled(devices, percent / 100.0);
        if (auto beside = besideInspectors(screen, sizes, widths, gap))
            return beside;
        if (auto above = aboveInspectors(screen, sizes, widths, gap))
            return above;
    }
    return std::nullopt;
}

// The scale at which the row is whole on the screen, never below minimumDeviceScale.
double scaleToFit(const Rect& screen, const std::vector<Size>& devices, double gap)
{
    // Measured without gaps, as scaling leaves them alone; they come off the room instead. Two
    // devices of 600 on a screen 1000 wide with a gap of 20 give 980 / 1200, about 0.82.
    const double width = rowWidth(devices, 0);
    const double height = rowHeight(devices);
    const double room = screen.width - gap * static_cast<double>(devices.size() - 1);
    // Starting from 1 means that devices are shrunk but not enlarged. The checks for zero below
    // avoid a division by zero.
    double scale = 1;
    if (width > 0)
        scale = std::min(scale, room / width);
    if (height > 0)
        scale = std::min(scale, screen.height / height);
    return std::max(scale, minimumDeviceScale);
}

DeviceRowFrames stacked(const std::vector<Rect>& screens, const std::vector<Size>& natural, const Columns& widths,
                        double gap)
{
    const Rect& screen = screens[0];
    // Scales from the natural sizes against the full screen width, without setting room aside for
    // the controls; the lines below then settle how much of their column is left.
    const std::vector<Size> devices = scaled(natural, scaleToFit(screen, natural, gap));
    const double width = rowWidth(devices, gap);
    // The row keeps clear of the controls where it can, else moves left over their column.
    const double rowX = std::max(screen.x, std::min(screen.x + widths.controls + gap, screen.maxX() - width));
    // On a screen from 0 to 1500 with controls 300, gap 20 and a row of 1300, the row moves from
    // 320 to 200 and the controls shrink to 180. A row as wide as the screen leaves them a width
    // of 0.
    const double controls = std::max(0.0, rowX - gap - screen.x);
    Rect stack;
    if (screens.size() >= 2) {
        stack = screens[1];
    } else {
        const Rect below{rowX, screen.y, screen.maxX() - rowX,
                         std::max(0.0, screen.height - rowHeight(devices) - gap)};
        // Held at the screen's right edge so that the width of the area beside the row cannot
        // become negative.
        const double besideX = std::min(screen.maxX(), rowX + width + gap);
        const Rect beside{besideX, screen.y, screen.maxX() - besideX, screen.height};
        // The larger area wins, and equal ones go to the area below the row.
        stack = areaOf(beside) > areaOf(below) ? beside : below;
        // No room left at all: the inspectors keep their smallest size in the screen's corner, over the row.
        if (!readable(stack.width, stack.height))
            stack = {std::max(screen.x, screen.maxX() - minimumInspector.width), screen.y,
                     std::min(screen.width, minimumInspector.width), std::min(screen.height, minimumInspector.height)};
    }
    // Each device's inspector gets the same frame, so they lie on top of one another.
    return DeviceRowFrames{Arrangement::inspectorsStacked,
                           {screen.x, screen.y, controls, screen.height},
                           row(devices, rowX, screen.maxY(), gap),
                           std::vector<Rect>(devices.size(), stack)};
}

} // namespace

DeviceRowFrames frames(const std::vector<Rect>& screens, const std::vector<Size>& devices,
                       const ColumnRatios& ratios, double gap)
{
    // Without a screen there is nothing to measure, but there is still one frame per device, so
    // that callers can index both lists by device.
    if (screens.empty())
        return {Arrangement::oneDevice, {}, std::vector<Rect>(devices.size()), std::vector<Rect>(devices.size())};
    const Rect& screen = screens[0];
    // One device uses the ordinary workspace layout. An empty list must also end here, since the
    // row arithmetic below needs at least one device.
    if (devices.size() <= 1) {
        const WorkspaceFrames single = WorkspaceLayout::frames(screen, ratios, gap);
        if (devices.empty())
            return {Arrangement::oneDevice, single.controls, {}, {}};
        return {Arrangement::oneDevice, single.controls, {single.simulator}, {single.inspector}};
    }
    const Columns widths = columns(screen, ratios, gap);
    // The order is the preference: full-size devices come first, even if that means using the
    // second screen, and shrinking is tried after that.
    if (auto beside = besideInspectors(screen, devices, widths, gap))
        return *beside;
    if (auto above = aboveInspectors(screen, devices, widths, gap))
        return *above;
    if (auto second = onSecondScreen(screens, devices, widths, gap))
        return *second;
    if (auto smaller = scaledRow(screen, devices, widths, gap))
        return *smaller;
    return stacked(screens, devices, widths, gap);
}

} // namespace sandlark::DeviceRowLayout
