/*
 * Builds place data byte by byte, parses it, and looks places up by rectangle and population.
 * Positions are fractions of the projected world, from 0 to 1 on both axes, and a rectangle may
 * reach beyond that range into a neighbouring copy of the world. A found place is an index into
 * all() with the offset of its copy, which namesOf turns into short text for comparison. The last
 * test runs the same lookup on the bundled data.
 */
#include "map/MapPlaces.h"
#include "map/BaseMap.h"
#include "map/MapViewport.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace sandlark;

namespace {

// Writes seven bits per byte, lowest first, with the high bit set on each byte but the last: 900
// becomes 0x84 0x07. The loop runs at least once, so 0 still takes one byte.
QByteArray varint(quint64 value)
{
    QByteArray out;
    do {
        const char byte = char(value & 0x7F);
        value >>= 7;
        out.append(value ? char(byte | 0x80) : byte);
    } while (value);
    return out;
}

// The compact form on a 2^10 grid.
QByteArray placesData(const QList<std::tuple<quint64, quint64, quint64, QByteArray>>& places, int version = 1)
{
    QByteArray data("SLPL");
    data.append(char(version));
    data += varint(10) + varint(quint64(places.size()));
    // The length counts UTF-8 bytes, not characters: "Groß" is stored with length 5.
    for (const auto& [x, y, population, name] : places)
        data += varint(x) + varint(y) + varint(population) + varint(quint64(name.size())) + name;
    return data;
}

QStringList namesOf(const MapPlaces& places, const QList<MapPlaces::Found>& found)
{
    QStringList names;
    // The index is valid only for the object that was searched, so both arguments must belong
    // together. A copy one world to the west reads "East@-1"; the world itself gets no suffix.
    for (const MapPlaces::Found& one : found)
        names.append(places.all()[one.index].name +
                     (one.worldOffset ? QStringLiteral("@%1").arg(one.worldOffset) : QString()));
    return names;
}

} // namespace

TEST(MapPlacesTest, ReadsProjectedPlacesAndKeepsTheLargestFirst)
{
    // Grid units are divided by 1024, so 512 and 256 become 0.5 and 0.25. The larger place is
    // given second to show that parsing sorts.
    const std::optional<MapPlaces> places =
        MapPlaces::parse(placesData({{512, 256, 900, "Small"}, {256, 768, 5000, "Gro\xc3\x9f"}}));
    ASSERT_TRUE(places);
    ASSERT_EQ(places->all().size(), 2);
    EXPECT_EQ(places->all()[0], (MapPlace{QPointF(0.25, 0.75), 5000, QStringLiteral("Gro\u00DF")}));
    EXPECT_EQ(places->all()[1], (MapPlace{QPointF(0.5, 0.25), 900, QStringLiteral("Small")}));
}

TEST(MapPlacesTest, MalformedInputIsRejectedAsAWhole)
{
    // The data ends with the one byte of the name, so the stored length 1 now reaches past the
    // end.
    QByteArray truncated = placesData({{1, 1, 1, "A"}});
    truncated.chop(1);
    // Columns run from 0 to 1023 here, which makes 1024 the first one outside. The last case
    // announces a million places with no bytes behind the count.
    const struct {
        const char* what;
        QByteArray data;
    } cases[] = {
        {"empty", {}},
        {"another format", QByteArray("SLBM") + placesData({}).mid(4)},
        {"another version", placesData({}, 2)},
        {"cut short", truncated},
        {"trailing bytes", placesData({{1, 1, 1, "A"}}) + "x"},
        {"outside the grid", placesData({{1024, 1, 1, "A"}})},
        {"no name", placesData({{1, 1, 1, ""}})},
        {"more places than bytes", QByteArray("SLPL\x01") + varint(10) + varint(1'000'000)},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(MapPlaces::parse(c.data)) << c.what;
}

TEST(MapPlacesTest, FindsThePlacesInARectangleLargestFirstAcrossTheAntimeridian)
{
    const MapPlaces places({{QPointF(0.10, 0.5), 100, QStringLiteral("West")},
                            {QPointF(0.95, 0.5), 300, QStringLiteral("East")},
                            {QPointF(0.50, 0.5), 200, QStringLiteral("Middle")},
                            {QPointF(0.12, 0.5), 50, QStringLiteral("Village")}});
    EXPECT_EQ(namesOf(places, places.within(QRectF(0, 0, 1, 1), 0)),
              (QStringList{"East", "Middle", "West", "Village"}));
    // The minimum population is inclusive: West has exactly 100 and stays, Village with 50 drops
    // out.
    EXPECT_EQ(namesOf(places, places.within(QRectF(0, 0, 1, 1), 100)), (QStringList{"East", "Middle", "West"}));
    // A view across 180°: the eastern place lies in the copy of the world to the west.
    EXPECT_EQ(namesOf(places, places.within(QRectF(-0.1, 0.4, 0.3, 0.2), 0)),
              (QStringList{"East@-1", "West", "Village"}));
    // This view runs from 0.9 to 1.2, so West at 0.10 is met at 1.10, in the copy to the east.
    EXPECT_EQ(namesOf(places, places.within(QRectF(0.9, 0.4, 0.3, 0.2), 0)),
              (QStringList{"East", "West@1", "Village@1"}));
    EXPECT_TRUE(places.within(QRectF(0.2, 0.0, 0.2, 0.2), 0).isEmpty());
}

TEST(MapPlacesTest, TheBundledPlacesAreTheWorldsCitiesWhereTheyAre)
{
    const std::shared_ptr<const MapPlaces> places = BaseMap::loadBundled()->places();
    ASSERT_TRUE(places);
    ASSERT_GT(places->all().size(), 10000);
    for (qsizetype i = 1; i < places->all().size(); ++i)
        ASSERT_GE(places->all()[i - 1].population, places->all()[i].population);
    const struct {
        const char* name;
        Coordinate where;
    } cities[] = {{"Tokyo", {35.69, 139.69}}, {"Barcelona", {41.39, 2.16}}, {"Sabadell", {41.54, 2.11}}};
    for (const auto& city : cities) {
        const QPointF expected = MapViewport::project(city.where);
        // The box is a thousandth of the world wide, about 0.36° of longitude. Other cities may
        // share it, so the name need only be among those found.
        const QRectF near(expected - QPointF(0.0005, 0.0005), QSizeF(0.001, 0.001));
        EXPECT_TRUE(namesOf(*places, places->within(near, 100'000)).contains(QString::fromUtf8(city.name)))
            << city.name;
    }
}
