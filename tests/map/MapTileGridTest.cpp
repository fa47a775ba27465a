/*
 * Checks the arithmetic that links a view, a zoom level and numbered square tiles. One part lays
 * tiles over a viewport and gives their rectangles in view pixels; the other picks a whole server
 * level for a fractional zoom and converts between coordinates and tile numbers there. At level n
 * the world has 2^n columns and rows, counted from its north-west corner. Columns wrap round, rows
 * do not.
 */
#include "map/MapTileGrid.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sandlark;

TEST(MapTileGridTest, TilesCoverTheViewFromTheWorldsTopLeftCorner)
{
    // Zoom 1: the world is 512 pixels wide; a 512 x 256 view of its middle sees rows 0 and 1 half each.
    const MapViewport viewport(QSizeF(512, 256), {0, 0}, 1);
    // Tiles come row by row. The view ends exactly where column 1 does, and that shared edge adds
    // no further column.
    const QList<MapTile> tiles = MapTileGrid::covering(viewport, 256);
    ASSERT_EQ(tiles.size(), 4);
    EXPECT_EQ(tiles[0], (MapTile{0, 0, QRectF(0, -128, 256, 256)}));
    EXPECT_EQ(tiles[1], (MapTile{1, 0, QRectF(256, -128, 256, 256)}));
    EXPECT_EQ(tiles[3], (MapTile{1, 1, QRectF(256, 128, 256, 256)}));
}

TEST(MapTileGridTest, APartialTileAtEachEdgeAndTheMarginAreIncluded)
{
    MapViewport viewport(QSizeF(300, 200), {0, 0}, 4);
    // The fractional shift keeps the tile edges off the view's edges. Two columns and two rows are
    // then enough, 4 tiles in all, and the margin makes it 4 x 4 = 16.
    viewport.panBy(QPointF(-10.5, 3.25));
    const QList<MapTile> tiles = MapTileGrid::covering(viewport, 256);
    const QList<MapTile> withMargin = MapTileGrid::covering(viewport, 256, 1);
    QRectF covered;
    for (const MapTile& tile : tiles)
        covered = covered.united(tile.rect);
    EXPECT_TRUE(covered.contains(QRectF(0, 0, 300, 200)));
    // At most one partly hidden tile may stick out on each side, so the excess stays below two
    // tile widths.
    EXPECT_LT(covered.width() - 300, 2 * 256);
    const int columns = int(std::lround(covered.width() / 256));
    const int rows = int(std::lround(covered.height() / 256));
    EXPECT_EQ(tiles.size(), columns * rows);
    EXPECT_EQ(withMargin.size(), (columns + 2) * (rows + 2));
    // Neighbours meet exactly: the same tile found through its neighbour's rectangle.
    for (const MapTile& tile : tiles)
        EXPECT_DOUBLE_EQ(tile.rect.left() - tiles.front().rect.left(), (tile.column - tiles.front().column) * 256.0);
}

TEST(MapTileGridTest, ServerLevelsAreTheNextWholeLevelWithinTheServersRange)
{
    // A fractional zoom rounds up, 3.2 to 4, so that tiles are shrunk rather than enlarged; the
    // result is then held between 0 and the maximum, as 8.5 with a maximum of 6 shows.
    const struct {
        double zoom;
        int maximum;
        int level;
    } cases[] = {{0, 19, 0},     {-1, 19, 0},  {3, 19, 3},     {3.2, 19, 4},
                 {11.6, 19, 12}, {19, 19, 19}, {19.5, 19, 19}, {8.5, 6, 6}};
    for (const auto& c : cases)
        EXPECT_EQ(MapTileGrid::serverLevelFor(c.zoom, c.maximum), c.level) << c.zoom << " " << c.maximum;
    EXPECT_DOUBLE_EQ(MapTileGrid::serverTilePixels(4, 4), 256);
    EXPECT_DOUBLE_EQ(MapTileGrid::serverTilePixels(3, 4), 128);
    // Each level doubles the scale, so a level 4 tile at zoom 3.2 is 256 x 2^-0.8, about 147
    // pixels wide.
    EXPECT_NEAR(MapTileGrid::serverTilePixels(3.2, 4), 256 * std::exp2(-0.8), 1e-9);
}

