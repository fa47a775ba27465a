/*
 * Checks the arithmetic behind the map view and its scale bar. The viewport tests go through two
 * steps and back: coordinates are projected onto a unit square whose y grows southwards, and the
 * view's centre, zoom and size turn that square into pixels. Most expectations are round trips or
 * fixed points, such as the coordinate under a pointer before and after a pan or zoom, so they
 * hold without repeating the projection's formula. The scale tests compare the chosen bar with
 * distances worked out by hand.
 */
#include "map/MapViewport.h"
#include "map/MapScale.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sandlark;

namespace {

constexpr Coordinate barcelona{41.3874, 2.1686};

// The tolerance is in degrees. Longitudes are compared as plain numbers, so -180 and 180 count as
// different here.
void expectNear(const Coordinate& actual, const Coordinate& expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.latitude, expected.latitude, tolerance);
    EXPECT_NEAR(actual.longitude, expected.longitude, tolerance);
}

} // namespace

TEST(MapViewportTest, ProjectionMapsKnownPointsOfTheUnitSquare)
{
    EXPECT_EQ(MapViewport::project({0, 0}), QPointF(0.5, 0.5));
    EXPECT_NEAR(MapViewport::project({0, -180}).x(), 0, 1e-12);
    EXPECT_NEAR(MapViewport::project({MapViewport::maximumLatitude, 0}).y(), 0, 1e-9);
    EXPECT_NEAR(MapViewport::project({-MapViewport::maximumLatitude, 0}).y(), 1, 1e-9);
    // Beyond the limits the projection is clamped rather than infinite.
    EXPECT_NEAR(MapViewport::project({90, 0}).y(), 0, 1e-9);
    // An x of 1.25 lies one whole world past 0.25, and 0.25 * 360 - 180 gives -90, so longitudes
    // must wrap instead of running on to 270.
    expectNear(MapViewport::unproject({1.25, 0.5}), {0, -90});
}

TEST(MapViewportTest, PixelsAndCoordinatesRoundTripAtSeveralZoomLevels)
{
    const Coordinate points[] = {barcelona, {37.7749, -122.4194}, {-33.8688, 151.2093}, {64.1466, -21.9426}};
    for (const double zoom : {0.0, 3.0, 8.5, 13.0, 19.0}) {
        const MapViewport viewport(QSizeF(640, 480), barcelona, zoom);
        for (const Coordinate& point : points) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << " at " << point.latitude << "," << point.longitude);
            expectNear(viewport.coordinateAt(viewport.pointFor(point)), point, 1e-7);
        }
        const QPointF pixel(17, 401);
        const QPointF back = viewport.pointFor(viewport.coordinateAt(pixel));
        // The world is 256 pixels wide at zoom 0, and pixel 17 lies 303 left of the middle, more
        // than half a world, so a nearer copy answers. At zoom 3 half a world is already 1024
        // pixels.
        if (zoom > 0) { // at zoom 0 the world is narrower than the view, and a pixel may lie on another copy
            EXPECT_NEAR(back.x(), pixel.x(), 1e-6);
            EXPECT_NEAR(back.y(), pixel.y(), 1e-6);
        }
    }
}

TEST(MapViewportTest, TheCentreIsInTheMiddleOfTheView)
{
    const MapViewport viewport(QSizeF(400, 250), barcelona, 12);
    EXPECT_NEAR(viewport.pointFor(barcelona).x(), 200, 1e-6);
    EXPECT_NEAR(viewport.pointFor(barcelona).y(), 125, 1e-6);
    expectNear(viewport.center(), barcelona);
}

TEST(MapViewportTest, PointsAcrossTheAntimeridianUseTheNearestCopyOfTheWorld)
{
    // At zoom 6 the world is 256 * 64 = 16384 pixels wide, about 45.5 per degree. The point one
    // degree east belongs near x = 245.5; without the wrap it would land some 16000 pixels to the
    // left.
    const MapViewport viewport(QSizeF(400, 400), {0, 179.5}, 6);
    const QPointF east = viewport.pointFor({0, -179.5});
    EXPECT_GT(east.x(), 200);
    EXPECT_LT(east.x(), 400);
    expectNear(viewport.coordinateAt(east), {0, -179.5}, 1e-9);
}

TEST(MapViewportTest, SetRegionFitsTheWholeSpan)
{
    for (const QSizeF size : {QSizeF(480, 250), QSizeF(250, 480), QSizeF(300, 300)}) {
        MapViewport viewport;
        // The size comes before the region, because the zoom that fits a span depends on it.
        viewport.setSize(size);
        viewport.setRegion(barcelona, {0.1, 0.1});
        const MapSpan span = viewport.span();
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        expectNear(viewport.center(), barcelona);
        // The tighter dimension shows the requested span (the latitudes up to the asymmetry of the projection).
        EXPECT_GE(span.latitudeDelta, 0.1 - 1e-6);
        EXPECT_GE(span.longitudeDelta, 0.1 - 1e-9);
        // The two lower bounds alone would also pass for a view zoomed much too far out. One
        // dimension has to match the request closely.
        EXPECT_TRUE(std::abs(span.latitudeDelta - 0.1) < 1e-6 || std::abs(span.longitudeDelta - 0.1) < 1e-9);
    }
}

