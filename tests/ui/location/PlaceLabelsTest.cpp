/*
 * Checks which place names the map labels, where the labels sit and how they are drawn. Some tests
 * call PlaceLabels::layout directly, with places at known pixels and a width function that needs
 * no font, so the result can be worked out by hand. Others paint through LocationMapView or
 * PlaceLabelLayer and read labels() afterwards, as the labels come with the painting. A label
 * refers to its place by index, so it must be read with the places it was laid out from.
 */
#include "map/PlaceLabels.h"
#include "map/BaseMap.h"
#include "ui/location/LocationMapView.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSet>

using namespace sandlark;

namespace {

// Every name takes 8 pixels per character.
double fixedWidth(const MapPlace& place, bool)
{
    // No font takes part, so a width can be worked out by hand: "Paris" has 5 characters and takes
    // 40 pixels.
    return 8.0 * double(place.name.size());
}

// The names keep the order of the labels, so a test can compare order as well as content. An index
// from other places would give a wrong name or run past the end.
QStringList namesOf(const MapPlaces& places, const QList<PlaceLabel>& labels)
{
    QStringList names;
    for (const PlaceLabel& label : labels)
        names.append(places.all()[label.place].name);
    return names;
}

void expectNoOverlap(const QList<PlaceLabel>& labels)
{
    for (qsizetype i = 0; i < labels.size(); ++i) {
        for (qsizetype j = i + 1; j < labels.size(); ++j)
            EXPECT_FALSE(labels[i].rect.intersects(labels[j].rect)) << i << " and " << j;
    }
}

} // namespace

TEST(PlaceLabelsTest, ALabelSitsAtItsPlacesPixelWithTheNameToTheRight)
{
    const Coordinate where{48.8566, 2.3522};
    const MapPlaces places({{MapViewport::project(where), 2'000'000, QStringLiteral("Paris")}});
    const MapViewport viewport(QSizeF(400, 300), {48.8, 2.2}, 8);
    const QList<PlaceLabel> labels = PlaceLabels::layout(places, viewport, fixedWidth);
    ASSERT_EQ(labels.size(), 1);
    const QPointF expected = viewport.pointFor(where);
    EXPECT_NEAR(labels[0].anchor.x(), expected.x(), 1e-6);
    EXPECT_NEAR(labels[0].anchor.y(), expected.y(), 1e-6);
    EXPECT_TRUE(labels[0].major);
    // 40 is the width of "Paris" under fixedWidth, 5 x 8. The next two checks show that the
    // rectangle starts left of the anchor and ends past the text.
    EXPECT_EQ(labels[0].rect, PlaceLabels::labelRect(labels[0].anchor, 40));
    EXPECT_LT(labels[0].rect.left(), expected.x());
    EXPECT_GT(labels[0].rect.right(), expected.x() + PlaceLabels::textOffset + 40);
    EXPECT_NEAR(labels[0].rect.center().y(), expected.y(), 1e-9);
}

