/*
 * Checks how the street layer asks for map tiles, keeps them, draws them and copes with failure,
 * along with the decoding of tile pictures, the choice of tile server and the map's streets
 * button. The layer tests run in virtual time: painting makes the layer ask for tiles, the fake
 * client answers after a sleep on the manual scheduler, and the test moves that scheduler on and
 * paints again to see the outcome. Colours carry the result, blue for an untouched background and
 * red or green for tiles. Nothing is fetched from a real server.
 */
#include "map/StreetTileLayer.h"

#include "platform/MapTileClient.h"
#include "ui/location/LocationMapView.h"
#include "map/MapTileGrid.h"
#include "map/TileImage.h"

#include "support/QtPrinting.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace sandlark;
using namespace std::chrono_literals;

namespace {

// PNG loses nothing, so the tests can compare a drawn pixel with the exact colour given here.
QByteArray png(QColor color)
{
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A tile server in virtual time: every answer takes a second; without network every request fails.
class FakeTileClient : public MapTileClient {
public:
    explicit FakeTileClient(Scheduler& scheduler) : m_scheduler(scheduler) {}

    // The url is recorded before the sleep, so a test sees a request as soon as it is made. The
    // count then includes the current request: with slow = 3, calls 1 to 3 take an hour and call 4
    // takes a second.
    Task<HttpResponse> fetch(QUrl url) override
    {
        requested.append(url);
        ++active;
        maximumActive = std::max(maximumActive, active);
        // The first `slow` answers take an hour, unless the request is given up.
        co_await sleep(m_scheduler, requested.size() <= slow ? std::chrono::seconds(1h) : std::chrono::seconds(1s));
        --active;
        // Read after the sleep, so the state when the answer is due decides, not the state when
        // the tile was asked for. Having no network throws, while a missing tile is an ordinary
        // answer with status 404.
        if (!online)
            throw HttpError(QStringLiteral("Host unreachable"));
        if (url.path().startsWith(QLatin1String("/missing")))
            co_return HttpResponse{404, "none"};
        co_return HttpResponse{200, tile};
    }

    bool online = true;
    QByteArray tile = png(Qt::red);
    QList<QUrl> requested;
    int active = 0;
    int maximumActive = 0;
    qsizetype slow = 0;

private:
    Scheduler& m_scheduler;
};

const StreetTileSource localSource{QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png"), QStringLiteral("Local tiles"),
                                   19};

class StreetTileLayerTest : public testing::Test {
protected:
    // Paints the layer over a blue picture of the view.
    QImage paint()
    {
        QImage image(viewport.size().toSize(), QImage::Format_RGB32);
        image.fill(Qt::blue);
        QPainter painter(&image);
        layer.paint(painter, viewport);
        return image;
    }

    // The order matters: the client and the layer are built on the scheduler, and members are
    // destroyed in reverse, so the layer goes first even with requests still open.
    ManualScheduler scheduler;
    FakeTileClient client{scheduler};
    StreetTileLayer layer{client, scheduler, localSource};
    // Zoom 12 exactly: tiles of level 12 at their size, 4 x 3 of them around Barcelona.
    MapViewport viewport{QSizeF(600, 400), {41.3874, 2.1686}, 12};
};

} // namespace

TEST_F(StreetTileLayerTest, OffUntilTurnedOnAndAsksForNothingMeanwhile)
{
    EXPECT_FALSE(layer.isEnabled());
    const QImage image = paint();
    scheduler.runUntilIdle();
    EXPECT_TRUE(client.requested.isEmpty());
    EXPECT_EQ(image.pixelColor(300, 200), QColor(Qt::blue));
}

TEST_F(StreetTileLayerTest, AsksForTheViewsTilesTwoAtATimeCentreFirstAndDrawsThem)
{
    int changes = 0;
    layer.setChangedCallback([&changes] { ++changes; });
    layer.setEnabled(true);
    paint();
    // Runs what is ready without moving the clock, so the first two requests are still in their
    // one-second sleep when they are counted.
    scheduler.runUntilIdle();
    ASSERT_EQ(client.requested.size(), 2);
    EXPECT_EQ(layer.requestsInFlight(), 2);
    // The tile under the centre first, named by the template.
    const QPoint centre = MapTileGrid::tileAt(viewport.center(), 12);
    EXPECT_EQ(client.requested[0],
              QUrl(QStringLiteral("http://127.0.0.1:9/12/%1/%2.png").arg(centre.x()).arg(centre.y())));

    // Taken from the grid, so the test follows the viewport. For the 4 x 3 tiles of the fixture
    // that is 12 requests, two at a time.
    const int tilesInView = int(MapTileGrid::covering(viewport, 256).size());
    scheduler.runUntil([this] { return layer.requestsInFlight() == 0; });
    EXPECT_EQ(client.requested.size(), tilesInView);
    EXPECT_EQ(client.maximumActive, StreetTileLayer::maximumConnections);
    EXPECT_EQ(layer.keptTiles(), tilesInView);
    EXPECT_GT(changes, 0);

    const QImage image = paint();
    for (const QPoint pixel : {QPoint(1, 1), QPoint(300, 200), QPoint(598, 398)})
        EXPECT_EQ(image.pixelColor(pixel), QColor(Qt::red)) << pixel.x() << "," << pixel.y();
    scheduler.runUntilIdle();
    EXPECT_EQ(client.requested.size(), tilesInView); // kept: not asked for again
}

TEST_F(StreetTileLayerTest, AWorldNarrowerThanTheViewAsksForEachTileOnceAndShowsItRepeated)
{
    // At zoom 0 the world is one tile of 256 pixels, and the view is 1440 wide. The middle copy
    // spans x 592 to 848, so the pixels 100, 720 and 1340 checked below fall in three different
    // copies of it.
    viewport = MapViewport(QSizeF(1440, 900), {0, 0}, 0);
    layer.setEnabled(true);
    paint();
    scheduler.runUntil([this] { return layer.requestsInFlight() == 0; });
    EXPECT_EQ(client.requested, (QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:9/0/0/0.png"))}));
    EXPECT_EQ(client.maximumActive, 1);
    const QImage image = paint();
    for (const QPoint pixel : {QPoint(100, 450), QPoint(720, 450), QPoint(1340, 450)})
        EXPECT_EQ(image.pixelColor(pixel), QColor(Qt::red)) << pixel.x();
}

TEST_F(StreetTileLayerTest, ACoarserTileStandsInWhileTheFinerOnesArrive)
{
    layer.setEnabled(true);
    paint();
    scheduler.runUntil([this] { return layer.requestsInFlight() == 0; });
    // From here the server answers in green, so a red pixel must come from a tile kept earlier and
    // a green one from the finer level.
    client.tile = png(Qt::green);
    viewport.zoomBy(1, QPointF(300, 200));
    const QImage standIn = paint();
    EXPECT_EQ(standIn.pixelColor(300, 200), QColor(Qt::red)); // level 12, scaled up
    scheduler.runUntil([this] { return layer.requestsInFlight() == 0; });
    EXPECT_EQ(paint().pixelColor(300, 200), QColor(Qt::green));
}

TEST_F(StreetTileLayerTest, WithoutNetworkTheBaseStaysAndItTriesAgainLater)
{
    client.online = false;
    layer.setEnabled(true);
    paint();
    scheduler.runUntil([this] { return layer.requestsInFlight() == 0; }, 5s);
    EXPECT_TRUE(layer.isOffline());
    const qsizetype asked = client.requested.size();
    EXPECT_EQ(asked, MapTileGrid::covering(viewport, 256).size());
    EXPECT_EQ(paint().pixelColor(300, 200), QColor(Qt::blue)); // what lies beneath stays
    // The paint just before could have asked again. Running the ready work without moving the
    // clock shows that it did not.
    scheduler.runUntilIdle();
    EXPECT_EQ(client.requested.size(), asked); // failed tiles wait before they are asked for again

    client.online = true;
    // Once the wait is over, the next paint asks for the failed tiles again, and their success
    // clears the offline state.
    scheduler.advance(StreetTileLayer::retryAfter);
    paint();
    scheduler.runUntil([this] { return layer.requestsInFlight() == 0; });
    EXPECT_FALSE(layer.isOffline());
    EXPECT_EQ(paint().pixelColor(300, 200), QColor(Qt::red));
}

TEST_F(StreetTileLayerTest, AMissingTileIsNotAskedForAgainAtOnceAndIsNoSignOfBeingOffline)
{
    // The path starts with /missing, which the fake client answers with 404. The layer shares the
    // fixture's client and scheduler but has its own state.
    StreetTileLayer missing(client, scheduler, {QStringLiteral("http://127.0.0.1:9/missing/{z}/{x}/{y}.png"), {}, 19});
    missing.setEnabled(true);
    QImage image(600, 400, QImage::Format_RGB32);
    QPainter painter(&image);
    missing.paint(painter, viewport);
    scheduler.runUntil([&missing] { return missing.requestsInFlight() == 0; });
    const qsizetype asked = client.requested.size();
    missing.paint(painter, viewport);
    // The wait that brings back tiles after a network failure is not enough here: a tile the
    // server does not have stays unasked for longer than retryAfter.
    scheduler.advance(StreetTileLayer::retryAfter);
    missing.paint(painter, viewport);
    scheduler.runUntilIdle();
    EXPECT_EQ(client.requested.size(), asked);
    EXPECT_FALSE(missing.isOffline());
    EXPECT_EQ(missing.keptTiles(), 0);
}

// A server that trickles: a tile still coming stops holding its slot, but only one may be slow at a time.
TEST_F(StreetTileLayerTest, OneSlowTileAtMostHoldsARequestAndNoneOutlastsItsDeadline)
{
    // Both requests of the first pair are slow, and so is the third, which takes the place of one
    // of them.
    client.slow = 3;
    layer.setEnabled(true);
    paint();
    scheduler.runUntilIdle();
    ASSERT_EQ(layer.requestsInFlight(), 2);

    // Both open requests now count as slow. One goes on without holding a slot and the other is
    // given up, which frees two slots for requests 3 and 4. That makes 4 asked for in all and 3 in
    // flight.
    scheduler.advance(StreetTileLayer::slowAfter);
    EXPECT_EQ(layer.slowRequests(), 1);
    EXPECT_EQ(layer.requestsInFlight(), 3) << "the slow one and two others";
    EXPECT_EQ(client.requested.size(), 4) << "the second slow one was given up and another asked for";

    // Brings the clock to tileDeadline after the first pair was asked for, so the remaining slow
    // request of that pair is given up too.
    scheduler.advance(StreetTileLayer::tileDeadline - StreetTileLayer::slowAfter);
    EXPECT_EQ(layer.slowRequests(), 0);
    const int tilesInView = int(MapTileGrid::covering(viewport, 256).size());
    scheduler.runUntil([this] { return layer.requestsInFlight() == 0; }, 1min);
    EXPECT_EQ(layer.keptTiles(), tilesInView - 3) << "the three given up wait before they are asked again";
    EXPECT_FALSE(layer.isOffline());

    // The three tiles are now due again. The slow answers are used up, so these requests take a
    // second each and the view is completed.
    scheduler.advance(StreetTileLayer::retryAfter);
    paint();
    scheduler.runUntil([this] { return layer.requestsInFlight() == 0; }, 1min);
    EXPECT_EQ(layer.keptTiles(), tilesInView);
}

TEST(TileImageTest, DecodesOnlySmallPngJpegAndWebPPictures)
{
    const auto encoded = [](QSize size, const char* format) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::green);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    };
    const QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256">
        <image href="file:///etc/hostname" width="256" height="256"/></svg>)";
    // 512 is the largest side accepted here, and one side over the limit is enough to refuse a
    // picture. The BMP and the SVG are 256 x 256, so they are refused for their format and not
    // their size.
    const struct {
        const char* name;
        QByteArray bytes;
        bool decoded;
    } cases[] = {
        {"PNG of 256", encoded({256, 256}, "PNG"), true},
        {"JPEG of 512", encoded({512, 512}, "JPEG"), true},
        {"PNG wider than 512", encoded({1024, 256}, "PNG"), false},
        {"JPEG taller than 512", encoded({256, 5600}, "JPEG"), false},
        {"BMP", encoded({256, 256}, "BMP"), false},
        {"SVG", svg, false},
        {"no picture", "<html>busy</html>", false},
    };
    for (const auto& c : cases) {
        // QImage::save writes nothing when Qt has no encoder for the format. An empty array would
        // be refused by decode as well, and a row that expects refusal would pass without testing
        // anything.
        ASSERT_FALSE(c.bytes.isEmpty()) << c.name;
        const QImage image = TileImage::decode(c.bytes);
        EXPECT_EQ(!image.isNull(), c.decoded) << c.name;
        if (c.decoded) {
            EXPECT_EQ(image.pixelColor(0, 0).green(), 255) << c.name;
        }
    }
}

