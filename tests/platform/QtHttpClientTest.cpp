/*
 * Runs an HTTP client written as coroutines against small servers in the test process, with client
 * and test sharing one Qt event loop. Plain requests go through runOnEventLoop(), which turns the
 * coroutine's result into a return value or an HttpError. HTTPS tests first call startTlsServer(),
 * which creates the second server and the client that trusts its certificate. The cancellation
 * tests spawn the request in a TaskScope instead and pump events by hand, so that they can act
 * while it is still waiting.
 */
#include "platform/qt/QtHttpClient.h"

#include "support/QtPrinting.h"
#include "support/RunSync.h"
#include "support/TestCertificate.h"
#include "support/TestHttpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using sandlark::HttpError;
using sandlark::HttpResponse;
using sandlark::QtHttpClient;
using sandlark::QtScheduler;
using sandlark::testing::runOnEventLoop;
using sandlark::testing::TestCertificate;
using sandlark::testing::TestHttpServer;
using Response = TestHttpServer::Response;

namespace {

constexpr auto generousTimeout = 10s;

// The description of the HttpError a request ends with; fails the test when it succeeds instead.
QString failureOf(QtHttpClient& client, const QUrl& url, std::chrono::milliseconds timeout = generousTimeout) {
    try {
        const HttpResponse response = runOnEventLoop(client.get(url, timeout));
        // ADD_FAILURE() is used because FAIL() returns without a value and so cannot stand in a
        // function that returns a QString.
        ADD_FAILURE() << "answered with status " << response.statusCode;
        return {};
    } catch (const HttpError& error) {
        return error.description();
    }
}

void processEventsFor(std::chrono::milliseconds duration) {
    const QDeadlineTimer deadline(duration);
    // Without WaitForMoreEvents, processEvents() returns as soon as nothing is pending, so the
    // loop keeps polling until the deadline.
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class QtHttpClientTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_server.listen()); }

    // An HTTPS server with a fresh certificate, and a client that trusts it.
    void startTlsServer() {
        ASSERT_TRUE(m_directory.isValid());
        QString error;
        const std::optional<TestCertificate> identity = TestCertificate::generate(m_directory.path(), &error);
        ASSERT_TRUE(identity) << error.toStdString();
        m_certificate = identity->certificate;
        m_tlsServer = std::make_unique<TestHttpServer>(identity->certificate, identity->key);
        ASSERT_TRUE(m_tlsServer->listen());
        m_trustingClient = std::make_unique<QtHttpClient>(m_scheduler, QList<QSslCertificate>{m_certificate});
    }

    // m_client is built from m_scheduler, so the scheduler has to be declared first; members are
    // destroyed in reverse order, which also ends both clients before it.
    QtScheduler m_scheduler;
    TestHttpServer m_server;
    QtHttpClient m_client{m_scheduler};
    QTemporaryDir m_directory;
    QSslCertificate m_certificate;
    std::unique_ptr<TestHttpServer> m_tlsServer;
    std::unique_ptr<QtHttpClient> m_trustingClient;
};

TEST_F(QtHttpClientTest, AnswersWithStatusAndBodyWhateverTheStatus) {
    struct Case {
        int status;
        QByteArray body;
    };
    // QNetworkReply reports 4xx and 5xx statuses as errors. The client must still hand them over
    // as answers, here even with an empty body; an HttpError would escape from runOnEventLoop()
    // and fail the test.
    for (const Case& c : {Case{200, R"({"build": 3})"}, Case{404, "missing"}, Case{500, "broken"}, Case{400, ""}}) {
        m_server.setResponse("/document", Response::withStatus(c.status, c.body));
        const HttpResponse response = runOnEventLoop(m_client.get(m_server.url("/document"), generousTimeout));
        EXPECT_EQ(response.statusCode, c.status);
        EXPECT_EQ(response.body, c.body);
    }
}

TEST_F(QtHttpClientTest, AsksEveryCacheOnTheWayToReload) {
    m_server.setResponse("/document", Response::ok("first"));
    EXPECT_EQ(runOnEventLoop(m_client.get(m_server.url("/document"), generousTimeout)).body, "first");
    m_server.setResponse("/document", Response::ok("second"));
    EXPECT_EQ(runOnEventLoop(m_client.get(m_server.url("/document"), generousTimeout)).body, "second");

    ASSERT_EQ(m_server.requestHeads().size(), 2);
    for (const QByteArray& head : m_server.requestHeads()) {
        EXPECT_TRUE(head.startsWith("GET /document HTTP/1.1\r\n")) << head.toStdString();
        // The leading line break ties the match to the start of a header line; the open end lets
        // further directives follow.
        EXPECT_TRUE(head.contains("\r\nCache-Control: no-cache")) << head.toStdString();
    }
}

