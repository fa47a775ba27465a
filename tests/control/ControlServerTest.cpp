/*
 * Runs a ControlServer against real local sockets while its timers run on the fixture's scheduler.
 * Socket traffic moves when settle() lets Qt process events, and server timeouts pass when a test
 * calls scheduler.advance(), so both have to be driven in turn. A test prepares the coordinator,
 * builds the handler and the server on it, listens, and then plays the client. exchange() collects
 * what the server sends until it closes the connection.
 */
#include "control/ControlServer.h"

#include "app/CoordinatorFixture.h"
#include "control/ControlCommandHandler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtEndian>
#include <QDir>
#include <QFileInfo>

#include <memory>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace sandlark::testing {
namespace {

using namespace std::chrono_literals;

// Processes socket events until `done` holds (the socket is real, the deadline runs in virtual time).
bool settle(const std::function<bool()>& done)
{
    // This limit is real time, at most ten seconds, and keeps a server that never reacts from
    // hanging the test. The condition is evaluated once more on return, so a condition with side
    // effects, such as collecting bytes, must tolerate extra calls.
    const QDeadlineTimer limit(10s);
    while (!done() && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}

class ControlServerTest : public CoordinatorFixture {
protected:
    // Must stay declared before the path, whose initialiser uses it. The directory is removed
    // again when the test ends.
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("control"));
};

TEST_F(ControlServerTest, AClientThatNeverSendsItsWholeRequestIsAnsweredAndClosedAtTheDeadline)
{
    WorkspaceCoordinator& coordinator = prepare();
    ControlCommandHandler handler(coordinator, scheduler);
    ControlServer server(handler, scheduler);
    ASSERT_TRUE(server.listen(path)) << server.errorString().toStdString();

    // A higher count later shows that the server has accepted the client and started its deadline.
    const std::size_t timersBefore = scheduler.pendingTimers();
    QLocalSocket socket;
    socket.connectToServer(path);
    ASSERT_TRUE(settle([&] { return socket.state() == QLocalSocket::ConnectedState; }));
    // A header announcing 100 bytes, then only ten of them.
    QByteArray partial(4, Qt::Uninitialized);
    qToBigEndian<quint32>(100, partial.data());
    socket.write(partial + QByteArray(10, '{'));
    // Time may move only after the server has taken the connection. Advancing earlier would pass
    // before the deadline timer exists, and the checks below would measure the wrong span.
    ASSERT_TRUE(settle([&] { return scheduler.pendingTimers() > timersBefore; })) << "the server took the connection";

    // One second short of the deadline the client must still be connected and must have been told
    // nothing.
    scheduler.advance(ControlConnection::requestDeadline - 1s);
    QCoreApplication::processEvents();
    EXPECT_EQ(socket.state(), QLocalSocket::ConnectedState);
    EXPECT_EQ(socket.bytesAvailable(), 0);

    scheduler.advance(1s);
    QByteArray received;
    ASSERT_TRUE(settle([&] {
        // Reading happens before the state is checked, so the reply is collected while waiting for
        // the close. The read after the loop picks up anything that arrived together with it.
        received += socket.readAll();
        return socket.state() == QLocalSocket::UnconnectedState;
    }));
    received += socket.readAll();
    FrameReader reader(ControlProtocol::maxReplyBytes);
    reader.append(received);
    const std::optional<QJsonObject> reply = reader.next();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->value("type"), "error");
    EXPECT_EQ(reply->value("code"), "malformed");
    EXPECT_TRUE(reply->value("message").toString().contains("no whole request arrived in time"));
    // The unfinished request must not have started anything.
    EXPECT_EQ(coordinator.phase(), WorkspacePhase::idle);
}


// Sends a status request and gives every message that came back before the server closed.
QList<QJsonObject> exchange(QLocalSocket& socket, bool sendRequest)
{
    if (sendRequest)
        socket.write(ControlProtocol::frame(QJsonObject{{"version", ControlProtocol::version}, {"command", "status"}}));
    QByteArray received;
    // The outcome of the wait is ignored: if the server never closes, the messages received so far
    // are returned, and callers notice by checking their number.
    settle([&] {
        received += socket.readAll();
        return socket.state() == QLocalSocket::UnconnectedState;
    });
    received += socket.readAll();
    FrameReader reader(ControlProtocol::maxReplyBytes);
    reader.append(received);
    QList<QJsonObject> messages;
    // An incomplete frame at the end is not counted as a message.
    while (const std::optional<QJsonObject> message = reader.next())
        messages.append(*message);
    return messages;
}

