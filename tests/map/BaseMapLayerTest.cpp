/*
 * Paints a small made-up map into an image and checks both the pixels and how many tiles the layer
 * had to draw for it. The counter tilesDrawn only grows, so the tests compare it before and after
 * a step; the expected increase comes from MapTileGrid for the same viewport. Painting draws the
 * tiles in view, prepareAround those just outside it, and both fill the same store of kept tiles.
 */
#include "map/BaseMapLayer.h"
#include "map/MapTileGrid.h"

#include <gtest/gtest.h>

#include <QPainter>

using namespace sandlark;

namespace {

// Land from 10° W to 10° E and 10° S to 10° N, in one cell that covers the world.
std::shared_ptr<const BaseMap> squareLand()
{
    BaseMap::Cell cell;
    // The corners are given as latitude, then longitude: the north-west one first, then the
    // south-east one.
    cell.land.addRect(QRectF(MapViewport::project({10, -10}), MapViewport::project({-10, 10})).normalized());
    BaseMap::Level level;
    level.cellsAcross = 1;
    level.addCell(cell);
    // Only the coarse level holds data; the two empty ones give way to it at every zoom.
    return std::make_shared<const BaseMap>(level, BaseMap::Level{}, BaseMap::Level{});
}

class BaseMapLayerTest : public testing::Test {
protected:
    QImage paint()
    {
        QImage image(viewport.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        // Black marks what the layer left unpainted, so a pixel that is still black shows a gap.
        image.fill(Qt::black);
        QPainter painter(&image);
        layer.paint(painter, viewport, 1);
        return image;
    }

    int visibleTiles() const { return int(MapTileGrid::covering(viewport, BaseMapLayer::tilePixels).size()); }

    BaseMapLayer layer{squareLand()};
    MapViewport viewport{QSizeF(600, 400), {0, 0}, 5};
};

} // namespace

TEST_F(BaseMapLayerTest, DrawsLandAndWaterOverTheWholeView)
{
    const QImage image = paint();
    const QColor land = image.pixelColor(viewport.pointFor({0, 0}).toPoint());
    const QColor water = image.pixelColor(viewport.pointFor({0, 14}).toPoint());
    EXPECT_NE(land, water);
    EXPECT_EQ(image.pixelColor(viewport.pointFor({5, -5}).toPoint()), land);
    EXPECT_EQ(image.pixelColor(viewport.pointFor({-12, 0}).toPoint()), water);
    for (const QPoint corner : {QPoint(0, 0), QPoint(599, 0), QPoint(0, 399), QPoint(599, 399)})
        EXPECT_NE(image.pixelColor(corner), QColor(Qt::black)) << corner.x() << "," << corner.y();
}

TEST_F(BaseMapLayerTest, PanningOnlyPlacesTheKeptTilesAnew)
{
    paint();
    EXPECT_EQ(layer.tilesDrawn(), visibleTiles());
    paint();
    EXPECT_EQ(layer.tilesDrawn(), visibleTiles()); // the same view again draws nothing

    // The budget of 1000 exceeds the ring, so one call finishes it and returns false: nothing is
    // left to prepare.
    EXPECT_FALSE(layer.prepareAround(viewport, 1, 1000)); // the ring of tiles around the view
    const int prepared = layer.tilesDrawn();
    viewport.panBy(QPointF(120, -90)); // less than a tile: every tile now seen was prepared
    const QImage image = paint();
    EXPECT_EQ(layer.tilesDrawn(), prepared);
    // The land moved with the view.
    const QColor land = image.pixelColor(viewport.pointFor({0, 0}).toPoint());
    EXPECT_EQ(image.pixelColor(viewport.pointFor({3, 3}).toPoint()), land);
    EXPECT_NE(image.pixelColor(viewport.pointFor({0, -11}).toPoint()), land);
}

TEST_F(BaseMapLayerTest, PreparingAheadKeepsToItsBudget)
{
    paint();
    const int visible = layer.tilesDrawn();
    EXPECT_TRUE(layer.prepareAround(viewport, 1, 3));
    EXPECT_EQ(layer.tilesDrawn(), visible + 3);
    // Each call draws at most three tiles, and the loop ends when one reports that no work
    // remains.
    while (layer.prepareAround(viewport, 1, 3)) {
    }
    // With a margin of 1 the count includes the tiles in view, so it matches the running total
    // since the first paint.
    const int ring = int(MapTileGrid::covering(viewport, BaseMapLayer::tilePixels, 1).size());
    EXPECT_EQ(layer.tilesDrawn(), ring);
    EXPECT_FALSE(layer.prepareAround(viewport, 1, 3));
    EXPECT_EQ(layer.tilesDrawn(), ring);
}

TEST_F(BaseMapLayerTest, ANewZoomOrPixelRatioStartsAfresh)
{
    paint();
    const int first = layer.tilesDrawn();
    viewport.zoomBy(1, QPointF(300, 200));
    paint();
    EXPECT_EQ(layer.tilesDrawn(), first + visibleTiles());
    // The tiles of the old zoom are gone; only those of the new view are kept.
    EXPECT_EQ(layer.keptTiles(), visibleTiles());

    QImage image(1200, 800, QImage::Format_ARGB32_Premultiplied);
    // At ratio 2 the 1200 x 800 pixels measure 600 x 400 in painter coordinates, so the same
    // viewport fits, yet every visible tile has to be drawn again.
    image.setDevicePixelRatio(2);
    QPainter painter(&image);
    const int before = layer.tilesDrawn();
    layer.paint(painter, viewport, 2);
    EXPECT_EQ(layer.tilesDrawn(), before + visibleTiles());
}

TEST_F(BaseMapLayerTest, KeepsNoMoreThanItsLimitWhenTravellingFar)
{
    // At zoom 5 the world is 8192 pixels wide, so 60 steps of 400 pixels go almost three times
    // round it. The limit is checked after each step, when painting and preparing have both added
    // tiles.
    for (int step = 0; step < 60; ++step) {
        viewport.panBy(QPointF(400, 0));
        paint();
        layer.prepareAround(viewport, 1, 1000);
        ASSERT_LE(layer.keptTiles(), BaseMapLayer::maximumKeptTiles);
    }
    const int drawn = layer.tilesDrawn();
    paint(); // the view of the moment is among the kept tiles
    EXPECT_EQ(layer.tilesDrawn(), drawn);
}

TEST(BaseMapLayerWithoutDataTest, ShowsWaterOnly)
{
    BaseMapLayer layer(nullptr);
    const MapViewport viewport(QSizeF(300, 200), {0, 0}, 3);
    QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    layer.paint(painter, viewport, 1);
    EXPECT_EQ(image.pixelColor(10, 10), image.pixelColor(150, 100));
    EXPECT_NE(image.pixelColor(150, 100), QColor(Qt::black));
}
