/*
 * Drives a LocationMapView with synthetic mouse, wheel and selection input, then checks what it
 * reports, where its region ends up and which pixels it paints. A selection goes in through
 * syncAnnotation() as a coordinate, an identity and a flag that asks for recentring. While a
 * recentre is animated, viewport() is the region on screen and restingViewport() the one it will
 * end on, so tests of the destination read the latter. Painting is checked by grabbing the widget
 * into an image and sampling it at points that the viewport computes for known coordinates.
 */
#include "ui/location/LocationMapView.h"
#include "map/MapOverlay.h"
#include "ui/widgets/Contrast.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QLineF>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

using namespace sandlark;

namespace {

constexpr Coordinate paris{48.8566, 2.3522};
constexpr Coordinate lisbon{38.7223, -9.1393};

// The tolerance is in degrees: 1e-9 of a degree of latitude is about a tenth of a millimetre on
// the ground, so the default allows for rounding and nothing more.
void expectNear(const Coordinate& actual, const Coordinate& expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.latitude, expected.latitude, tolerance);
    EXPECT_NEAR(actual.longitude, expected.longitude, tolerance);
}

// The fixture's map is shown at 480 by 250 with the bundled base map. The tests rely on that size:
// its middle is (240, 125), and it is wider than high.
class LocationMapViewTest : public testing::Test {
protected:
    LocationMapViewTest() : map(BaseMap::loadBundled())
    {
        map.resize(480, 250);
        map.show(); // delivers the resize
    }

    // A spy keeps each emission as a list of QVariants, so the coordinate has to be unwrapped from
    // the first argument.
    QList<Coordinate> selectedCoordinates(QSignalSpy& spy) const
    {
        QList<Coordinate> coordinates;
        for (const QList<QVariant>& arguments : spy)
            coordinates.append(arguments.at(0).value<Coordinate>());
        return coordinates;
    }

    // The angle is in eighths of a degree, so 120 is one notch of 15 degrees on a common wheel.
    // The pixel delta stays empty, which leaves the angle as the sole measure of the turn.
    // sendEvent() delivers the event before it returns, so the caller can check the zoom straight
    // away.
    void sendWheel(QPoint position, int angle, Qt::KeyboardModifiers modifiers)
    {
        QWheelEvent event(position, map.mapToGlobal(position), QPoint(), QPoint(0, angle), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&map, &event);
    }

    LocationMapView map;
};

} // namespace

TEST_F(LocationMapViewTest, StartsOnBarcelonaWithATenthOfADegreeInView)
{
    expectNear(map.viewport().center(), LocationMapView::initialCenter, 1e-9);
    const MapSpan span = map.viewport().span();
    EXPECT_NEAR(span.latitudeDelta, 0.1, 1e-6); // a wide map: the height is the tighter dimension
    EXPECT_FALSE(map.markerCoordinate());
    EXPECT_EQ(map.markerTitle(), QString());
}

TEST_F(LocationMapViewTest, TheInitialRegionFollowsTheLayoutUntilTheMapIsMoved)
{
    map.resize(200, 400);
    EXPECT_NEAR(map.viewport().span().longitudeDelta, 0.1, 1e-9); // now the width is the tighter one
    // Zooming counts as moving the map. From here on a resize must keep the zoom instead of
    // fitting a tenth of a degree into the new size again.
    map.zoomIn();
    const double zoom = map.viewport().zoom();
    map.resize(480, 250);
    EXPECT_EQ(map.viewport().zoom(), zoom);
}

TEST_F(LocationMapViewTest, AClickReportsTheCoordinateUnderThePointerAndChangesNothing)
{
    QSignalSpy spy(&map, &LocationMapView::coordinateSelected);
    // A copy, not a reference, so the comparison after the click is with the region as it was
    // before.
    const MapViewport before = map.viewport();
    const QPoint point(100, 60);
    QTest::mouseClick(&map, Qt::LeftButton, Qt::NoModifier, point);
    ASSERT_EQ(spy.size(), 1);
    expectNear(selectedCoordinates(spy).front(), before.coordinateAt(point));
    EXPECT_EQ(map.viewport(), before);
    EXPECT_FALSE(map.markerCoordinate()); // the receiver decides about the selection
}