TEST_F(ControlServerTest, PastItsLimitTheConnectionThatWaitedLongestWithoutARequestMakesRoom)
{
    WorkspaceCoordinator& coordinator = prepare();
    ControlCommandHandler handler(coordinator, scheduler);
    ControlServer server(handler, scheduler);
    ASSERT_TRUE(server.listen(path)) << server.errorString().toStdString();

    std::vector<std::unique_ptr<QLocalSocket>> idle;
    // Clients connect one at a time, each waiting until the server has counted it, so the order of
    // arrival is certain and the front one has waited longest.
    for (int i = 0; i < ControlServer::maxConnections; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(path);
        ASSERT_TRUE(settle([&] { return server.connectionCount() == i + 1; })) << i;
    }
    QLocalSocket newcomer;
    newcomer.connectToServer(path);
    ASSERT_TRUE(settle([&] { return idle.front()->state() == QLocalSocket::UnconnectedState; }));

    // The server has already closed this connection, so no request is sent and only its farewell
    // is read.
    const QList<QJsonObject> told = exchange(*idle.front(), false);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first().value("type"), "error");
    EXPECT_EQ(told.first().value("code"), "busy");
    // One connection left and one came in, so the count stays at the limit. The second oldest is
    // still connected, which shows that no more than one was dropped.
    EXPECT_EQ(server.connectionCount(), ControlServer::maxConnections);
    EXPECT_EQ(idle[1]->state(), QLocalSocket::ConnectedState);
    const QList<QJsonObject> answered = exchange(newcomer, true);
    ASSERT_EQ(answered.size(), 1);
    EXPECT_EQ(answered.first().value("type"), "result");
}

#ifdef Q_OS_UNIX
// Every descriptor of the process in use: the client waits, the socket stays, and it is served once
// descriptors are free again.
TEST_F(ControlServerTest, RunningOutOfDescriptorsDelaysAClientButNeverTakesTheSocketAway)
{
#if defined(__SANITIZE_ADDRESS__)
    // The undefined-behaviour sanitizer checks an object's type through a pipe of its own, which it cannot
    // open once this test has taken every descriptor: it would report the server's calls as faults.
    GTEST_SKIP() << "the sanitizers need descriptors of their own";
#endif
    WorkspaceCoordinator& coordinator = prepare();
    ControlCommandHandler handler(coordinator, scheduler);
    ControlServer server(handler, scheduler);
    ASSERT_TRUE(server.listen(path)) << server.errorString().toStdString();

    rlimit original{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
    QLocalSocket client;
    std::vector<int> filler;
    {
        rlimit low = original;
        // Only the soft limit is lowered. The hard limit stays as it was, so the original can be
        // put back without special rights. A low number also keeps the loop that fills the table
        // short.
        low.rlim_cur = 256;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
        // Opens files until the process has no descriptor left, when open() returns -1 and ends
        // the loop.
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            filler.push_back(fd);
        ::close(filler.back()); // one for the client
        // The last descriptor was just closed to leave a single free one, which the client's
        // socket takes, so the server has none for its side. Removing it from the list keeps the
        // cleanup from closing that number again while the client is using it.
        filler.pop_back();
        const std::size_t timersBefore = scheduler.pendingTimers();
        client.connectToServer(path);
        // The server's new timer is the sign that it tried to accept, failed and is now pausing.
        EXPECT_TRUE(settle([&] { return scheduler.pendingTimers() > timersBefore; })) << "the server tried to accept";
        EXPECT_TRUE(QFileInfo::exists(path));
        EXPECT_TRUE(server.isListening());
    }
    for (const int fd : filler)
        ::close(fd);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &original), 0);

    // Descriptors have to be free before the pause runs out, otherwise the next attempt would fail
    // like the first.
    scheduler.advance(ControlServer::acceptPause);
    const QList<QJsonObject> answered = exchange(client, true);
    ASSERT_EQ(answered.size(), 1);
    EXPECT_EQ(answered.first().value("type"), "result");
    EXPECT_TRUE(QFileInfo::exists(path));
}
#endif

TEST_F(ControlServerTest, ListeningThatFailsIsTriedAgainAndEachChangeIsTold)
{
    WorkspaceCoordinator& coordinator = prepare();
    ControlCommandHandler handler(coordinator, scheduler);
    ControlServer server(handler, scheduler);
    QStringList told;
    QObject::connect(&server, &ControlServer::listeningChanged, [&told](const QString& problem) { told.append(problem); });
    const QString later = folder.filePath(QStringLiteral("later/control"));

    // The folder "later" does not exist yet, so the socket cannot be created there. The call
    // returns false, but the server keeps the path and goes on trying.
    EXPECT_FALSE(server.listen(later));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains(later)) << told.first().toStdString();
    // This retry fails as well, and a repeated failure sends no second notice.
    scheduler.advance(ControlServer::retryInterval);
    EXPECT_EQ(told.size(), 1) << "told once while it keeps failing";

    // With the folder in place the next retry succeeds, without another call to listen().
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("later")));
    scheduler.advance(ControlServer::retryInterval);
    EXPECT_TRUE(server.isListening());
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told.last(), QString());
    QLocalSocket client;
    client.connectToServer(later);
    // The client gets an answer at the new path, so the server really serves there and does not
    // merely report that it listens.
    EXPECT_EQ(exchange(client, true).size(), 1);
}

} // namespace
} // namespace sandlark::testing
