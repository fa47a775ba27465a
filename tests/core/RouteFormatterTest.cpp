/*
 * Pins down the exact text RouteFormatter gives for route lengths and speeds by comparing it with
 * strings written out in full.
 */
#include "core/RouteFormatter.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

#include <limits>

using namespace sandlark;

TEST(RouteFormatter, LengthsInMetresThenKilometres)
{
    // The unit and the decimals follow the rounded value: 999.6 would round to 1000 m, so it reads
    // "1.0 km", and 99951 would round to 100.0 km, so it drops its decimal.
    const struct {
        double metres;
        const char* text;
    } cases[] = {
        {0, "0 m"},
        {849.6, "850 m"},
        {999.4, "999 m"},
        {999.6, "1.0 km"},
        {3249, "3.2 km"},
        {99949, "99.9 km"},
        {99951, "100 km"},
        {412345, "412 km"},
        {-5, "0 m"},
        {std::numeric_limits<double>::quiet_NaN(), "0 m"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RouteFormatter::lengthText(c.metres), c.text) << c.metres;
}

TEST(RouteFormatter, SpeedsWithoutTrailingZeros)
{
    EXPECT_EQ(RouteFormatter::speedText(1.4), "1.4 m/s");
    EXPECT_EQ(RouteFormatter::speedText(14), "14 m/s");
    EXPECT_EQ(RouteFormatter::speedText(2.75), "2.75 m/s");
}