TEST(StreetTileSourceTest, TheSettingNamesTheServerAndOpenStreetMapIsTheDefault)
{
    const StreetTileSource standard = StreetTileSource::standard();
    EXPECT_EQ(standard.urlTemplate, QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png"));
    EXPECT_EQ(standard.attribution, QStringLiteral("\u00A9 OpenStreetMap contributors"));
    EXPECT_EQ(standard.urlFor(12, 2072, 1529), QUrl(QStringLiteral("https://tile.openstreetmap.org/12/2072/1529.png")));

    // A template that cannot be used brings back the whole standard source, its credit included.
    // In the last row the spaces around the address are dropped and, with no attribution given,
    // the credit is made from the host without its port 8080.
    const struct {
        std::optional<QString> urlTemplate;
        std::optional<QString> attribution;
        QString expectedTemplate; // empty: the standard source
        QString expectedAttribution;
    } cases[] = {
        {std::nullopt, std::nullopt, {}, {}},
        {QStringLiteral(""), QStringLiteral("Ignored"), {}, {}},
        {QStringLiteral("https://tiles.example/{z}/{x}.png"), std::nullopt, {}, {}},   // no {y}
        {QStringLiteral("ftp://tiles.example/{z}/{x}/{y}.png"), std::nullopt, {}, {}}, // not the web
        {QStringLiteral("tiles/{z}/{x}/{y}.png"), std::nullopt, {}, {}},               // no host
        {QStringLiteral("https://tiles.example/{z}/{x}/{y}.png"), QStringLiteral("\u00A9 Example"),
         QStringLiteral("https://tiles.example/{z}/{x}/{y}.png"), QStringLiteral("\u00A9 Example")},
        {QStringLiteral(" http://127.0.0.1:8080/t/{z}/{x}/{y} "), std::nullopt,
         QStringLiteral("http://127.0.0.1:8080/t/{z}/{x}/{y}"), QStringLiteral("Map tiles: 127.0.0.1")},
    };
    for (const auto& c : cases) {
        const StreetTileSource source = StreetTileSource::resolve(c.urlTemplate, c.attribution);
        if (c.expectedTemplate.isEmpty()) {
            EXPECT_EQ(source, standard) << c.urlTemplate.value_or(QStringLiteral("(none)")).toStdString();
        } else {
            EXPECT_EQ(source.urlTemplate, c.expectedTemplate);
            EXPECT_EQ(source.attribution, c.expectedAttribution);
        }
    }
}

TEST(LocationMapStreetsTest, TheStreetsButtonTurnsTheLayerOnAndTheMapCreditsTheServer)
{
    // The scheduler and the client are declared before the map, so they outlive the street layer
    // that the map owns.
    ManualScheduler scheduler;
    FakeTileClient client(scheduler);
    LocationMapView map(BaseMap::loadBundled());
    map.resize(480, 250);
    map.show();
    auto* button = map.findChild<QToolButton*>(QStringLiteral("streetsButton"));
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->isVisible()); // no street layer yet

    map.setStreetLayer(std::make_unique<StreetTileLayer>(client, scheduler, localSource));
    ASSERT_TRUE(button->isVisible());
    EXPECT_FALSE(map.streetLayer()->isEnabled());
    EXPECT_TRUE(map.showsPlaceLabels());
    EXPECT_FALSE(map.attributionText().contains(QStringLiteral("Local tiles")));
    // Grabbing paints the map, which is what would make an enabled layer ask for tiles.
    map.grab();
    scheduler.runUntilIdle();
    EXPECT_TRUE(client.requested.isEmpty());

    EXPECT_EQ(button->accessibleName(), QStringLiteral("Show Streets"));
    button->click();
    EXPECT_TRUE(map.streetLayer()->isEnabled());
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Hide Streets"));
    EXPECT_FALSE(map.showsPlaceLabels()); // the tiles carry their own names
    EXPECT_TRUE(map.attributionText().startsWith(QStringLiteral("Local tiles")));
    map.grab();
    scheduler.runUntil([&map] { return map.streetLayer()->requestsInFlight() == 0; });
    EXPECT_FALSE(client.requested.isEmpty());
    const QImage shown = map.grab().toImage();
    EXPECT_EQ(shown.pixelColor(240, 125), QColor(Qt::red));

    client.online = false;
    // The zoom changes so that the map needs tiles it has not kept; at the old zoom there would be
    // nothing to ask for and no failure to notice.
    map.zoomOut();
    map.grab();
    scheduler.runUntil([&map] { return map.streetLayer()->requestsInFlight() == 0; }, 5s);
    EXPECT_TRUE(map.streetLayer()->isOffline());
    EXPECT_TRUE(map.showsPlaceLabels()); // offline: the built-in labels are back

    // The credit depends on the layer being turned on and not on the network, so it stays until
    // the button is clicked again.
    EXPECT_TRUE(map.attributionText().startsWith(QStringLiteral("Local tiles")));

    button->click();
    EXPECT_FALSE(map.streetLayer()->isEnabled());
    EXPECT_FALSE(map.attributionText().contains(QStringLiteral("Local tiles")));
}
