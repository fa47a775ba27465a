/*
 * Checks which addresses an HTTP probe reports as answering, using a local test server with a
 * prepared response per path. The first test runs a table of cases in turn: an error status, a
 * redirect and an endless body still count, while silence and a closed port do not. The second
 * repeats the check over HTTPS with a certificate generated for the run. Each asynchronous result
 * is awaited with runOnEventLoop.
 */
#include "platform/qt/QtServerProbe.h"

#include "support/QtPrinting.h"
#include "support/RunSync.h"
#include "support/TestCertificate.h"
#include "support/TestHttpServer.h"

#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using sandlark::QtScheduler;
using sandlark::QtServerProbe;
using sandlark::testing::runOnEventLoop;
using sandlark::testing::TestCertificate;
using sandlark::testing::TestHttpServer;
using Response = TestHttpServer::Response;

namespace {

// A port of 127.0.0.1 that nothing listens on.
quint16 closedPort()
{
    QTcpServer server;
    // Port 0 makes the system choose a free port. Closing the server then leaves that number
    // without a listener, though nothing reserves it.
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

TEST(QtServerProbe, AnyHttpAnswerCountsAndNothingElseDoes)
{
    QtScheduler scheduler;
    QtServerProbe probe(scheduler);
    TestHttpServer server;
    ASSERT_TRUE(server.listen());
    server.setResponse(QStringLiteral("/ok"), Response::ok("hello"));
    server.setResponse(QStringLiteral("/broken"), Response::withStatus(500, "boom"));
    server.setResponse(QStringLiteral("/moved"), Response::redirect(QUrl(QStringLiteral("https://example.com/"))));
    server.setResponse(QStringLiteral("/silent"), Response::silent());
    server.setResponse(QStringLiteral("/endless"), Response::endless("chunk"));
    const struct {
        const char* name;
        QUrl address;
        bool answers;
    } cases[] = {
        {"ok", server.url(QStringLiteral("/ok")), true},
        {"server error", server.url(QStringLiteral("/broken")), true},
        {"redirect, not followed", server.url(QStringLiteral("/moved")), true},
        {"an endless body is not read", server.url(QStringLiteral("/endless")), true},
        {"silent until the timeout", server.url(QStringLiteral("/silent")), false},
        {"nothing listening", QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort())), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(runOnEventLoop(probe.answers(c.address, 300ms)), c.answers) << c.name;
    // The server has kept the heads of the requests, so one pass afterwards covers the cases that
    // reached it.
    for (const QByteArray& head : server.requestHeads())
        EXPECT_TRUE(head.startsWith("HEAD ")) << head.toStdString();
}

TEST(QtServerProbe, AnHttpsServerWithItsOwnCertificateCountsAsAnswering)
{
    QTemporaryDir directory;
    QString error;
    const std::optional<TestCertificate> certificate = TestCertificate::generate(directory.path(), &error);
    ASSERT_TRUE(certificate) << error.toStdString();
    QtScheduler scheduler;
    QtServerProbe probe(scheduler);
    TestHttpServer server(certificate->certificate, certificate->key);
    ASSERT_TRUE(server.listen());
    server.setResponse(QStringLiteral("/"), Response::ok("secure"));
    // The probe was told nothing about this certificate, so true here means that an unfamiliar
    // certificate does not turn an answer into a failure.
    EXPECT_TRUE(runOnEventLoop(probe.answers(server.url(QStringLiteral("/")), 5s)));
}

} // namespace
