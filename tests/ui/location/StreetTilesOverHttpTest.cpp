/*
 * Runs the street layer of a map widget with the real HTTP client against a server inside the test
 * process, to check fetching, the disk cache and the loss of the server. The fixture prepares a
 * red tile for each address the view will need, then turns the layer on through its button. From
 * there the tests grab the map again and again while the event loop runs, because painting asks
 * for tiles and the loop delivers the answers.
 */
#include "platform/qt/QtMapTileClient.h"
#include "ui/location/LocationMapView.h"
#include "map/MapTileGrid.h"
#include "map/StreetTileLayer.h"

#include "support/QtPrinting.h"
#include "support/TestHttpServer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace sandlark;
using sandlark::testing::TestHttpServer;

namespace {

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

// Runs the event loop until `done` holds, for at most ten seconds.
bool processEventsUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(std::chrono::seconds(10));
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    // Asked once more after the loop, so a condition met in the last round before the deadline
    // still counts.
    return done();
}

// The street layer of a real map over the real client, against a tile server of the test on 127.0.0.1.
class StreetTilesOverHttpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.listen());
        ASSERT_TRUE(m_cache.isValid());
    }

    // A map as the application makes it, its street layer turned on, showing what the server has.
    std::unique_ptr<LocationMapView> openMap(QtMapTileClient& client, QUrl server = {})
    {
        if (server.isEmpty())
            server = m_server.url(QStringLiteral("/"));
        // A test may open a second map, so the count starts afresh and stands for the latest map
        // alone.
        m_tilesInView = 0;
        auto map = std::make_unique<LocationMapView>(nullptr);
        map->resize(480, 250);
        map->show();
        const QString address = server.toString() + QStringLiteral("tiles/{z}/{x}/{y}.png");
        map->setStreetLayer(std::make_unique<StreetTileLayer>(
            client, m_scheduler, StreetTileSource::resolve(address, QStringLiteral("\u00A9 Test tiles"))));
        // Level and tile size come from the same grid functions for the view's zoom, so the
        // prepared addresses match those the layer will ask for.
        const MapViewport& viewport = map->viewport();
        const int level = MapTileGrid::serverLevelFor(viewport.zoom(), StreetTileSource::defaultMaximumLevel);
        for (const MapTile& tile :
             MapTileGrid::covering(viewport, MapTileGrid::serverTilePixels(viewport.zoom(), level))) {
            TestHttpServer::Response response = TestHttpServer::Response::ok(png(Qt::red));
            // max-age lets the client reuse a tile for 86,400 seconds, one day. The second start
            // in the cache test relies on it.
            response.headers = {{"Cache-Control", "max-age=86400"}, {"Content-Type", "image/png"}};
            m_server.setResponse(QStringLiteral("/tiles/%1/%2/%3.png").arg(level).arg(tile.column).arg(tile.row),
                                 response);
            ++m_tilesInView;
        }
        // Clicked last: the layer must be in place for the button to turn it on, and the server
        // must have its answers ready before the first request.
        map->findChild<QToolButton*>(QStringLiteral("streetsButton"))->click();
        return map;
    }

    QtScheduler m_scheduler;
    TestHttpServer m_server;
    QTemporaryDir m_cache;
    int m_tilesInView = 0;
};

} // namespace

TEST_F(StreetTilesOverHttpTest, TilesComeFromTheServerOnceAndThenFromTheCacheWithTheServersCredit)
{
    {
        // The inner block ends the first client and map before the second pair opens the same
        // cache folder, as a restart would. Only the files on disk carry over.
        QtMapTileClient client(m_scheduler, m_cache.path(), "Sandlark/test");
        const auto map = openMap(client);
        map->grab();
        ASSERT_TRUE(processEventsUntil([&] {
            map->grab();
            return map->streetLayer()->keptTiles() == m_tilesInView;
        }));
        EXPECT_EQ(map->grab().toImage().pixelColor(240, 125), QColor(Qt::red));
        EXPECT_TRUE(map->attributionText().startsWith(QStringLiteral("\u00A9 Test tiles")));
        EXPECT_FALSE(map->streetLayer()->isOffline());
        // Equal and not just enough: the repeated grabs above must not fetch a tile twice.
        EXPECT_EQ(m_server.requestHeads().size(), m_tilesInView);
        for (const QByteArray& head : m_server.requestHeads())
            EXPECT_TRUE(head.contains("\r\nUser-Agent: Sandlark/test\r\n")) << head.toStdString();
    }
    // Another start of the application: the same pictures come from the cache on disk.
    QtMapTileClient client(m_scheduler, m_cache.path(), "Sandlark/test");
    const auto map = openMap(client);
    ASSERT_TRUE(processEventsUntil([&] {
        map->grab();
        return map->streetLayer()->keptTiles() == m_tilesInView;
    }));
    EXPECT_EQ(map->grab().toImage().pixelColor(240, 125), QColor(Qt::red));
    EXPECT_EQ(m_server.requestHeads().size(), m_tilesInView); // none more
}

TEST_F(StreetTilesOverHttpTest, WithoutTheServerTheBaseStaysWithAQuietNote)
{
    QtMapTileClient client(m_scheduler, m_cache.path(), "Sandlark/test");
    // Listening on port 0 makes the system pick a free port. Closing the server again leaves a
    // local address where nobody answers, so connections to it are refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    QUrl nobody(QStringLiteral("http://127.0.0.1/"));
    nobody.setPort(closed.serverPort());
    closed.close();
    // The tiles are still prepared on m_server, but the map is pointed at the closed port and does
    // not reach them.
    const auto map = openMap(client, nobody);
    ASSERT_TRUE(processEventsUntil([&] {
        map->grab();
        return map->streetLayer()->isOffline();
    }));
    EXPECT_EQ(map->streetLayer()->keptTiles(), 0);
    EXPECT_TRUE(map->showsPlaceLabels());
    // Water (no base data here) where the tiles would be.
    const QImage shown = map->grab().toImage();
    shown.save(QDir::temp().filePath(QStringLiteral("sandlark-map-offline.png"))); // for a look by eye
    EXPECT_NE(shown.pixelColor(240, 125), QColor(Qt::red));
}
