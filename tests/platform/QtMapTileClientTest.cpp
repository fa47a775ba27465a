/*
 * Checks the map tile client against a local HTTP server, looking both at the answers it gives and
 * at the requests that reach the server. The server's response for a path can be swapped between
 * two fetches, so the body tells whether an answer came from the disk cache or the network.
 * Clients in one test share a cache folder, which lets a new client stand for a restarted
 * application. HTTP statuses come back as responses, while a refused connection or a missed
 * deadline is thrown as HttpError.
 */
#include "platform/qt/QtMapTileClient.h"

#include "support/QtPrinting.h"
#include "support/RunSync.h"
#include "support/TestHttpServer.h"

#include <QDateTime>
#include <QLocale>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using sandlark::HttpError;
using sandlark::HttpResponse;
using sandlark::QtMapTileClient;
using sandlark::QtScheduler;
using sandlark::testing::runOnEventLoop;
using sandlark::testing::TestHttpServer;
using Response = TestHttpServer::Response;

namespace {

const QByteArray userAgent = "Sandlark/1.4.0";

Response tile(QByteArray body, QList<std::pair<QByteArray, QByteArray>> headers)
{
    Response response = Response::ok(std::move(body));
    // This replaces the headers the ready-made response came with, so the content type is added
    // after it.
    response.headers = std::move(headers);
    response.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "image/png"));
    return response;
}

QByteArray httpDate(const QDateTime& time)
{
    // HTTP dates use English names whatever the machine's language, hence the C locale. GMT is a
    // quoted literal that converts nothing, so the time is turned into UTC first.
    return QLocale::c().toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
}

class QtMapTileClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.listen());
        ASSERT_TRUE(m_cache.isValid());
    }

    // A client as the application makes one; each over the same cache folder.
    std::unique_ptr<QtMapTileClient> client()
    {
        return std::make_unique<QtMapTileClient>(m_scheduler, m_cache.path(), userAgent);
    }

    HttpResponse fetch(QtMapTileClient& client, const QString& path)
    {
        return runOnEventLoop(client.fetch(m_server.url(path)), std::chrono::seconds(20));
    }

    // Clients made in a test body are destroyed before these members, so the scheduler and the
    // cache folder outlast them.
    QtScheduler m_scheduler;
    TestHttpServer m_server;
    QTemporaryDir m_cache;
};

} // namespace

TEST_F(QtMapTileClientTest, EveryRequestNamesTheApplicationAndItsVersion)
{
    m_server.setResponse("/1/0/0.png", tile("picture", {{"Cache-Control", "no-store"}}));
    const auto tiles = client();
    const HttpResponse response = fetch(*tiles, "/1/0/0.png");
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, "picture");
    ASSERT_EQ(m_server.requestHeads().size(), 1);
    // The line breaks on both sides make the whole header line match, so a longer agent string
    // would fail.
    EXPECT_TRUE(m_server.requestHeads()[0].contains("\r\nUser-Agent: Sandlark/1.4.0\r\n"))
        << m_server.requestHeads()[0].toStdString();
}

TEST_F(QtMapTileClientTest, AFreshAnswerComesFromTheDiskCacheWithoutAskingTheServer)
{
    const struct {
        const char* what;
        QList<std::pair<QByteArray, QByteArray>> headers;
        qsizetype requests; // after two fetches, each by a client of its own
    } cases[] = {
        {"max-age", {{"Cache-Control", "max-age=3600"}}, 1},
        {"expires", {{"Expires", httpDate(QDateTime::currentDateTimeUtc().addDays(2))}}, 1},
        {"no-store", {{"Cache-Control", "no-store"}}, 2},
        {"expired", {{"Expires", httpDate(QDateTime::currentDateTimeUtc().addDays(-2))}}, 2},
    };
    // A path of its own keeps each case clear of what an earlier one left in the cache.
    int number = 0;
    for (const auto& c : cases) {
        const QString path = QStringLiteral("/%1/1/1.png").arg(++number);
        m_server.setResponse(path, tile("first", c.headers));
        // The server's list grows over all the cases, so the requests of one case are counted as a
        // difference.
        const qsizetype before = m_server.requestHeads().size();
        EXPECT_EQ(fetch(*client(), path).body, "first") << c.what;
        // The new body is what tells the sources apart: "first" can now come only from the cache,
        // "second" only from the server.
        m_server.setResponse(path, tile("second", c.headers));
        const HttpResponse again = fetch(*client(), path);
        EXPECT_EQ(again.statusCode, 200) << c.what;
        EXPECT_EQ(m_server.requestHeads().size() - before, c.requests) << c.what;
        EXPECT_EQ(again.body, c.requests == 1 ? "first" : "second") << c.what;
    }
}