TEST_F(QtHttpClientTest, ASilentServerTimesOutWithAReadableDescription) {
    m_server.setResponse("/silent", Response::silent());
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(failureOf(m_client, m_server.url("/silent"), 200ms), "The request timed out.");
    // The lower bound leaves 50 ms for a timer that fires early. The upper one lies below
    // generousTimeout, so it shows that the 200 ms passed in were used.
    EXPECT_GE(clock.elapsed(), 150);
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST_F(QtHttpClientTest, ARefusedConnectionFailsWithThePlatformsDescription) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    // Listening on port 0 lets the system pick a free port. It must be read before close(), since
    // serverPort() is 0 afterwards, and then nothing accepts connections there.
    const quint16 port = closed.serverPort();
    closed.close();
    QUrl url(QStringLiteral("http://127.0.0.1/document"));
    url.setPort(port);
    EXPECT_EQ(failureOf(m_client, url), "Connection refused");
}

TEST_F(QtHttpClientTest, HttpsToAPlainServerIsATlsFailure) {
    QUrl url = m_server.url("/document");
    // Only the scheme changes, so the TLS handshake goes to the port of a server that speaks plain
    // HTTP.
    url.setScheme(QStringLiteral("https"));
    EXPECT_TRUE(failureOf(m_client, url).startsWith("SSL handshake failed"));
}

TEST_F(QtHttpClientTest, TrustedCertificateAnswersAndRedirectsStayOnHttps) {
    startTlsServer();
    m_tlsServer->setResponse("/updates.json", Response::ok("manifest"));
    m_tlsServer->setResponse("/moved", Response::redirect(m_tlsServer->url("/updates.json")));

    const HttpResponse response = runOnEventLoop(m_trustingClient->get(m_tlsServer->url("/moved"), generousTimeout));
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, "manifest");
}

TEST_F(QtHttpClientTest, AnUntrustedCertificateFailsTheRequest) {
    startTlsServer();
    m_tlsServer->setResponse("/updates.json", Response::ok("manifest"));
    EXPECT_TRUE(failureOf(m_client, m_tlsServer->url("/updates.json")).startsWith("SSL handshake failed"));
    // The handshake fails before any HTTP is sent, so the server must not have seen a request
    // head.
    EXPECT_TRUE(m_tlsServer->requestHeads().isEmpty());
}

TEST_F(QtHttpClientTest, ARedirectFromHttpsToPlainHttpIsRefused) {
    startTlsServer();
    m_server.setResponse("/updates.json", Response::ok("downgraded"));
    m_tlsServer->setResponse("/updates.json", Response::redirect(m_server.url("/updates.json")));

    // The trusting client is needed to get past the handshake to the redirect. That the plain
    // server saw no request shows the refusal comes before it is contacted.
    EXPECT_EQ(failureOf(*m_trustingClient, m_tlsServer->url("/updates.json")), "Insecure redirect");
    EXPECT_TRUE(m_server.requestHeads().isEmpty());
}

TEST_F(QtHttpClientTest, CancellingTheTaskEndsTheRequestWithoutCallingItATimeout) {
    m_server.setResponse("/silent", Response::silent());
    std::optional<QString> failure;
    sandlark::TaskScope scope;
    // Everything the coroutine needs is passed as a parameter, because parameters are copied into
    // its frame while a lambda's captures stay in the lambda object.
    auto request = [](QtHttpClient* client, QUrl url, std::optional<QString>* out) -> sandlark::Task<void> {
        try {
            const HttpResponse response = co_await client->get(url, generousTimeout);
            out->emplace(QStringLiteral("answered %1").arg(response.statusCode));
        } catch (const HttpError& error) {
            out->emplace(error.description());
        }
    };
    sandlark::TaskHandle handle = scope.spawn(request(&m_client, m_server.url("/silent"), &failure));
    processEventsFor(100ms);
    EXPECT_FALSE(handle.isDone());
    handle.cancel();
    // 100 ms of waiting plus these 5 s stay below the 10 s timeout of the request, so within this
    // wait only the cancellation can end it.
    const QDeadlineTimer deadline(5s);
    while (!handle.isDone() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    ASSERT_TRUE(failure);
    EXPECT_FALSE(failure->isEmpty());
    EXPECT_NE(*failure, "The request timed out.");
}

TEST_F(QtHttpClientTest, AFrameDestroyedWhileWaitingIsNeverResumed) {
    m_server.setResponse("/slow", Response::silent());
    bool resumed = false;
    {
        sandlark::TaskScope scope;
        auto request = [](QtHttpClient* client, QUrl url, bool* out) -> sandlark::Task<void> {
            // Both outcomes lead to the assignment after the catch, so the flag tells whether the
            // coroutine ran on at all, not how the request ended.
            try {
                const HttpResponse response = co_await client->get(url, 100ms);
                Q_UNUSED(response);
            } catch (const HttpError&) {
            }
            *out = true;
        };
        const sandlark::TaskHandle handle = scope.spawn(request(&m_client, m_server.url("/slow"), &resumed));
        processEventsFor(30ms);
        EXPECT_FALSE(handle.isDone());
    }
    // The scope ended after about 30 ms. Another 300 ms goes well past the request's 100 ms
    // timeout, the moment at which a leftover timer would resume the destroyed frame.
    processEventsFor(300ms);
    EXPECT_FALSE(resumed);
}

} // namespace