TEST(MapViewportTest, PanningMovesTheContentWithThePointer)
{
    MapViewport viewport(QSizeF(400, 300), barcelona, 10);
    const Coordinate underPointer = viewport.coordinateAt({100, 100});
    // The content follows the drag: what was at (100, 100) is found at (100 + 50, 100 - 30).
    viewport.panBy({50, -30});
    expectNear(viewport.coordinateAt({150, 70}), underPointer, 1e-9);
}

TEST(MapViewportTest, ZoomKeepsTheCoordinateUnderTheAnchor)
{
    MapViewport viewport(QSizeF(400, 300), barcelona, 10);
    const Coordinate anchored = viewport.coordinateAt({300, 50});
    viewport.zoomBy(1.5, {300, 50});
    EXPECT_DOUBLE_EQ(viewport.zoom(), 11.5);
    expectNear(viewport.coordinateAt({300, 50}), anchored, 1e-9);
    // Steps past either end stop exactly at the limit, hence the exact comparisons.
    viewport.zoomBy(100, {300, 50});
    EXPECT_EQ(viewport.zoom(), MapViewport::maximumZoom);
    viewport.zoomBy(-100, {300, 50});
    EXPECT_EQ(viewport.zoom(), MapViewport::minimumZoom);
}

TEST(MapViewportTest, RecentringKeepsTheZoomAndTheLongitudeSpan)
{
    MapViewport viewport(QSizeF(480, 250), barcelona, 0);
    viewport.setRegion(barcelona, {0.1, 0.1});
    const MapViewport moved = viewport.recentredOn({48.8566, 2.3522});
    EXPECT_EQ(moved.zoom(), viewport.zoom());
    // Longitude is linear across the projection, so an equal zoom gives an equal span. Latitude is
    // not, so its span may differ at the new centre.
    EXPECT_NEAR(moved.span().longitudeDelta, viewport.span().longitudeDelta, 1e-12);
    expectNear(moved.center(), {48.8566, 2.3522});
    expectNear(viewport.center(), barcelona); // the original is untouched
}

TEST(MapViewportTest, TheViewNeverShowsSpaceBeyondThePoles)
{
    // Half the view is 200 of 1024 pixels, about 0.195 of the world, so the centre cannot stay as
    // near the top edge as 84 degrees asks.
    MapViewport viewport(QSizeF(400, 400), {84, 0}, 2); // world of 1024 pixels
    EXPECT_NEAR(viewport.visibleWorldRect().top(), 0, 1e-12);
    // The drag is longer than the whole world is high, so only the limit at the bottom edge can
    // stop it.
    viewport.panBy({0, -5000});
    EXPECT_NEAR(viewport.visibleWorldRect().bottom(), 1, 1e-12);
    viewport.setZoom(0); // world smaller than the view: centred
    EXPECT_DOUBLE_EQ(viewport.centerWorldPoint().y(), 0.5);
}

TEST(MapViewportTest, AClickIsAPressAndReleaseWithinTheSlop)
{
    struct Case {
        QPointF release;
        bool click;
    };
    // A release 2.8 off on both axes is about 3.96 away in a straight line and still a click,
    // though the axes add up to 5.6. A release 4.1 off on one axis is not.
    const Case cases[] = {
        {{10, 10}, true}, {{13, 10}, true}, {{12.8, 12.8}, true}, {{14.1, 10}, false}, {{10, 30}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(MapViewport::isClick({10, 10}, c.release), c.click) << c.release.x() << "," << c.release.y();
}

TEST(MapScaleTest, PicksTheLongestRoundDistanceThatFits)
{
    struct Case {
        double metersPerPixel;
        double meters;
        const char* label;
    };
    // With 100 pixels to fill, 9 metres per pixel offers 900 m, so 500 m is chosen; 10 offers
    // exactly 1 km, which still fits; 19.9 offers 1990 m, just short of 2 km.
    const Case cases[] = {
        {9, 500, "500 m"}, {10, 1000, "1 km"}, {19.9, 1000, "1 km"}, {30, 2000, "2 km"}, {900, 50000, "50 km"}};
    for (const Case& c : cases) {
        const MapScaleBar bar = MapScale::barFor(c.metersPerPixel, 100);
        EXPECT_EQ(bar.meters, c.meters) << c.metersPerPixel;
        EXPECT_EQ(bar.label, QString::fromLatin1(c.label));
        EXPECT_NEAR(bar.pixels, c.meters / c.metersPerPixel, 1e-9);
    }
    // A scale of zero has no distance to show and gives the default bar.
    EXPECT_EQ(MapScale::barFor(0, 100), MapScaleBar{});
}