TEST_F(LocationMapViewTest, ADragPansTheMapAndIsNoClick)
{
    QSignalSpy spy(&map, &LocationMapView::coordinateSelected);
    const Coordinate grabbed = map.viewport().coordinateAt({200, 100});
    QTest::mousePress(&map, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
    QTest::mouseMove(&map, QPoint(230, 110));
    QTest::mouseMove(&map, QPoint(260, 140));
    QTest::mouseRelease(&map, Qt::LeftButton, Qt::NoModifier, QPoint(260, 140));
    EXPECT_EQ(spy.size(), 0);
    // The coordinate grabbed at the press has to be under the pointer at the release. The movement
    // made before the map recognised the drag must therefore be part of the pan, or the map would
    // lag behind by that much.
    expectNear(map.viewport().coordinateAt({260, 140}), grabbed, 1e-9);
}

TEST_F(LocationMapViewTest, AJitterWithinTheSlopIsStillAClick)
{
    QSignalSpy spy(&map, &LocationMapView::coordinateSelected);
    const MapViewport before = map.viewport();
    QTest::mousePress(&map, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
    // A move of 2 pixels across and 1 down stays within the slop. The map must not pan by even
    // that much, as the exact comparison of the viewports below shows.
    QTest::mouseMove(&map, QPoint(202, 101));
    QTest::mouseRelease(&map, Qt::LeftButton, Qt::NoModifier, QPoint(202, 101));
    EXPECT_EQ(spy.size(), 1);
    EXPECT_EQ(map.viewport(), before);
}

TEST_F(LocationMapViewTest, TheWheelWithAModifierAndTheButtonsZoom)
{
    const double start = map.viewport().zoom();
    // Without focus or a modifier the wheel is left alone, so the zoom must stay as it was.
    sendWheel(QPoint(240, 125), 120, Qt::NoModifier);
    EXPECT_DOUBLE_EQ(map.viewport().zoom(), start) << "the map has no focus";
    sendWheel(QPoint(240, 125), 120, Qt::ControlModifier);
    // One notch is half a level. The two notches back that follow take off a whole level, which
    // gives start + 0.5 - 1 = start - 0.5.
    EXPECT_DOUBLE_EQ(map.viewport().zoom(), start + 0.5);
    sendWheel(QPoint(240, 125), -240, Qt::AltModifier);
    EXPECT_DOUBLE_EQ(map.viewport().zoom(), start - 0.5);

    // The buttons are looked up by object name, so renaming them in the view breaks this test. The
    // ASSERT stops it before a null pointer is used.
    auto* zoomIn = map.findChild<QToolButton*>(QStringLiteral("zoomInButton"));
    auto* zoomOut = map.findChild<QToolButton*>(QStringLiteral("zoomOutButton"));
    ASSERT_TRUE(zoomIn && zoomOut);
    zoomIn->click();
    // A button steps by a whole level: start - 0.5 + 1 = start + 0.5, and two clicks on the other
    // button then give start - 1.5.
    EXPECT_DOUBLE_EQ(map.viewport().zoom(), start + 0.5);
    zoomOut->click();
    zoomOut->click();
    EXPECT_DOUBLE_EQ(map.viewport().zoom(), start - 1.5);
}

// Zooms the map in to street scale or closer, where a new selection keeps the zoom.
void zoomToStreets(LocationMapView& map)
{
    // The loop ends only if streetZoom lies within the zoom range of the map. The last step may
    // overshoot it by less than a level.
    while (map.viewport().zoom() < LocationMapView::streetZoom)
        map.zoomIn();
}

TEST_F(LocationMapViewTest, ANewSelectionPlacesTheMarkerAndRecentresKeepingTheZoom)
{
    // The map has to be at street scale first: from far out a recentre changes the zoom and is not
    // animated, and both checks below would fail.
    zoomToStreets(map);
    const double zoom = map.viewport().zoom();
    map.syncAnnotation(paris, QUuid::createUuid(), true);
    ASSERT_TRUE(map.markerCoordinate());
    EXPECT_EQ(*map.markerCoordinate(), paris);
    EXPECT_EQ(map.markerTitle(), QStringLiteral("Selected Location"));
    EXPECT_EQ(map.accessibleDescription(), QStringLiteral("Selected location"));
    EXPECT_TRUE(map.isAnimating());
    // The animation has just begun, so viewport() would not be at Paris yet; the resting viewport
    // already is.
    expectNear(map.restingViewport().center(), paris, 1e-9);
    EXPECT_EQ(map.restingViewport().zoom(), zoom);
}

TEST_F(LocationMapViewTest, TheSameSelectionIsHandledOnlyOnce)
{
    const QUuid selection = QUuid::createUuid();
    // The selection counts as handled even though it asked for no recentring. That is why the
    // second call with the same identity leaves the map alone although its flag is true.
    map.syncAnnotation(paris, selection, false);
    const MapViewport before = map.viewport();
    // The map was moved by the user meanwhile; the same selection again must not bring it back.
    map.syncAnnotation(paris, selection, true);
    EXPECT_FALSE(map.isAnimating());
    EXPECT_EQ(map.restingViewport(), before);
    EXPECT_EQ(*map.markerCoordinate(), paris);

    // The marker still follows the coordinate on every update, without moving the map.
    map.syncAnnotation(lisbon, selection, true);
    EXPECT_EQ(*map.markerCoordinate(), lisbon);
    EXPECT_EQ(map.restingViewport(), before);

    // A new identity with the same coordinate recentres again.
    map.syncAnnotation(lisbon, QUuid::createUuid(), true);
    expectNear(map.restingViewport().center(), lisbon, 1e-9);
}

TEST_F(LocationMapViewTest, ASelectionWithoutRecentringLeavesTheRegionAlone)
{
    const MapViewport before = map.viewport();
    map.syncAnnotation(paris, QUuid::createUuid(), false);
    EXPECT_EQ(*map.markerCoordinate(), paris);
    EXPECT_FALSE(map.isAnimating());
    EXPECT_EQ(map.restingViewport(), before);
}

TEST_F(LocationMapViewTest, ClearingRemovesTheMarkerAndForgetsTheSelection)
{
    const QUuid selection = QUuid::createUuid();
    map.syncAnnotation(paris, selection, false);
    // The flag asks for a recentre, but without a coordinate there is nowhere to go, so no
    // animation may start.
    map.syncAnnotation(std::nullopt, QUuid::createUuid(), true);
    EXPECT_FALSE(map.markerCoordinate());
    EXPECT_EQ(map.markerTitle(), QString());
    EXPECT_EQ(map.accessibleDescription(), QString());
    EXPECT_FALSE(map.isAnimating());

    // The identity was forgotten: even the old selection counts as new again.
    map.syncAnnotation(lisbon, selection, true);
    EXPECT_EQ(map.markerTitle(), QStringLiteral("Selected Location"));
    expectNear(map.restingViewport().center(), lisbon, 1e-9);
}

TEST_F(LocationMapViewTest, APlacePickedFromFarOutIsShownAtStreetScale)
{
    for (int i = 0; i < 12; ++i)
        map.zoomOut();
    ASSERT_LT(map.viewport().zoom(), 3) << "the world view";
    map.syncAnnotation(paris, QUuid::createUuid(), true);
    // The change from the world view is made at once, so viewport() can be checked directly
    // instead of the resting viewport.
    EXPECT_FALSE(map.isAnimating());
    expectNear(map.viewport().center(), paris, 1e-9);
    EXPECT_DOUBLE_EQ(map.viewport().zoom(), LocationMapView::streetZoom);
    // A click that only places the marker changes neither.
    map.syncAnnotation(lisbon, QUuid::createUuid(), false);
    expectNear(map.viewport().center(), paris, 1e-9);
}

TEST_F(LocationMapViewTest, TheZoomButtonsZoomAroundTheSelectedPlaceWhileItIsInView)
{
    for (int i = 0; i < 12; ++i)
        map.zoomOut();
    map.syncAnnotation(paris, QUuid::createUuid(), true); // at street scale, at once
    // The place off the middle but in view.
    map.setFocus();
    QTest::mousePress(&map, Qt::LeftButton, Qt::NoModifier, QPoint(240, 125));
    // The recentre left Paris in the middle of the map. Dragging from (240, 125) to (140, 90)
    // carries it 100 pixels left and 35 up, about 106 pixels from the middle.
    QTest::mouseMove(&map, QPoint(140, 90));
    QTest::mouseRelease(&map, Qt::LeftButton, Qt::NoModifier, QPoint(140, 90));
    const QPointF before = map.viewport().pointFor(paris);
    ASSERT_TRUE(QRectF(map.rect()).contains(before));
    // Near the middle, a zoom around the centre of the view would hardly move the place either,
    // and the checks below could not tell the two behaviours apart.
    ASSERT_GT(QLineF(before, QPointF(map.rect().center())).length(), 50);
    map.findChild<QToolButton*>(QStringLiteral("zoomInButton"))->click();
    const QPointF after = map.viewport().pointFor(paris);
    EXPECT_NEAR(after.x(), before.x(), 0.5);
    EXPECT_NEAR(after.y(), before.y(), 0.5);
    map.findChild<QToolButton*>(QStringLiteral("zoomOutButton"))->click();
    EXPECT_NEAR(map.viewport().pointFor(paris).x(), before.x(), 0.5);

    // Out of view, the middle of the view stays.
    map.syncAnnotation(lisbon, QUuid::createUuid(), false);
    // This has to hold for the rest to mean anything: with Lisbon in view, the zoom would go
    // around the marker and shift the middle.
    ASSERT_FALSE(QRectF(map.rect()).contains(map.viewport().pointFor(lisbon)));
    const Coordinate middle = map.viewport().center();
    map.zoomIn();
    expectNear(map.viewport().center(), middle, 1e-9);
}

TEST_F(LocationMapViewTest, TheUserStopsARecentreWhereItIs)
{
    zoomToStreets(map);
    map.syncAnnotation(paris, QUuid::createUuid(), true);
    ASSERT_TRUE(map.isAnimating());
    // Any zoom by the user ends the animation at the region reached so far; it neither jumps to
    // the destination nor carries on afterwards.
    map.zoomOut();
    EXPECT_FALSE(map.isAnimating());
    // The map starts at about 41.4° N and Paris lies at 48.9° N, so a latitude below 45 shows that
    // the view did not jump to the end.
    EXPECT_LT(map.viewport().center().latitude, 45); // stopped short of Paris
}

TEST_F(LocationMapViewTest, RendersLandWaterAndTheMarker)
{
    map.resize(640, 400);
    // Seven steps out in total bring the Balearic Sea and inland Spain into the same view as the
    // marker.
    map.zoomOut();
    for (int i = 0; i < 6; ++i)
        map.zoomOut();
    map.syncAnnotation(LocationMapView::initialCenter, QUuid::createUuid(), false);
    const QImage image = map.grab().toImage();
    // The result of save() is ignored, so a temporary folder that cannot be written to does not
    // fail the test.
    image.save(QDir::temp().filePath(QStringLiteral("sandlark-location-map.png"))); // for a look by eye
    const QPointF barcelona = map.viewport().pointFor(LocationMapView::initialCenter);
    const QPointF sea = map.viewport().pointFor({39.5, 5.0});   // the Balearic Sea
    const QPointF land = map.viewport().pointFor({41.0, -3.0}); // inland Spain
    const QColor seaColour = image.pixelColor(sea.toPoint());
    const QColor landColour = image.pixelColor(land.toPoint());
    EXPECT_NE(seaColour, landColour);
    // Comparing channels instead of exact colours lets the shades of the style change, as long as
    // water stays bluish and land warmer.
    EXPECT_GT(seaColour.blue(), seaColour.red());
    EXPECT_GT(landColour.red(), landColour.blue());
    // The balloon of the marker is system blue, above its tip.
    const QColor balloon = image.pixelColor((barcelona - QPointF(0, 14)).toPoint());
    EXPECT_EQ(balloon, QColor(0x00, 0x7A, 0xFF));
}

TEST_F(LocationMapViewTest, ADoubleClickZoomsInAtThePointer)
{
    QSignalSpy spy(&map, &LocationMapView::coordinateSelected);
    const MapViewport before = map.viewport();
    // The point is well away from the middle at (240, 125), so a zoom around the centre of the
    // view would fail the check of the coordinate under the pointer.
    const QPoint point(120, 80);
    const Coordinate underPointer = before.coordinateAt(point);
    QTest::mouseDClick(&map, Qt::LeftButton, Qt::NoModifier, point);
    EXPECT_DOUBLE_EQ(map.viewport().zoom(), before.zoom() + 1);
    expectNear(map.viewport().coordinateAt(point), underPointer, 1e-9);
    EXPECT_LE(spy.size(), 1); // at most the first click of the pair
}

TEST_F(LocationMapViewTest, ADarkPaletteDrawsTheDarkStyleAndAChangeRestylesTheMap)
{
    // The palette belongs to the whole application, so it has to be put back for the tests that
    // follow. The checks in between are EXPECTs, which carry on after a failure and so still reach
    // the restoring call.
    const QPalette original = QApplication::palette();
    for (int i = 0; i < 7; ++i)
        map.zoomOut();
    // Takes a fresh grab on each call, so the colours belong to the style in force at that moment.
    const auto seaAndLand = [this] {
        const QImage image = map.grab().toImage();
        return std::pair{image.pixelColor(map.viewport().pointFor({39.5, 5.0}).toPoint()),
                         image.pixelColor(map.viewport().pointFor({41.0, -3.0}).toPoint())};
    };
    EXPECT_EQ(map.style(), MapStyle::light());
    const auto [lightSea, lightLand] = seaAndLand();
    EXPECT_EQ(lightSea, MapStyle::light().water);

    // Only Window and WindowText differ from the original palette, so these two roles must be
    // enough to switch the map to its dark style.
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::WindowText, QColor(0xf2, 0xf2, 0xf2));
    QApplication::setPalette(dark);
    // Lets pending events for the palette change reach the map before its style is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(map.style(), MapStyle::dark());
    const auto [darkSea, darkLand] = seaAndLand();
    EXPECT_EQ(darkSea, MapStyle::dark().water);
    EXPECT_EQ(darkLand, MapStyle::dark().land);
    // Relative luminance runs from 0 for black to 1 for white, so both grounds have to be close to
    // black.
    EXPECT_LT(Contrast::relativeLuminance(darkSea), 0.05);
    EXPECT_LT(Contrast::relativeLuminance(darkLand), 0.05);

    QApplication::setPalette(original);
    QCoreApplication::processEvents();
    EXPECT_EQ(map.style(), MapStyle::light());
    EXPECT_EQ(seaAndLand().first, lightSea);
}

TEST(MapStyleTest, TheNamesAndTheScaleReadOnLandAndWaterInBothStyles)
{
    struct Case {
        const char* name;
        MapStyle style;
    };
    for (const Case& item : {Case{"light", MapStyle::light()}, Case{"dark", MapStyle::dark()}}) {
        for (const QColor& ground : {item.style.land, item.style.water}) {
            // A contrast ratio compares two opaque colours, so the halo is first laid over the
            // ground it will be seen on. Each style is tried with two grounds and two text
            // colours, which makes eight pairs in all.
            const QColor halo = Contrast::composite(item.style.halo, ground);
            for (const QColor& text : {item.style.text, item.style.strongText}) {
                EXPECT_GE(Contrast::ratio(text, halo), Contrast::minimumTextRatio) << item.name;
                EXPECT_GE(Contrast::ratio(text, ground), 3.0) << item.name << " without its halo";
            }
        }
        // Land and water tell apart, and coastlines show against both.
        EXPECT_GE(Contrast::ratio(item.style.coast, item.style.land), 1.5) << item.name;
        EXPECT_NE(item.style.land, item.style.water) << item.name;
    }
}

TEST(LocationMapViewLayoutTest, ASelectionBeforeTheFirstLayoutIsShownAtStreetScale)
{
    QWidget window;
    // The window owns the map as its parent and deletes it. The null first argument leaves the map
    // without a base map, which this test does not need.
    auto* map = new LocationMapView(nullptr, &window); // a child: sized only by the layout
    // The map has no real size yet. The selection must set centre and zoom at once and count as
    // moving the map, or the layout that follows would bring back the initial region.
    map->syncAnnotation(paris, QUuid::createUuid(), true);
    EXPECT_FALSE(map->isAnimating());
    map->setGeometry(0, 0, 480, 250);
    window.resize(480, 250);
    window.show();
    expectNear(map->viewport().center(), paris, 1e-9);
    EXPECT_DOUBLE_EQ(map->viewport().zoom(), LocationMapView::streetZoom) << "the layout leaves no stray zoom";
}

namespace {

// Fills a square around a coordinate with one colour, and remembers the region it was asked to draw for.
class SquareOverlay : public MapOverlay {
public:
    SquareOverlay(Coordinate coordinate, QColor colour) : m_coordinate(coordinate), m_colour(colour) {}

    // The square is 60 pixels wide at any zoom, since only its centre comes from the viewport.
    void paint(QPainter& painter, const MapViewport& viewport) const override
    {
        painter.fillRect(QRectF(viewport.pointFor(m_coordinate) - QPointF(30, 30), QSizeF(60, 60)), m_colour);
        m_paintedFor = viewport;
    }

    // Mutable because paint() is const. It stays empty until the first paint, which lets a test
    // tell whether the overlay was drawn at all.
    mutable std::optional<MapViewport> m_paintedFor;

private:
    Coordinate m_coordinate;
    QColor m_colour;
};

} // namespace

TEST_F(LocationMapViewTest, OverlaysAreDrawnInOrderAboveTheBaseAndBelowTheMarker)
{
    const Coordinate center = map.viewport().center();
    SquareOverlay lower(center, Qt::red);
    SquareOverlay upper(center, Qt::green);
    map.addOverlay(&lower);
    map.addOverlay(&upper);
    // Had this call counted, lower would now lie above upper, and the sample beside the marker
    // would be red instead of green.
    map.addOverlay(&lower); // added once only
    map.syncAnnotation(center, QUuid::createUuid(), false);
    const QImage image = map.grab().toImage();
    const QPointF tip = map.viewport().pointFor(center);
    // The point 20 pixels right of and below the tip is inside the squares, which reach 30 pixels
    // each way, and clear of the balloon above the tip.
    EXPECT_EQ(image.pixelColor((tip + QPointF(20, 20)).toPoint()), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor((tip - QPointF(0, 14)).toPoint()), QColor(0x00, 0x7A, 0xFF)); // the marker on top
    ASSERT_TRUE(upper.m_paintedFor);
    EXPECT_EQ(*upper.m_paintedFor, map.viewport());

    map.removeOverlay(&upper);
    const QImage without = map.grab().toImage();
    EXPECT_EQ(without.pixelColor((tip + QPointF(20, 20)).toPoint()), QColor(Qt::red));
    // Overlays are passed in by address, and the map in the fixture outlives these local objects,
    // so they have to be taken off it before the test returns.
    map.removeOverlay(&lower);
    EXPECT_NE(map.grab().toImage().pixelColor((tip + QPointF(20, 20)).toPoint()), QColor(Qt::red));
}

TEST(LocationMapViewDataTest, ShowsPlainWaterUntilGivenItsBaseMapThenLandAndLabels)
{
    LocationMapView map(nullptr);
    map.resize(640, 400);
    map.show();
    map.zoomOut(); // a view where inland Spain and the sea are both far from the controls
    for (int i = 0; i < 6; ++i)
        map.zoomOut();
    const QPoint sea = map.viewport().pointFor({39.5, 5.0}).toPoint();
    const QPoint land = map.viewport().pointFor({41.0, -3.0}).toPoint();
    const QImage plain = map.grab().toImage();
    // With no base map there is nothing but water, so this sample is the reference colour for the
    // checks that follow.
    const QColor water = plain.pixelColor(sea);
    // The top strip holds the scale and the compass once there is a map; until then it is water as well.
    const QRect topStrip(0, 0, map.width(), 40);
    // Counts the pixels in the strip that differ from water. The strip is 640 by 40, or 25,600
    // pixels, of which the map's scale and compass have to change more than 100.
    auto otherThanWater = [&water, &topStrip](const QImage& image) {
        int count = 0;
        for (int y = topStrip.top(); y <= topStrip.bottom(); ++y)
            for (int x = topStrip.left(); x <= topStrip.right(); ++x)
                count += image.pixelColor(x, y) != water;
        return count;
    };
    EXPECT_EQ(plain.pixelColor(land), water);
    EXPECT_EQ(otherThanWater(plain), 0);
    EXPECT_TRUE(map.labelLayer().labels().isEmpty());
    EXPECT_EQ(map.baseLayer().tilesDrawn(), 0);

    map.setBaseMap(BaseMap::loadBundled());
    // Setting the base map has to be enough by itself: the next grab shows the land without a
    // resize or a move in between.
    const QImage drawn = map.grab().toImage();
    EXPECT_EQ(drawn.pixelColor(sea), plain.pixelColor(sea));
    EXPECT_NE(drawn.pixelColor(land), plain.pixelColor(land));
    EXPECT_GT(otherThanWater(drawn), 100);
    QStringList names;
    // A label holds the index of its place in the layer's list, not the name, so the names are
    // looked up there.
    for (const PlaceLabel& label : map.labelLayer().labels())
        names.append(map.labelLayer().places()->all()[label.place].name);
    EXPECT_TRUE(names.contains(QStringLiteral("Barcelona"))) << names.join(", ").toStdString();
}
