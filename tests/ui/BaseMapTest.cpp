#include "ui/BaseMap.h"
#include "ui/MapViewport.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

#include <QtEndian>

using namespace sandlark;

namespace {

QByteArray varint(quint64 value)
{
    QByteArray out;
    do {
        char byte = char(value & 0x7F);
        value >>= 7;
        if (value)
            byte = char(byte | 0x80);
        out.append(byte);
    } while (value);
    return out;
}

QByteArray zigzag(qint64 value)
{
    return varint((quint64(value) << 1) ^ quint64(value >> 63));
}

QByteArray float64(double value)
{
    QByteArray out(8, '\0');
    qToLittleEndian(value, out.data());
    return out;
}

// One square polygon from 10° W to 10° E and 10° S to 10° N, on a grid of one degree.
QByteArray squareMap()
{
    QByteArray data("SLBM\x01", 5);
    data += float64(1) + float64(1) + float64(-180) + float64(-90);
    data += varint(1) + varint(1) + varint(4);
    data += zigzag(170) + zigzag(80);
    data += zigzag(20) + zigzag(0);
    data += zigzag(0) + zigzag(20);
    data += zigzag(-20) + zigzag(0);
    return data;
}

// Land crossing 180° continues past the edge of the unit square, so the copies on either side count too.
bool isLand(const BaseMap::Level& level, const Coordinate& coordinate)
{
    for (const double copy : {-1.0, 0.0, 1.0}) {
        const QPointF point = MapViewport::project(coordinate) + QPointF(copy, 0);
        for (const BaseMap::Polygon& polygon : level) {
            if (polygon.bounds.contains(point) && polygon.path.contains(point))
                return true;
        }
    }
    return false;
}

} // namespace

TEST(BaseMapTest, ParsesPolygonsOnTheirGridIntoWorldPoints)
{
    const std::optional<BaseMap::Level> level = BaseMap::parse(squareMap());
    ASSERT_TRUE(level);
    ASSERT_EQ(level->size(), 1);
    EXPECT_TRUE(isLand(*level, {0, 0}));
    EXPECT_TRUE(isLand(*level, {9, -9}));
    EXPECT_FALSE(isLand(*level, {11, 0}));
    const QRectF expected(MapViewport::project({10, -10}), MapViewport::project({-10, 10}));
    EXPECT_NEAR(level->front().bounds.left(), expected.left(), 1e-12);
    EXPECT_NEAR(level->front().bounds.bottom(), expected.bottom(), 1e-12);
}

TEST(BaseMapTest, MalformedInputIsRejectedAsAWhole)
{
    const QByteArray good = squareMap();
    const QByteArray cases[] = {
        {},
        QByteArray("SLBX\x01", 5) + good.mid(5),
        QByteArray("SLBM\x02", 5) + good.mid(5),
        good.left(good.size() - 1),
        good + QByteArray(1, '\0'),
        good.left(37) + varint(1'000'000'000) + good.mid(38), // more polygons than the input can hold
    };
    for (const QByteArray& data : cases)
        EXPECT_FALSE(BaseMap::parse(data)) << data.toHex().toStdString();
}

TEST(BaseMapTest, TheBundledLandKnowsContinentsFromOceans)
{
    const std::shared_ptr<const BaseMap> map = BaseMap::loadBundled();
    ASSERT_FALSE(map->coarse().isEmpty());
    ASSERT_FALSE(map->detailed().isEmpty());
    for (const BaseMap::Level* level : {&map->coarse(), &map->detailed()}) {
        EXPECT_TRUE(isLand(*level, {40.4168, -3.7038}));   // Madrid
        EXPECT_TRUE(isLand(*level, {39.7392, -104.9903})); // Denver
        EXPECT_TRUE(isLand(*level, {-25.0, 134.0}));       // central Australia
        EXPECT_FALSE(isLand(*level, {30.0, -40.0}));       // the North Atlantic
        EXPECT_FALSE(isLand(*level, {-10.0, -140.0}));     // the South Pacific
        EXPECT_FALSE(isLand(*level, {41.5, 51.0}));        // the Caspian Sea, a hole in the land
        // Land across 180° and round the South Pole, and no stray fill between.
        EXPECT_TRUE(isLand(*level, {66.0, -175.0})); // Chukotka
        EXPECT_TRUE(isLand(*level, {66.0, 170.0}));  // the Russian Far East
        EXPECT_TRUE(isLand(*level, {-80.0, 0.0}));   // Antarctica
        EXPECT_TRUE(isLand(*level, {-75.0, 100.0}));
        EXPECT_FALSE(isLand(*level, {70.9, 0.0}));     // the Norwegian Sea
        EXPECT_FALSE(isLand(*level, {-16.5, 0.0}));    // the South Atlantic
        EXPECT_FALSE(isLand(*level, {-60.0, -100.0})); // the Southern Ocean
    }
    EXPECT_GT(map->detailed().size(), map->coarse().size());
    EXPECT_EQ(&map->levelForZoom(1), &map->coarse());
    EXPECT_EQ(&map->levelForZoom(12), &map->detailed());
}
