#include "map/BaseMap.h"
#include "map/MapViewport.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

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

// A grid 256 units wide in 2 x 2 cells of 128. Cell (0, 0) holds a square that no cell edge cuts; cell (1, 0) a
// rectangle cut along its left edge (x 128), where the land went on into the cell beside it. One border line.
QByteArray smallMap(quint64 version = 2, quint64 cells = 2, quint64 secondColumn = 1, quint64 firstRingPoints = 4)
{
    QByteArray data("SLBM", 4);
    data += char(version);
    data += varint(8) + varint(cells);
    data += varint(2);
    const QByteArray square = varint(firstRingPoints) + zigzag(10) + zigzag(10) + zigzag(90) + zigzag(0) + zigzag(0) +
                              zigzag(90) + zigzag(-90) + zigzag(0);
    data += varint(0) + varint(0) + varint(square.size()) + varint(1) + square;
    // Points start from the cell's corner.
    const QByteArray cut =
        varint(4) + zigzag(0) + zigzag(20) + zigzag(72) + zigzag(0) + zigzag(0) + zigzag(40) + zigzag(-72) + zigzag(0);
    data += varint(secondColumn) + varint(0) + varint(cut.size()) + varint(1) + cut;
    data += varint(1) + varint(2); // a new section: from (0, 0) again
    data += zigzag(28) + zigzag(120) + zigzag(50) + zigzag(0);
    return data;
}

QPointF grid(double x, double y)
{
    return {x / 256, y / 256};
}

// Land crossing 180° is kept in the cells of the one world, so one look is enough.
bool isLand(const BaseMap::Level& level, const Coordinate& coordinate)
{
    const QPointF point = MapViewport::project(coordinate);
    const BaseMap::Cell* cell = level.cellAt(int(point.x() * level.cellsAcross),
                                             std::min(int(point.y() * level.cellsAcross), level.cellsAcross - 1));
    return cell && cell->land.contains(point);
}

bool hasBorderWithin(const BaseMap::Level& level, const Coordinate& northWest, const Coordinate& southEast)
{
    const QRectF box(MapViewport::project(northWest), MapViewport::project(southEast));
    for (const BaseMap::Line& line : level.borders) {
        for (const QPointF& point : line.points) {
            if (box.contains(point))
                return true;
        }
    }
    return false;
}

} // namespace

TEST(BaseMapTest, ReadsProjectedCellsTheirCoastlinesAndBorders)
{
    const std::optional<BaseMap::Level> level = BaseMap::parse(smallMap());
    ASSERT_TRUE(level);
    EXPECT_EQ(level->cellsAcross, 2);
    ASSERT_EQ(level->cellCount(), 2);
    const BaseMap::Cell* square = level->cellAt(0, 0);
    const BaseMap::Cell* cut = level->cellAt(1, 0);
    ASSERT_TRUE(square && cut);
    EXPECT_FALSE(level->cellAt(0, 1));
    EXPECT_TRUE(square->land.contains(grid(50, 50)));
    EXPECT_FALSE(square->land.contains(grid(5, 50)));
    EXPECT_TRUE(cut->land.contains(grid(150, 40)));
    EXPECT_EQ(level->cellRect(1, 0), QRectF(0.5, 0, 0.5, 0.5));

    // A ring no cell edge cut is coastline all round; the cut edge of the other is none.
    ASSERT_EQ(square->coast.size(), 1);
    EXPECT_EQ(square->coast.front(),
              QPolygonF({grid(10, 10), grid(100, 10), grid(100, 100), grid(10, 100), grid(10, 10)}));
    ASSERT_EQ(cut->coast.size(), 1);
    EXPECT_EQ(cut->coast.front(), QPolygonF({grid(128, 20), grid(200, 20), grid(200, 60), grid(128, 60)}));

    ASSERT_EQ(level->borders.size(), 1);
    EXPECT_EQ(level->borders.front().points, QPolygonF({grid(28, 120), grid(78, 120)}));
    EXPECT_EQ(level->borders.front().bounds, QRectF(grid(28, 120), grid(78, 120)));
}