TEST_F(QtMapTileClientTest, AStaleAnswerIsRevalidatedWithItsETagAndKeptWhenUnchanged)
{
    // With no-cache an answer may be stored but must be checked with the server before each reuse.
    m_server.setResponse("/3/4/2.png", tile("kept", {{"Cache-Control", "no-cache"}, {"ETag", "\"v1\""}}));
    const auto tiles = client();
    EXPECT_EQ(fetch(*tiles, "/3/4/2.png").body, "kept");

    // A 304 brings no body. The client has to answer with the stored one and status 200, so
    // callers do not notice the check.
    Response unchanged = Response::withStatus(304);
    unchanged.headers = {{"ETag", "\"v1\""}, {"Cache-Control", "no-cache"}};
    m_server.setResponse("/3/4/2.png", unchanged);
    const HttpResponse revalidated = fetch(*tiles, "/3/4/2.png");
    EXPECT_EQ(revalidated.statusCode, 200);
    EXPECT_EQ(revalidated.body, "kept");
    ASSERT_EQ(m_server.requestHeads().size(), 2);
    // The quotes are part of the ETag and go back unchanged.
    EXPECT_TRUE(m_server.requestHeads()[1].contains("\r\nIf-None-Match: \"v1\"\r\n"))
        << m_server.requestHeads()[1].toStdString();
}

TEST_F(QtMapTileClientTest, AMissingTileIsAnAnswerAndNoServerIsATransportFailure)
{
    m_server.setResponse("/9/9/9.png", Response::withStatus(404, "none"));
    EXPECT_EQ(fetch(*client(), "/9/9/9.png").statusCode, 404);

    // Port 0 lets the system pick a free port. Closing the listener then leaves an address where
    // nothing answers.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    QUrl url(QStringLiteral("http://127.0.0.1/1/0/0.png"));
    url.setPort(closed.serverPort());
    closed.close();
    const auto tiles = client();
    EXPECT_THROW(runOnEventLoop(tiles->fetch(url), std::chrono::seconds(20)), HttpError);
}

TEST_F(QtMapTileClientTest, ABodyPastTheTileLimitIsCutOffAndAnswersAsTooLargeAndATrickleMeetsItsDeadline)
{
    m_server.setResponse("/endless.png", Response::endless(QByteArray(64 * 1024, 'x')));
    const auto tiles = client();
    // This body has no end, so the fetch can finish only by being cut off. No partial picture is
    // handed on.
    const HttpResponse endless = fetch(*tiles, "/endless.png");
    EXPECT_EQ(endless.statusCode, QtMapTileClient::tooLargeStatus);
    EXPECT_TRUE(endless.body.isEmpty());

    // A thousand bytes at 100 ms each would take 100 seconds, and bytes keep arriving throughout,
    // so only the 300 ms deadline below ends the fetch early.
    Response trickle = tile(QByteArray(1000, 'y'), {{"Cache-Control", "no-store"}});
    trickle.byteInterval = std::chrono::milliseconds(100);
    m_server.setResponse("/trickle.png", trickle);
    QtMapTileClient hurried(m_scheduler, m_cache.path(), userAgent, std::chrono::seconds(20),
                            std::chrono::milliseconds(300));
    EXPECT_THROW(fetch(hurried, "/trickle.png"), HttpError);
}
