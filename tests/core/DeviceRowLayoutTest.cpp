/*
 * Checks how DeviceRowLayout places a controls window, a row of device windows and one inspector
 * per device on one or two screens. The expected arrangements run from the single-device columns,
 * through inspectors beside the row, below it or on a second screen, to scaled-down devices and
 * finally stacked inspectors. Some tests compare exact frames; the broader ones pass their result
 * to expectWholeAndApart, which checks sizes, order, screen bounds and overlaps. The y axis points
 * up, so windows along the top of a screen share its maxY.
 */
#include "core/DeviceRowLayout.h"
#include "core/WorkspaceLayout.h"
#include "support/FrameChecks.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace sandlark;

namespace sandlark {
void PrintTo(const Rect& r, std::ostream* out); // defined with the single-device layout's tests

// GoogleTest finds PrintTo through the namespace of its argument, so the overload has to live in
// sandlark, not in the unnamed namespace below.
void PrintTo(DeviceRowFrames::Arrangement arrangement, std::ostream* out)
{
    *out << "arrangement " << static_cast<int>(arrangement);
}
} // namespace sandlark

namespace {

using Arrangement = DeviceRowFrames::Arrangement;

constexpr double gap = 8;
constexpr double tolerance = sandlark::testing::frameTolerance;
const Rect laptop{0, 0, 1440, 875}; // a 1440x900 screen without its menu bar
// Begins at x 1440, where the laptop ends, so the two screens touch without overlapping.
const Rect externalDisplay{1440, 0, 1920, 1055};

// The frame has to lie inside one single screen; a window straddling two of them is inside
// neither.
bool onAScreen(const Rect& r, const std::vector<Rect>& screens)
{
    for (const Rect& screen : screens)
        if (sandlark::testing::frameInside(r, screen))
            return true;
    return false;
}

// How much the tiling scaled the device windows down.
double scaleOf(const DeviceRowFrames& frames, const std::vector<Size>& devices)
{
    // The first width speaks for the whole row, so both lists must be non-empty and that width not
    // zero. expectWholeAndApart then checks that the other devices share the scale.
    return frames.devices.front().width / devices.front().width;
}

// Every device whole, scaled alike and no further than the smallest readable scale, and in order along the top
// of the first screen, every frame on a screen, every tiled inspector readable, and no two frames overlapping,
// except the inspectors of a stack with one another.
void expectWholeAndApart(const DeviceRowFrames& frames, const std::vector<Rect>& screens,
                         const std::vector<Size>& devices)
{
    // The loops below index both lists by device number. A failed ASSERT leaves only this helper,
    // and the calling test goes on.
    ASSERT_EQ(frames.devices.size(), devices.size());
    ASSERT_EQ(frames.inspectors.size(), devices.size());
    const double scale = scaleOf(frames, devices);
    EXPECT_LE(scale, 1.0);
    EXPECT_GE(scale, DeviceRowLayout::minimumDeviceScale - tolerance);
    // Each frame carries a name, so that a failed check on a pair says which windows collided.
    std::vector<std::pair<std::string, Rect>> all{{"controls", frames.controls}};
    for (std::size_t i = 0; i < devices.size(); ++i) {
        EXPECT_NEAR(frames.devices[i].width, devices[i].width * scale, tolerance) << "device " << i;
        EXPECT_NEAR(frames.devices[i].height, devices[i].height * scale, tolerance) << "device " << i;
        // Windows of different heights line up at their top edges, so a shorter one has a larger
        // y.
        EXPECT_EQ(frames.devices[i].maxY(), screens[0].maxY()) << "device " << i;
        if (i > 0) {
            EXPECT_GT(frames.devices[i].x, frames.devices[i - 1].x) << "device " << i;
        }
        all.push_back({"device " + std::to_string(i), frames.devices[i]});
        // Stacked inspectors share one place on purpose, so the first stands for all of them in
        // the overlap check.
        if (i == 0 || frames.arrangement != Arrangement::inspectorsStacked)
            all.push_back({"inspector " + std::to_string(i), frames.inspectors[i]});
        if (frames.arrangement != Arrangement::inspectorsStacked) {
            EXPECT_GE(frames.inspectors[i].width, DeviceRowLayout::minimumInspector.width) << "inspector " << i;
            EXPECT_GE(frames.inspectors[i].height, DeviceRowLayout::minimumInspector.height) << "inspector " << i;
        }
    }
    // Starting b after a compares each pair once. Three tiled devices give 1 + 3 + 3 = 7 frames
    // and so 21 pairs.
    for (std::size_t a = 0; a < all.size(); ++a) {
        EXPECT_TRUE(onAScreen(all[a].second, screens)) << all[a].first;
        for (std::size_t b = a + 1; b < all.size(); ++b)
            EXPECT_FALSE(sandlark::testing::framesOverlap(all[a].second, all[b].second))
                << all[a].first << " and " << all[b].first;
    }
}

} // namespace