TEST(BaseMapTest, MalformedInputIsRejectedAsAWhole)
{
    const QByteArray good = smallMap();
    ASSERT_TRUE(BaseMap::parse(good));
    const struct {
        const char* what;
        QByteArray data;
    } cases[] = {
        {"empty", {}},
        {"other magic", QByteArray("SLBX", 4) + good.mid(4)},
        {"the unprojected first version", smallMap(1)},
        {"cells not a power of two", smallMap(2, 3)},
        {"a column beyond the grid", smallMap(2, 2, 2)},
        {"the same cell twice", smallMap(2, 2, 0)},
        {"a ring of two points", smallMap(2, 2, 1, 2)},
        {"truncated", good.left(good.size() - 1)},
        {"trailing bytes", good + QByteArray(1, '\0')},
        {"more cells than the input can hold", good.left(7) + varint(1'000'000'000) + good.mid(8)},
        {"a cell's bytes beyond the end", good.left(10) + varint(100'000) + good.mid(11)},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(BaseMap::parse(c.data)) << c.what;
}

TEST(BaseMapTest, CheckedWhenReadAMalformedCellHoldsNoLandAndTheOthersStay)
{
    // The first cell's ring has two points only: the whole check refuses the data, the lazy one that cell.
    const QByteArray data = smallMap(2, 2, 1, 2);
    EXPECT_FALSE(BaseMap::parse(data));
    const std::optional<BaseMap::Level> level = BaseMap::parse(data, BaseMap::Checking::cellsWhenRead);
    ASSERT_TRUE(level);
    EXPECT_EQ(level->cellAt(0, 0), nullptr);
    EXPECT_EQ(level->cellAt(0, 0), nullptr); // and stays so
    ASSERT_TRUE(level->cellAt(1, 0));
    EXPECT_TRUE(level->cellAt(1, 0)->land.contains(grid(150, 40)));
    // The layout of the cells is still checked as a whole.
    const QByteArray good = smallMap();
    for (const QByteArray& broken : {good.left(good.size() - 1), smallMap(2, 2, 2), good + QByteArray(1, '\0')})
        EXPECT_FALSE(BaseMap::parse(broken, BaseMap::Checking::cellsWhenRead));
}

TEST(BaseMapTest, TheBundledDataKnowsContinentsFromOceansAtEveryLevel)
{
    const std::shared_ptr<const BaseMap> map = BaseMap::loadBundled();
    for (const BaseMap::Level* level : {&map->coarse(), &map->middle(), &map->detailed()}) {
        ASSERT_FALSE(level->isEmpty());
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
        // Borders: France and Spain along the Pyrenees, none in the open sea.
        EXPECT_TRUE(hasBorderWithin(*level, {43.5, -2.0}, {42.0, 3.0}));
        EXPECT_FALSE(hasBorderWithin(*level, {35.0, -45.0}, {25.0, -35.0}));
    }
    EXPECT_LT(map->coarse().cellCount(), map->middle().cellCount());
    EXPECT_LT(map->middle().cellCount(), map->detailed().cellCount());
    // At city scale the 1:10m data tells the city from the sea a few kilometres out.
    EXPECT_FALSE(isLand(map->detailed(), {41.33, 2.25}));
    EXPECT_TRUE(isLand(map->detailed(), {41.40, 2.16}));
    // Deep inland the land of a cell is all there is: no coastline.
    const QPointF inland = MapViewport::project({-25.0, 134.0});
    const BaseMap::Cell* outback = map->detailed().cellAt(int(inland.x() * map->detailed().cellsAcross),
                                                          int(inland.y() * map->detailed().cellsAcross));
    ASSERT_TRUE(outback);
    EXPECT_TRUE(outback->coast.isEmpty());
}

TEST(BaseMapTest, EachZoomHasItsLevelAndAnEmptyLevelGivesWayToACoarserOne)
{
    const std::shared_ptr<const BaseMap> map = BaseMap::loadBundled();
    EXPECT_EQ(&map->levelForZoom(1), &map->coarse());
    EXPECT_EQ(&map->levelForZoom(BaseMap::middleFromZoom), &map->middle());
    EXPECT_EQ(&map->levelForZoom(6.9), &map->middle());
    EXPECT_EQ(&map->levelForZoom(BaseMap::detailedFromZoom), &map->detailed());
    EXPECT_EQ(&map->levelForZoom(12), &map->detailed());

    const BaseMap partial(*BaseMap::parse(smallMap()), {}, {});
    EXPECT_EQ(&partial.levelForZoom(12), &partial.coarse());
    const BaseMap onlyDetailed({}, {}, *BaseMap::parse(smallMap()));
    EXPECT_EQ(&onlyDetailed.levelForZoom(1), &onlyDetailed.detailed());
}
