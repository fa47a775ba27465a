/*
 * Checks the static helpers of MapTileGrid against numbers worked out by hand. covering() lists
 * the tiles under a viewport for a given tile size, serverLevelFor() and serverTilePixels() turn a
 * fractional zoom into a whole level and the size its tiles are drawn at, and wrappedColumn() and
 * hasRow() settle what a position outside the world stands for.
 */
#include "ui/MapTileGrid.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sandlark;

TEST(MapTileGridTest, TilesCoverTheViewFromTheWorldsTopLeftCorner)
{
    // Zoom 1: the world is 512 pixels wide; a 512 x 256 view of its middle sees rows 0 and 1 half each.
    const MapViewport viewport(QSizeF(512, 256), {0, 0}, 1);
    const QList<MapTile> tiles = MapTileGrid::covering(viewport, 256);
    ASSERT_EQ(tiles.size(), 4);
    // Tiles come row by row, so index 1 is the next column and index 3 the last tile. The world's
    // top edge lies at 128 - 256 = -128.
    EXPECT_EQ(tiles[0], (MapTile{0, 0, QRectF(0, -128, 256, 256)}));
    EXPECT_EQ(tiles[1], (MapTile{1, 0, QRectF(256, -128, 256, 256)}));
    EXPECT_EQ(tiles[3], (MapTile{1, 1, QRectF(256, 128, 256, 256)}));
}

TEST(MapTileGridTest, APartialTileAtEachEdgeAndTheMarginAreIncluded)
{
    MapViewport viewport(QSizeF(300, 200), {0, 0}, 4);
    viewport.panBy(QPointF(-10.5, 3.25));
    const QList<MapTile> tiles = MapTileGrid::covering(viewport, 256);
    const QList<MapTile> withMargin = MapTileGrid::covering(viewport, 256, 1);
    QRectF covered;
    for (const MapTile& tile : tiles)
        covered = covered.united(tile.rect);
    EXPECT_TRUE(covered.contains(QRectF(0, 0, 300, 200)));
    // Less than one tile may stick out on each side, so a whole column too many would fail here.
    EXPECT_LT(covered.width() - 300, 2 * 256);
    const int columns = int(std::lround(covered.width() / 256));
    const int rows = int(std::lround(covered.height() / 256));
    EXPECT_EQ(tiles.size(), columns * rows);
    // A margin of 1 adds a ring of tiles. At zoom 4 the world is 16 tiles high, so the extra rows
    // still exist.
    EXPECT_EQ(withMargin.size(), (columns + 2) * (rows + 2));
    // Neighbours meet exactly: the same tile found through its neighbour's rectangle.
    for (const MapTile& tile : tiles)
        EXPECT_DOUBLE_EQ(tile.rect.left() - tiles.front().rect.left(), (tile.column - tiles.front().column) * 256.0);
}

TEST(MapTileGridTest, ServerLevelsAreTheNextWholeLevelWithinTheServersRange)
{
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
    // A level 4 tile shown at zoom 3.2 shrinks to 256 * 2^-0.8, about 147 pixels.
    EXPECT_NEAR(MapTileGrid::serverTilePixels(3.2, 4), 256 * std::exp2(-0.8), 1e-9);
}

TEST(MapTileGridTest, ColumnsWrapRoundTheWorldAndRowsEndAtThePoles)
{
    const struct {
        int column;
        int level;
        // A level has 2^level columns: at level 3, column -9 becomes -9 + 16 = 7. A bare % would
        // give -1 there.
        int wrapped;
    } columns[] = {{0, 0, 0}, {-1, 0, 0}, {-1, 2, 3}, {4, 2, 0}, {5, 2, 1}, {-9, 3, 7}, {1000, 10, 1000}};
    for (const auto& c : columns)
        EXPECT_EQ(MapTileGrid::wrappedColumn(c.column, c.level), c.wrapped) << c.column << " " << c.level;
    EXPECT_FALSE(MapTileGrid::hasRow(-1, 2));
    EXPECT_TRUE(MapTileGrid::hasRow(0, 2));
    EXPECT_TRUE(MapTileGrid::hasRow(3, 2));
    EXPECT_FALSE(MapTileGrid::hasRow(4, 2));
}
