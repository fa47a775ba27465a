#include "core/TextComparison.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace sandlark;

TEST(LocalizedStandardCompare, OrdersNamesAsPeopleExpect)
{
    const struct {
        const char* left;
        const char* right;
        int expected;
    } cases[] = {
        {"iPhone 9", "iPhone 16", -1},     {"iPhone 16", "iPhone 9", 1},     {"ipad Air", "iPhone SE", -1},
        {"iPad Air", "iphone 16", -1},     {"iPhone 16", "iPhone 16 Pro", -1}, {"iPhone 007", "iPhone 7", -1},
        {"iPhone SE", "iphone se", -1},    {"same", "same", 0},               {"", "a", -1},
        {"Item 2b", "Item 10a", -1},
    };
    for (const auto& c : cases) {
        const int order = localizedStandardCompare(QString::fromUtf8(c.left), QString::fromUtf8(c.right));
        EXPECT_EQ((order > 0) - (order < 0), c.expected) << c.left << " vs " << c.right;
    }
}

TEST(LocalizedCaseInsensitive, ContainsAndEqualsIgnoreCase)
{
    EXPECT_TRUE(localizedCaseInsensitiveContains("iPhone 16 Pro (18.2)", "iphone 16"));
    EXPECT_FALSE(localizedCaseInsensitiveContains("iPad Air", "iPhone"));
    EXPECT_FALSE(localizedCaseInsensitiveContains("iPad Air", ""));
    EXPECT_TRUE(localizedCaseInsensitiveEquals("DEVELOP", "Develop"));
    EXPECT_FALSE(localizedCaseInsensitiveEquals("Develop ", "Develop"));
}
