/*
 * Checks how a workspace area is divided into three columns. ColumnRatios::normalized first turns
 * arbitrary weights into shares that add up to one, and WorkspaceLayout::frames then applies the
 * shares to the width left after two gaps. Shares are compared within a small tolerance, whereas
 * the expected column widths are whole numbers.
 */
#include "core/WorkspaceLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

using namespace sandlark;

namespace sandlark {
// Has to be in the namespace of Rect, where GoogleTest finds it by argument-dependent lookup;
// otherwise a failure may print raw bytes.
void PrintTo(const Rect& r, std::ostream* out)
{
    *out << "{" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << "}";
}
} // namespace sandlark

TEST(ColumnRatios, DefaultsAreThoseOfTheDefaultProfile)
{
    EXPECT_EQ(ColumnRatios{}, (ColumnRatios{0.25, 0.3, 0.45}));
}

TEST(ColumnRatios, NormalizedFloorsEachWeightAtFivePercentAndSumsToOne)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Weights are raised to at least 0.05 and then divided by their sum. {0.05, 0.1, 0.05} adds up
    // to 0.2 and gives 0.25, 0.5, 0.25; in {-3, 0.05, 0.05} the first becomes 0.05, which leaves
    // equal thirds.
    const struct {
        ColumnRatios ratios;
        ColumnRatios expected;
    } cases[] = {
        {{2, 2, 4}, {0.25, 0.25, 0.5}},
        {{1, 1, 2}, {0.25, 0.25, 0.5}},
        {{0, 0, 0}, {1.0 / 3, 1.0 / 3, 1.0 / 3}},
        {{-3, 0.05, 0.05}, {1.0 / 3, 1.0 / 3, 1.0 / 3}},
        {{0.05, 0.1, 0.05}, {0.25, 0.5, 0.25}},
        {{0.25, 0.3, 0.45}, {0.25, 0.3, 0.45}},
        // Not finite: counts as the floor instead of turning every column into NaN.
        {{std::nan(""), 0.05, 0.05}, {1.0 / 3, 1.0 / 3, 1.0 / 3}},
        {{inf, 0.05, 0.05}, {1.0 / 3, 1.0 / 3, 1.0 / 3}},
        {{1e308, 1e308, 1e308}, {1.0 / 3, 1.0 / 3, 1.0 / 3}}, // the sum alone would overflow
    };
    for (const auto& c : cases) {
        const ColumnRatios n = c.ratios.normalized();
        SCOPED_TRACE(testing::Message() << c.ratios.controls << " / " << c.ratios.simulator << " / "
                                        << c.ratios.inspector);
        // Thirds and quotients of decimal fractions are inexact in binary, so an exact comparison
        // could fail.
        EXPECT_NEAR(n.controls, c.expected.controls, 1e-12);
        EXPECT_NEAR(n.simulator, c.expected.simulator, 1e-12);
        EXPECT_NEAR(n.inspector, c.expected.inspector, 1e-12);
        EXPECT_NEAR(n.controls + n.simulator + n.inspector, 1.0, 1e-12);
    }
}

TEST(WorkspaceLayout, DividesTheWidthIntoThreeColumnsSeparatedByTheGap)
{
    // For "laptop visible frame", 1512 - 2 * 8 leaves 1496. Controls take a quarter, 374; the
    // simulator's 448.8 is rounded down to 448; the inspector gets the remaining 674, so rounding
    // never leaves a strip uncovered. Each column starts one gap after the previous one ends: 374
    // + 8 = 382 and 382 + 448 + 8 = 838. When the gaps need more than the width, the columns
    // shrink to zero instead of going negative but keep their spacing, even past the area's right
    // edge.
    const struct {
        const char* name;
        Rect area;
        ColumnRatios ratios;
        double gap;
        WorkspaceFrames expected;
    } cases[] = {
        {"no gap", {0, 0, 1000, 800}, {}, 0, {{0, 0, 250, 800}, {250, 0, 300, 800}, {550, 0, 450, 800}}},
        {"gap and offset", {100, 0, 1000, 800}, {}, 8, {{100, 0, 246, 800}, {354, 0, 295, 800}, {657, 0, 443, 800}}},
        {"laptop visible frame", {0, 0, 1512, 900}, {}, 8, {{0, 0, 374, 900}, {382, 0, 448, 900}, {838, 0, 674, 900}}},
        {"keeps the area's y and height",
         {-1440, 25, 1000, 875.5},
         {1, 1, 2},
         0,
         {{-1440, 25, 250, 875.5}, {-1190, 25, 250, 875.5}, {-940, 25, 500, 875.5}}},
        {"zero ratios are equal thirds, inspector takes the remainder",
         {0, 0, 100, 10},
         {0, 0, 0},
         0,
         {{0, 0, 33, 10}, {33, 0, 33, 10}, {66, 0, 34, 10}}},
        {"negative ratio counts as the floor",
         {0, 0, 1000, 10},
         {-1, 0.05, 0.9},
         0,
         {{0, 0, 50, 10}, {50, 0, 50, 10}, {100, 0, 900, 10}}},
        {"narrower than two gaps", {10, 5, 12, 10}, {}, 8, {{10, 5, 0, 10}, {18, 5, 0, 10}, {26, 5, 0, 10}}},
        {"exactly two gaps", {0, 0, 16, 10}, {}, 8, {{0, 0, 0, 10}, {8, 0, 0, 10}, {16, 0, 0, 10}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WorkspaceFrames frames = WorkspaceLayout::frames(c.area, c.ratios, c.gap);
        EXPECT_EQ(frames.controls, c.expected.controls);
        EXPECT_EQ(frames.simulator, c.expected.simulator);
        EXPECT_EQ(frames.inspector, c.expected.inspector);
    }
}
