/*
 * Runs a ControlServer on a real local socket while its request deadline runs on the fixture's
 * virtual scheduler. The test therefore has to move two clocks: settle() lets socket events
 * through in real time, and scheduler.advance() brings the deadline closer without waiting for it.
 */
#include "control/ControlServer.h"

#include "app/CoordinatorFixture.h"
#include "control/ControlCommandHandler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtEndian>

namespace sandlark::testing {
namespace {

using namespace std::chrono_literals;

// Processes socket events until `done` holds (the socket is real, the deadline runs in virtual time).
bool settle(const std::function<bool()>& done)
{
    // Follows the real clock and not the scheduler, because socket traffic takes real time.
    const QDeadlineTimer limit(10s);
    while (!done() && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}

class ControlServerTest : public CoordinatorFixture {
protected:
    QTemporaryDir folder;
    // Declared after `folder`, since its initializer uses it and members are initialized in order
    // of declaration.
    QString path = folder.filePath(QStringLiteral("control"));
};

TEST_F(ControlServerTest, AClientThatNeverSendsItsWholeRequestIsAnsweredAndClosedAtTheDeadline)
{
    WorkspaceCoordinator& coordinator = prepare();
    ControlCommandHandler handler(coordinator, scheduler);
    ControlServer server(handler, scheduler);
    ASSERT_TRUE(server.listen(path)) << server.errorString().toStdString();

    // A timer added to this number is the sign that the server has taken the connection and
    // started its deadline. Advancing earlier would move the clock before there was a deadline to
    // reach.
    const std::size_t timersBefore = scheduler.pendingTimers();
    QLocalSocket socket;
    socket.connectToServer(path);
    ASSERT_TRUE(settle([&] { return socket.state() == QLocalSocket::ConnectedState; }));
    // A header announcing 100 bytes, then only ten of them.
    QByteArray partial(4, Qt::Uninitialized);
    qToBigEndian<quint32>(100, partial.data());
    socket.write(partial + QByteArray(10, '{'));
    ASSERT_TRUE(settle([&] { return scheduler.pendingTimers() > timersBefore; })) << "the server took the connection";

    // Stops one second short: the connection must still be open, with nothing sent.
    scheduler.advance(ControlConnection::requestDeadline - 1s);
    QCoreApplication::processEvents();
    EXPECT_EQ(socket.state(), QLocalSocket::ConnectedState);
    EXPECT_EQ(socket.bytesAvailable(), 0);

    scheduler.advance(1s);
    QByteArray received;
    ASSERT_TRUE(settle([&] {
        received += socket.readAll();
        return socket.state() == QLocalSocket::UnconnectedState;
    }));
    // Picks up bytes that arrived together with the disconnect, after the last read in the loop.
    received += socket.readAll();
    FrameReader reader(ControlProtocol::maxReplyBytes);
    reader.append(received);
    const std::optional<QJsonObject> reply = reader.next();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->value("type"), "error");
    EXPECT_EQ(reply->value("code"), "malformed");
    EXPECT_TRUE(reply->value("message").toString().contains("no whole request arrived in time"));
    EXPECT_EQ(coordinator.phase(), WorkspacePhase::idle);
}

} // namespace
} // namespace sandlark::testing