TEST(MapTileGridTest, ColumnsWrapRoundTheWorldAndRowsEndAtThePoles)
{
    const struct {
        int column;
        int level;
        int wrapped;
    } columns[] = {{0, 0, 0}, {-1, 0, 0}, {-1, 2, 3}, {4, 2, 0}, {5, 2, 1}, {-9, 3, 7}, {1000, 10, 1000}};
    // The remainder must not be negative: -9 at level 3 has to give 7, where the % operator would
    // give -1.
    for (const auto& c : columns)
        EXPECT_EQ(MapTileGrid::wrappedColumn(c.column, c.level), c.wrapped) << c.column << " " << c.level;
    EXPECT_FALSE(MapTileGrid::hasRow(-1, 2));
    EXPECT_TRUE(MapTileGrid::hasRow(0, 2));
    EXPECT_TRUE(MapTileGrid::hasRow(3, 2));
    EXPECT_FALSE(MapTileGrid::hasRow(4, 2));
}

TEST(MapTileGridTest, ACoordinatesTileAndATilesCornerAtAServerLevel)
{
    // These include points on the edges: the equator at level 3 falls on the line between rows 3
    // and 4 and belongs to 4, while latitudes near the poles end up in the first or last row.
    const struct {
        Coordinate where;
        int level;
        QPoint tile;
    } cases[] = {
        {{41.3874, 2.1686}, 0, {0, 0}},         {{41.3874, 2.1686}, 1, {1, 0}},
        {{41.3874, 2.1686}, 12, {2072, 1529}},  {{41.3874, 2.1686}, 19, {265302, 195819}},
        {{-33.8688, 151.2093}, 10, {942, 614}}, {{0, -180}, 3, {0, 4}},
        {{89.9, 179.9999}, 4, {15, 0}},         {{-89.9, 0}, 4, {8, 15}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MapTileGrid::tileAt(c.where, c.level), c.tile) << c.level;
        // The tile's corners enclose the coordinate: north-west corner, and the south-east one (the next tile's).
        const Coordinate northWest = MapTileGrid::tileCorner(c.tile.x(), c.tile.y(), c.level);
        // For the last column, x + 1 is the world's eastern edge and must give 180°, not wrap
        // round to -180°.
        const Coordinate southEast = MapTileGrid::tileCorner(c.tile.x() + 1, c.tile.y() + 1, c.level);
        // The tiles end at maximumLatitude, so a point nearer the pole is compared as if it lay on
        // that edge. The tolerance below allows for rounding there.
        const double latitude =
            std::clamp(c.where.latitude, -MapViewport::maximumLatitude, MapViewport::maximumLatitude);
        EXPECT_LE(northWest.longitude, c.where.longitude);
        EXPECT_GE(southEast.longitude, c.where.longitude);
        EXPECT_GE(northWest.latitude + 1e-9, latitude);
        EXPECT_LE(southEast.latitude - 1e-9, latitude);
    }
    const Coordinate origin = MapTileGrid::tileCorner(0, 0, 5);
    EXPECT_NEAR(origin.latitude, MapViewport::maximumLatitude, 1e-9);
    EXPECT_DOUBLE_EQ(origin.longitude, -180);
    const Coordinate middle = MapTileGrid::tileCorner(16, 16, 5);
    EXPECT_NEAR(middle.latitude, 0, 1e-9);
    EXPECT_NEAR(middle.longitude, 0, 1e-9);
    // Round trip: a point between a tile's corners lies in that tile.
    for (const QPoint tile : {QPoint(2072, 1529), QPoint(0, 4095), QPoint(4095, 0)}) {
        const Coordinate a = MapTileGrid::tileCorner(tile.x(), tile.y(), 12);
        const Coordinate b = MapTileGrid::tileCorner(tile.x() + 1, tile.y() + 1, 12);
        // The mean of two latitudes is not the tile's middle in the projection, but it lies
        // strictly between its edges, which is enough. Column and row 4095 are the last at level
        // 12.
        const Coordinate between{(a.latitude + b.latitude) / 2, (a.longitude + b.longitude) / 2};
        EXPECT_EQ(MapTileGrid::tileAt(between, 12), tile);
    }
}