TEST(PlaceLabelsTest, TheLargerPlaceWinsWhereLabelsWouldOverlap)
{
    // Three places close together and a fourth far from them, at zoom 10.
    const MapViewport viewport(QSizeF(600, 400), {41.4, 2.2}, 10);
    // Turns a pixel of this viewport into the projected position a MapPlace holds, so that a place
    // can be put at a chosen pixel.
    const auto at = [&viewport](QPointF pixel) { return MapViewport::project(viewport.coordinateAt(pixel)); };
    const MapPlaces places({{at({100, 100}), 40'000, QStringLiteral("Smaller")},
                            {at({110, 104}), 90'000, QStringLiteral("Larger")},
                            {at({100, 140}), 30'000, QStringLiteral("Below")},
                            {at({400, 300}), 30'000, QStringLiteral("Apart")}});
    const QList<PlaceLabel> labels = PlaceLabels::layout(places, viewport, fixedWidth);
    // Larger is 10 pixels right of Smaller and 4 below it, so their labels collide and 90,000
    // beats 40,000. Below is 36 pixels under Larger and keeps its label. Apart and Below tie at
    // 30,000 and come out against their input order, so a change in how ties are settled shows
    // here.
    EXPECT_EQ(namesOf(places, labels), (QStringList{"Larger", "Apart", "Below"}));
    expectNoOverlap(labels);
}

TEST(PlaceLabelsTest, SmallScalesShowTheLargestPlacesAndZoomingInShowsMore)
{
    EXPECT_GT(PlaceLabels::minimumPopulationFor(2), PlaceLabels::minimumPopulationFor(6));
    EXPECT_GT(PlaceLabels::minimumPopulationFor(6), PlaceLabels::minimumPopulationFor(9));
    EXPECT_EQ(PlaceLabels::minimumPopulationFor(12), 0u);

    const std::shared_ptr<const MapPlaces> places = BaseMap::loadBundled()->places();
    // A null notExpected skips that check. Sabadell must be missing at zoom 6 and present at zoom
    // 10, so one place is seen on both sides of the selection.
    const struct {
        Coordinate center;
        double zoom;
        const char* expected;
        const char* notExpected;
        qsizetype atLeast;
    } cases[] = {
        {{40, 0}, 2.5, "Tokyo", "Sabadell", 10},        {{40, 0}, 2.5, "London", "Badalona", 10},
        {{40.2, -3.7}, 6, "Barcelona", "Sabadell", 10}, {{41.45, 2.1}, 10, "Sabadell", nullptr, 5},
        {{35.6762, 139.6503}, 12, "Tokyo", nullptr, 5},
    };
    for (const auto& c : cases) {
        const MapViewport viewport(QSizeF(1440, 900), c.center, c.zoom);
        const QList<PlaceLabel> labels = PlaceLabels::layout(*places, viewport, fixedWidth);
        const QStringList names = namesOf(*places, labels);
        EXPECT_TRUE(names.contains(QString::fromUtf8(c.expected))) << c.expected << " at zoom " << c.zoom;
        if (c.notExpected) {
            EXPECT_FALSE(names.contains(QString::fromUtf8(c.notExpected))) << c.notExpected << " at zoom " << c.zoom;
        }
        EXPECT_GE(labels.size(), c.atLeast) << "at zoom " << c.zoom;
        EXPECT_LE(labels.size(), PlaceLabels::maximumLabels);
        expectNoOverlap(labels);
        for (const PlaceLabel& label : labels)
            EXPECT_TRUE(label.rect.intersects(QRectF(0, 0, 1440, 900)));
    }
}

TEST(PlaceLabelsTest, AViewAcrossTheAntimeridianLabelsBothSides)
{
    const MapPlaces places({{MapViewport::project({-17.7, 178.0}), 400'000, QStringLiteral("Suva")},
                            {MapViewport::project({-13.8, -171.8}), 300'000, QStringLiteral("Apia")}});
    // The centre, 180 degrees, is at x = 400. Suva at 178 lies 2 degrees to its left; Apia at
    // -171.8 has to count as 188.2, which puts it 8.2 degrees to the right.
    const MapViewport viewport(QSizeF(800, 400), {-15.0, 180.0}, 6);
    const QList<PlaceLabel> labels = PlaceLabels::layout(places, viewport, fixedWidth);
    ASSERT_EQ(namesOf(places, labels), (QStringList{"Suva", "Apia"}));
    EXPECT_LT(labels[0].anchor.x(), 400);
    EXPECT_GT(labels[1].anchor.x(), 400);
    EXPECT_NEAR(labels[1].anchor.x(), viewport.pointFor({-13.8, -171.8}).x(), 1e-6);
}

TEST(PlaceLabelsTest, TheMapDrawsItsLabelsAsPlainText)
{
    // Read as rich text this would show the 4 letters of Bold; as plain text it has 11 characters,
    // so the width of the label tells the two apart.
    const QString markup = QStringLiteral("<b>Bold</b>");
    QList<MapPlace> list{{MapViewport::project(LocationMapView::initialCenter), 50'000, markup}};
    auto baseMap = std::make_shared<const BaseMap>(BaseMap::Level{}, BaseMap::Level{}, BaseMap::Level{},
                                                   std::make_shared<const MapPlaces>(list));
    LocationMapView map(baseMap);
    map.resize(480, 250);
    map.show();
    const QImage image = map.grab().toImage();
    ASSERT_EQ(map.labelLayer().labels().size(), 1);
    const PlaceLabel& label = map.labelLayer().labels()[0];
    // The label is as wide as the markup itself, and it is drawn: dark pixels of the text along its middle.
    const QFontMetricsF metrics(PlaceLabelLayer::labelFont(false));
    EXPECT_NEAR(label.rect.width(), PlaceLabels::labelRect({}, std::ceil(metrics.horizontalAdvance(markup))).width(),
                1e-9);
    // The width check above would pass with nothing drawn, so this counts the dark pixels from the
    // start of the text to the label's right edge.
    int dark = 0;
    for (int x = int(label.anchor.x() + PlaceLabels::textOffset); x < int(label.rect.right()); ++x) {
        for (int y = int(label.rect.top()); y < int(label.rect.bottom()); ++y)
            dark += image.pixelColor(x, y).lightness() < 100 ? 1 : 0;
    }
    EXPECT_GT(dark, 20);
}

TEST(PlaceLabelsTest, TheBundledMapLabelsTheOpeningViewTokyoAndEurope)
{
    // For a look by eye as well: the pictures go to the temporary folder.
    const struct {
        const char* file;
        Coordinate center;
        int zoomOuts; // from the opening span
        const char* expected;
    } views[] = {{"barcelona", LocationMapView::initialCenter, 0, "Barcelona"},
                 {"tokyo", {35.6762, 139.6503}, 2, "Tokyo"},
                 {"europe", {48, 8}, 8, "Paris"}};
    for (const auto& view : views) {
        LocationMapView map(BaseMap::loadBundled());
        map.syncAnnotation(view.center, QUuid::createUuid(), true); // hidden: recentres at once
        map.resize(960, 600);
        map.show();
        for (int i = 0; i < view.zoomOuts; ++i)
            map.zoomOut();
        const QImage image = map.grab().toImage();
        image.save(QDir::temp().filePath(QStringLiteral("sandlark-map-%1.png").arg(QLatin1String(view.file))));
        QSet<QString> names;
        for (const PlaceLabel& label : map.labelLayer().labels())
            names.insert(map.labelLayer().places()->all()[label.place].name);
        EXPECT_TRUE(names.contains(QString::fromUtf8(view.expected)))
            << view.file << ": " << names.values().join(", ").toStdString();
    }
}

TEST(PlaceLabelsTest, AFrameDrawsOnlyAFewNewNamesAndTheNextFramesTheRest)
{
    PlaceLabelLayer layer(BaseMap::loadBundled()->places());
    const MapViewport europe(QSizeF(1440, 900), {48, 8}, 5);
    QImage image(1440, 900, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    layer.paint(painter, europe, 1);
    ASSERT_GT(layer.labels().size(), PlaceLabelLayer::newPicturesPerFrame);
    EXPECT_FALSE(layer.isComplete());
    int frames = 1;
    // The view stays the same, so the frames work through one set of labels. The limit of 100
    // makes a layer that never completes fail the test instead of hanging it.
    while (!layer.isComplete() && frames < 100) {
        layer.paint(painter, europe, 1);
        ++frames;
    }
    EXPECT_TRUE(layer.isComplete());
    // Division rounded up: with 8 names a frame, 17 labels would need (17 + 7) / 8 = 3 frames, the
    // last for a single name.
    const int expected =
        int((layer.labels().size() + PlaceLabelLayer::newPicturesPerFrame - 1) / PlaceLabelLayer::newPicturesPerFrame);
    EXPECT_EQ(frames, expected);
}

TEST(PlaceLabelsTest, NoLabelLiesOverTheAreasKeptClear)
{
    const MapViewport viewport(QSizeF(600, 400), {41.4, 2.2}, 10);
    const auto at = [&viewport](QPointF pixel) { return MapViewport::project(viewport.coordinateAt(pixel)); };
    const MapPlaces places(
        {{at({500, 30}), 90'000, QStringLiteral("Covered")}, {at({100, 300}), 30'000, QStringLiteral("Open")}});
    // The area spans x 540 to 576 and y 8 to 44. Covered has its point at x = 500, outside the
    // area, but its 7 characters take 56 pixels to the right and run into it.
    const QList<QRectF> controls{QRectF(540, 8, 36, 36)};
    // Without the area Covered gets its label, so its absence from the second result is due to the
    // area alone.
    EXPECT_EQ(namesOf(places, PlaceLabels::layout(places, viewport, fixedWidth)), (QStringList{"Covered", "Open"}));
    EXPECT_EQ(namesOf(places, PlaceLabels::layout(places, viewport, fixedWidth, controls)), (QStringList{"Open"}));
}
