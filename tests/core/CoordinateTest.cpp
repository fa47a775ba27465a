/*
 * Checks how coordinates are written as text and as JSON. CoordinateFormatter turns single numbers
 * and pairs into decimal strings, while toJson and coordinateFromJson must give back an equal
 * value or, for incomplete input, nothing.
 */
#include "core/Coordinate.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

using namespace sandlark;

TEST(CoordinateFormatter, WritesEightDecimalsAtMostAndKeepsOneDigitAfterThePoint)
{
    // Trailing zeros go, but one digit after the point stays: 10 gives "10.0". The ninth decimal
    // is rounded away, so 0.123456789 ends in 79 and 0.000000001 becomes "0.0"; a negative value
    // that rounds to zero keeps its sign.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {37.7749, "37.7749"},       {-122.4194, "-122.4194"},  {10, "10.0"},           {0, "0.0"},
        {0.123456789, "0.12345679"}, {0.000000001, "0.0"},      {-0.000000001, "-0.0"}, {45.5, "45.5"},
        {-45.10000000, "-45.1"},    {180, "180.0"},            {100, "100.0"},         {1.123456785, "1.12345678"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CoordinateFormatter::decimalString(c.value), QString::fromLatin1(c.text)) << c.value;
}

TEST(CoordinateFormatter, JoinsThePairWithACommaAndNoSpace)
{
    EXPECT_EQ(CoordinateFormatter::coordinatePair({37.7749, -122.4194}), "37.7749,-122.4194");
    EXPECT_EQ(CoordinateFormatter::coordinatePair({10, 0}), "10.0,0.0");
}

TEST(Coordinate, ZeroAndNegativeZeroAreEqualButWrittenApart)
{
    // Equal coordinates can thus have different texts, so the text cannot stand in for a
    // comparison.
    EXPECT_EQ((Coordinate{0.0, 0.0}), (Coordinate{-0.0, 0.0}));
    EXPECT_NE(CoordinateFormatter::decimalString(0.0), CoordinateFormatter::decimalString(-0.0));
}

TEST(Coordinate, JsonRoundTripsAndRequiresBothNumbers)
{
    const Coordinate c{41.3874, 2.1686};
    EXPECT_EQ(coordinateFromJson(toJson(c)), c);

    for (const char* json : {R"({"latitude":1})", R"({"latitude":"1","longitude":2})", R"({})", R"([1,2])"}) {
        const QJsonDocument document = QJsonDocument::fromJson(json);
        // Calling object() on an array document would give an empty object and merely repeat the
        // {} case.
        const QJsonValue value = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
        EXPECT_FALSE(coordinateFromJson(value).has_value()) << json;
    }
}