TEST(DeviceRowLayout, OneDeviceGetsTheSingleDeviceColumnsWhateverItsSize)
{
    // The device size varies from zero to larger than the screen and must not change the result.
    const struct {
        std::vector<Rect> screens;
        ColumnRatios ratios;
        Size device;
    } cases[] = {
        {{laptop}, {}, {250, 520}},
        {{laptop, externalDisplay}, {}, {250, 520}},
        {{{0, 0, 1512, 900}}, {0.2, 0.5, 0.3}, {1000, 2000}}, // larger than the screen
        {{{-1440, 25, 1000, 875.5}}, {1, 1, 2}, {0, 0}},
        {{{0, 0, 100, 10}}, {0, 0, 0}, {430, 932}},
        {{externalDisplay, laptop}, {-1, 0.05, 0.9}, {200, 400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.screens[0].width << " wide, " << c.screens.size() << " screen(s)");
        // The expected frames come from the single-device layout itself, not from written numbers.
        // Odd ratios, such as all zeros or a negative one, therefore only have to be treated alike
        // by both layouts.
        const WorkspaceFrames single = WorkspaceLayout::frames(c.screens[0], c.ratios, gap);
        const DeviceRowFrames frames = DeviceRowLayout::frames(c.screens, {c.device}, c.ratios, gap);
        EXPECT_EQ(frames.arrangement, Arrangement::oneDevice);
        EXPECT_EQ(frames.controls, single.controls);
        EXPECT_EQ(frames.devices, std::vector<Rect>{single.simulator});
        EXPECT_EQ(frames.inspectors, std::vector<Rect>{single.inspector});
    }
}

TEST(DeviceRowLayout, ARowNarrowerThanItsColumnLeavesTheInspectorColumnAsForOneDevice)
{
    // Two gaps of 8 come off the 1016 points, which leaves 1000 to share out.
    const Rect screen{0, 0, 1016, 800}; // 1000 points of columns: 250, 300 and 450
    const DeviceRowFrames frames =
        DeviceRowLayout::frames({screen}, {{100, 200}, {150, 300}}, ColumnRatios{}, gap);
    EXPECT_EQ(frames.arrangement, Arrangement::rowBesideInspectors);
    EXPECT_EQ(frames.controls, (Rect{0, 0, 250, 800}));
    // The row needs 100 + 8 + 150 = 258 points and its column has 300. It starts at 250 + 8 = 258,
    // and the second device follows at 258 + 100 + 8 = 366. Tops meet at 800, hence y 600 and 500.
    EXPECT_EQ(frames.devices, (std::vector<Rect>{{258, 600, 100, 200}, {366, 500, 150, 300}}));
    // The inspectors start after the full 300-point column, at 258 + 300 + 8 = 566, not right
    // after the narrower row. Two share the height: (800 - 8) / 2 = 396.
    EXPECT_EQ(frames.inspectors, (std::vector<Rect>{{566, 404, 450, 396}, {566, 0, 450, 396}}));
}

TEST(DeviceRowLayout, SeveralDevicesStayWholeAndApartOnOneScreenOrTwo)
{
    // On the laptop the tallest of these leaves 875 - 540 - 8 = 327 points below the row. The
    // large phones leave only 875 - 660 - 8 = 207, too low for a band of inspectors, so theirs
    // move to the second screen.
    const std::vector<Size> threePhones{{250, 520}, {270, 540}, {250, 500}};
    const std::vector<Size> threeLargePhones{{300, 640}, {320, 660}, {300, 640}};
    const struct {
        const char* name;
        std::vector<Rect> screens;
        std::vector<Size> devices;
        ColumnRatios ratios;
        Arrangement expected;
    } cases[] = {
        {"two small phones beside their inspectors", {laptop}, {{200, 420}, {200, 420}}, {},
         Arrangement::rowBesideInspectors},
        {"three phones above their inspectors on 1440x900", {laptop}, threePhones, {},
         Arrangement::rowAboveInspectors},
        {"a second screen is not used while the first holds all", {laptop, externalDisplay}, threePhones, {},
         Arrangement::rowAboveInspectors},
        {"three large phones: inspectors on the second screen", {laptop, externalDisplay}, threeLargePhones, {},
         Arrangement::inspectorsOnSecondScreen},
        {"second screen on the left", {laptop, {-1920, 0, 1920, 1055}}, threeLargePhones, {},
         Arrangement::inspectorsOnSecondScreen},
        {"a wider controls column pushes the inspectors below", {laptop}, {{200, 420}, {200, 420}},
         {0.5, 0.2, 0.3}, Arrangement::rowAboveInspectors},
        {"four tablets on a large display", {{0, 0, 3008, 1667}}, {{420, 600}, {420, 600}, {420, 600}, {420, 600}},
         {}, Arrangement::rowBesideInspectors},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DeviceRowFrames frames = DeviceRowLayout::frames(c.screens, c.devices, c.ratios, gap);
        EXPECT_EQ(frames.arrangement, c.expected);
        // Each of these fits at the size the simulator shows it.
        EXPECT_EQ(scaleOf(frames, c.devices), 1.0);
        // The controls column keeps its share in every tiled arrangement.
        EXPECT_EQ(frames.controls, WorkspaceLayout::frames(c.screens[0], c.ratios, gap).controls);
        // Runs on top of the arrangement check, because the right arrangement could still hold
        // overlapping or misplaced windows.
        expectWholeAndApart(frames, c.screens, c.devices);
        // expectWholeAndApart accepts a frame on either screen, so the second one has to be asked
        // for explicitly.
        if (c.expected == Arrangement::inspectorsOnSecondScreen) {
            for (const Rect& inspector : frames.inspectors)
                EXPECT_TRUE(sandlark::testing::frameInside(inspector, c.screens[1]));
        }
    }
}

TEST(DeviceRowLayout, DevicesTooLargeForEveryTilingAreScaledDownByTheLeastThatMakesThemFit)
{
    // At full size these leave a single point of the laptop's 875 below the row, so nothing fits
    // there without scaling.
    const std::vector<Size> threeSimulatorPhones(3, Size{402, 874});
    const struct {
        const char* name;
        std::vector<Rect> screens;
        std::vector<Size> devices;
        Arrangement expected;
        double scale;
    } cases[] = {
        // A band of 240 points below the row needs its height at 0.71 of the full size.
        {"three phones at their full size on 1440x900", {laptop}, threeSimulatorPhones,
         Arrangement::rowAboveInspectors, 0.71},
        {"a second screen too small for their inspectors", {laptop, {1440, 0, 800, 600}}, threeSimulatorPhones,
         Arrangement::rowAboveInspectors, 0.71},
        {"two tall devices leave a column for their inspectors", {{0, 0, 1100, 875}}, {{250, 800}, {250, 800}},
         Arrangement::rowBesideInspectors, 0.97},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DeviceRowFrames frames = DeviceRowLayout::frames(c.screens, c.devices, ColumnRatios{}, gap);
        EXPECT_EQ(frames.arrangement, c.expected);
        EXPECT_NEAR(scaleOf(frames, c.devices), c.scale, tolerance);
        expectWholeAndApart(frames, c.screens, c.devices);
        // A hundredth larger would not fit.
        const double larger = c.scale + 0.01;
        std::vector<Size> largerDevices;
        for (const Size& device : c.devices)
            largerDevices.push_back({device.width * larger, device.height * larger});
        // The front width comes back unchanged only if no scaling was needed, so a difference
        // shows that the larger sizes did not fit. For the phones on the laptop, 874 * 0.72 =
        // 629.28, which leaves 875 - 629.28 - 8 = 237.72 points, short of 240. For the tall
        // devices, 0.98 leaves a column of 315 points where 0.97 leaves 320.
        EXPECT_NE(DeviceRowLayout::frames(c.screens, largerDevices, ColumnRatios{}, gap).devices.front().width,
                  largerDevices.front().width);
    }
}

TEST(DeviceRowLayout, FourDevicesThatFitNowhereWholeStackTheirInspectors)
{
    // The laptop's controls take a quarter of 1424 points, 356, so the row starts at 364. The band
    // below it is 1440 - 364 = 1076 wide and 875 - 520 - 8 = 347 high. Split side by side among
    // four inspectors, it would give each only 263 points of width.
    const std::vector<Size> fourPhones{{250, 520}, {250, 520}, {250, 520}, {250, 520}};
    const struct {
        const char* name;
        std::vector<Rect> screens;
        Rect stack;
    } cases[] = {
        {"one screen: the band below the row", {laptop}, {364, 0, 1076, 347}},
        {"a second screen too small to tile them", {laptop, {1440, 0, 1024, 743}}, {1440, 0, 1024, 743}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DeviceRowFrames frames = DeviceRowLayout::frames(c.screens, fourPhones, ColumnRatios{}, gap);
        EXPECT_EQ(frames.arrangement, Arrangement::inspectorsStacked);
        // All four inspectors get the same frame: the whole band, or the whole second screen where
        // there is one.
        EXPECT_EQ(frames.inspectors, std::vector<Rect>(4, c.stack));
        expectWholeAndApart(frames, c.screens, fourPhones);
    }
}

TEST(DeviceRowLayout, WithNoReadableRoomLeftTheInspectorsStackInTheBottomRightCorner)
{
    // Even at the smallest scale the row leaves no readable room below or beside it.
    const std::vector<Size> tall{{500, 1500}, {500, 1500}};
    // At half size the row is still 750 high, which leaves 875 - 750 - 8 = 117 points below it.
    const Rect screen{0, 0, 900, 875};
    const DeviceRowFrames frames = DeviceRowLayout::frames({screen}, tall, ColumnRatios{}, gap);
    EXPECT_EQ(frames.arrangement, Arrangement::inspectorsStacked);
    // The stack is 320 by 240 and touches the right edge, 900 - 320 = 580, and the bottom, y 0.
    // Here it may cover the devices, so expectWholeAndApart is not used.
    EXPECT_EQ(frames.inspectors, std::vector<Rect>(2, Rect{580, 0, 320, 240}));
}

TEST(DeviceRowLayout, ARowThatNeedsTheControlsRoomNarrowsThem)
{
    // Two devices 450 wide with a gap of 8 make a row of 908. On 1100 points it starts at 1100 -
    // 908 = 192, and the controls keep 192 - 8 = 184. On 800 points the row starts at 0 and the
    // controls get no width.
    const struct {
        const char* name;
        double screenWidth;
        Rect controls;
        double firstDeviceX;
    } cases[] = {
        {"the row right-aligned, the controls narrowed", 1100, {0, 0, 184, 875}, 192},
        {"a row wider than the screen starts at its left", 800, {0, 0, 0, 875}, 0},
    };
    // Taller than the screen even at the smallest scale: no tiling fits, and the row stands at that scale.
    const std::vector<Size> tablets{{900, 2000}, {900, 2000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DeviceRowFrames frames =
            DeviceRowLayout::frames({{0, 0, c.screenWidth, 875}}, tablets, ColumnRatios{}, gap);
        EXPECT_EQ(frames.arrangement, Arrangement::inspectorsStacked);
        EXPECT_EQ(frames.controls, c.controls);
        EXPECT_EQ(frames.devices.front().x, c.firstDeviceX);
        EXPECT_EQ(frames.devices.back().width, 900 * DeviceRowLayout::minimumDeviceScale);
    }
}

TEST(DeviceRowLayout, WithoutScreensEveryFrameIsEmpty)
{
    // The lists still hold one empty frame per device, so code that indexes them by device number
    // keeps working.
    const DeviceRowFrames frames = DeviceRowLayout::frames({}, {{250, 520}, {250, 520}}, ColumnRatios{}, gap);
    EXPECT_EQ(frames.controls, Rect{});
    EXPECT_EQ(frames.devices, std::vector<Rect>(2));
    EXPECT_EQ(frames.inspectors, std::vector<Rect>(2));
}
