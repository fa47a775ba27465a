/*
 * Serves commands from local clients over a Unix socket and sends the outcome back on the same
 * connection. listen() checks the path and hands over to tryListen(), which binds the socket and
 * sets a notifier that calls accept() for waiting clients. take() wraps each accepted descriptor
 * in a ControlConnection, whose read() gathers bytes into one request and emits it. The server
 * then spawns serve(), a coroutine that awaits the handler and passes progress and the final reply
 * to send(). Connections are held through QPointer, because they delete themselves on disconnect,
 * even while their command runs.
 */
#include "control/ControlServer.h"

#include "control/ControlCommandHandler.h"
#include "control/ControlProtocolError.h"
#include "control/SocketSafety.h"

#include <QFile>
#include <QLocalSocket>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace sandlark {

// Takes over the socket as its child, so both go together.
ControlConnection::ControlConnection(QLocalSocket* socket, Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_socket(socket)
{
    socket->setParent(this);
    connect(socket, &QLocalSocket::readyRead, this, &ControlConnection::read);
    // Deferred deletion, because disconnecting can be signalled from inside send(), while this
    // object is still in use.
    connect(socket, &QLocalSocket::disconnected, this, &QObject::deleteLater);
    m_deadline = scheduler.after(requestDeadline, [this] {
        if (!m_answered)
            send(ControlReply::error(
                ControlProtocolError::malformed(QStringLiteral("no whole request arrived in time"))));
    });
}

// Runs for each arrival of bytes, so a request split over several arrivals collects in m_reader
// until next() yields a whole message. A message that breaks the protocol is answered here and
// never emitted.
void ControlConnection::read()
{
    if (m_answered) {
        // One request per connection: anything after it is not read.
        m_socket->readAll();
        return;
    }
    m_reader.append(m_socket->readAll());
    try {
        const std::optional<QJsonObject> message = m_reader.next();
        if (!message)
            return;
        const ControlRequest request = controlRequestFromJson(*message);
        // Set before the signal, so hasRequest() is already true when the command starts and
        // take() does not choose this connection to make room.
        m_answered = true;
        m_deadline = {};
        Q_EMIT requestReceived(request);
    } catch (const ControlProtocolError& error) {
        send(ControlReply::error(error));
    }
}

void ControlConnection::send(const ControlReply& reply)
{
    // Drops replies to a client that has left, and also anything sent after a final reply, since
    // that has already begun the disconnect.
    if (m_socket->state() != QLocalSocket::ConnectedState)
        return;
    m_socket->write(ControlProtocol::frame(toJson(reply)));
    if (reply.kind != ControlReply::Kind::progress) {
        m_answered = true;
        // Out now: a reply that ends the application (quit) must not wait for a later turn of its loop.
        m_socket->flush();
        // Closes once everything written has gone out.
        m_socket->disconnectFromServer();
    }
}

namespace {

QString systemReason(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

// Non-blocking lets the loop in accept() end when the queue is empty; close-on-exec keeps the
// descriptor out of programs this process starts. On failure errno still holds the reason, which
// tryListen() reports.
bool makeNonBlockingAndPrivate(int descriptor)
{
    const int flags = ::fcntl(descriptor, F_GETFL);
    return flags >= 0 && ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) == 0 &&
           ::fcntl(descriptor, F_SETFD, FD_CLOEXEC) == 0;
}

ControlReply busyReply()
{
    ControlReply reply;
    reply.kind = ControlReply::Kind::error;
    reply.errorCode = QStringLiteral("busy");
    reply.text = QStringLiteral("The Sandlark window is answering too many commands at once; try again in a moment.");
    reply.exitCode = 1;
    return reply;
}

} // namespace

ControlServer::ControlServer(ControlCommandHandler& handler, Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_handler(handler), m_scheduler(scheduler)
{
}

ControlServer::~ControlServer()
{
    closeListener();
}

// The notifier goes first, so it never watches a closed descriptor. Without a listener the path is
// left untouched.
void ControlServer::closeListener()
{
    m_notifier.reset();
    if (m_listener < 0)
        return;
    ::close(m_listener);
    m_listener = -1;
    // Removed only while it is the one this server made: another instance may have taken the path since.
    struct stat status {};
    if (::lstat(QFile::encodeName(m_path).constData(), &status) == 0 && quint64(status.st_ino) == m_inode)
        ::unlink(QFile::encodeName(m_path).constData());
}

// A path that SocketSafety refuses gets no retry and no signal, only errorString(); other failures
// are retried by tryListen().
bool ControlServer::listen(const QString& path)
{
    // Must come before m_path changes, as it removes the socket file at the old path.
    closeListener();
    m_retry = {};
    m_path = path;
    m_error.clear();
    if (const std::optional<QString> problem = SocketSafety::problem(path)) {
        m_error = *problem;
        return false;
    }
    return tryListen();
}

// One attempt to listen, made by listen() and then by the timer after each failure. m_error
// doubles as the memory of whether a failure has been announced.
bool ControlServer::tryListen()
{
    const QByteArray name = QFile::encodeName(m_path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    int failure = 0;
    // Equal length is refused too, to keep room for the closing zero: with a 108-byte sun_path the
    // longest name is 107 bytes.
    if (name.size() >= qsizetype(sizeof address.sun_path)) {
        failure = ENAMETOOLONG;
    } else if (descriptor < 0 || !makeNonBlockingAndPrivate(descriptor)) {
        failure = errno;
    } else {
        std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
        const auto* generic = reinterpret_cast<const sockaddr*>(&address);
        // A socket file left by an instance that ended (callers hold the instance lock) is replaced.
        if (::bind(descriptor, generic, sizeof address) != 0) {
            failure = errno;
            if (failure == EADDRINUSE) {
                ::unlink(name.constData());
                failure = ::bind(descriptor, generic, sizeof address) == 0 ? 0 : errno;
            }
        }
        // The mode is narrowed before listen(), since until then no client can connect. If either
        // call fails the bound file stays, and the next attempt replaces it through the EADDRINUSE
        // branch.
        if (failure == 0 && (::chmod(name.constData(), 0600) != 0 || ::listen(descriptor, 128) != 0))
            failure = errno;
    }
    if (failure != 0) {
        if (descriptor >= 0)
            ::close(descriptor);
        // Only the first failure in a row is signalled; later ones just update the text.
        const bool wasTold = !m_error.isEmpty();
        m_error = QStringLiteral("cannot listen at %1: %2").arg(m_path, systemReason(failure));
        if (!wasTold)
            Q_EMIT listeningChanged(m_error);
        // m_retry also holds the pause in accept(). The two cannot collide: this one is set
        // without a listener, the other only with one.
        m_retry = m_scheduler.after(retryInterval, [this] { tryListen(); });
        return false;
    }
    struct stat status {};
    // Remembered so that closeListener() can tell this file from one made later at the same path.
    m_inode = ::lstat(name.constData(), &status) == 0 ? quint64(status.st_ino) : 0;
    m_listener = descriptor;
    m_notifier = std::make_unique<QSocketNotifier>(qintptr(descriptor), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &ControlServer::accept);
    // A first attempt that succeeds is silent; only recovery after a failure is signalled.
    if (!m_error.isEmpty()) {
        m_error.clear();
        Q_EMIT listeningChanged({});
    }
    return true;
}

// One activation may stand for several clients, so it accepts until the queue is empty, when the
// non-blocking call fails with EAGAIN and the loop returns.
void ControlServer::accept()
{
    for (;;) {
        const int descriptor = ::accept(m_listener, nullptr, nullptr);
        if (descriptor >= 0) {
            take(descriptor);
            continue;
        }
        // These concern a single call or a client that already gave up, so the next one is tried
        // at once.
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
            // The client waits in the queue; the socket stays. Accepting rests a moment instead of
            // spinning on a connection it cannot take yet.
            m_notifier->setEnabled(false);
            m_retry = m_scheduler.after(acceptPause, [this] {
                if (m_notifier)
                    m_notifier->setEnabled(true);
            });
        }
        return;
    }
}

// Deleted connections stay in the list as null pointers until the next take(), so the list's size
// may be larger than this count.
int ControlServer::connectionCount() const
{
    return int(std::count_if(m_connections.begin(), m_connections.end(),
                             [](const QPointer<ControlConnection>& connection) { return !connection.isNull(); }));
}

void ControlServer::take(int descriptor)
{
    if (!makeNonBlockingAndPrivate(descriptor)) {
        ::close(descriptor);
        return;
    }
    // Must precede the limit check: the size then counts live connections only, and the search
    // below meets no null pointer.
    m_connections.removeIf([](const QPointer<ControlConnection>& connection) { return connection.isNull(); });
    auto* socket = new QLocalSocket;
    socket->setSocketDescriptor(descriptor, QLocalSocket::ConnectedState, QIODevice::ReadWrite);
    // Made before the limit check so that a refused newcomer can be told through send() as well.
    // It is not in the list then, and deletes itself once disconnected.
    auto* connection = new ControlConnection(socket, m_scheduler, this);
    if (m_connections.size() >= maxConnections) {
        // Room is made by the one that has waited longest without a request; with none, the newcomer is told.
        const auto idle = std::find_if(m_connections.begin(), m_connections.end(),
                                       [](const QPointer<ControlConnection>& other) { return !other->hasRequest(); });
        if (idle == m_connections.end()) {
            connection->send(busyReply());
            return;
        }
        (*idle)->send(busyReply());
        // Erased at once, without waiting for its deletion: with 64 held and the third idle, the
        // third leaves and the newcomer becomes the 64th.
        m_connections.erase(idle);
    }
    m_connections.append(connection);
    connect(connection, &ControlConnection::requestReceived, this,
            [this, guarded = QPointer<ControlConnection>(connection)](const ControlRequest& request) {
                m_scope.spawn(serve(&m_handler, guarded, request));
            });
}

// The request is taken by value because the coroutine outlives the signal's reference. The
// connection may vanish at any suspension, so it is checked before each reply.
Task<void> ControlServer::serve(ControlCommandHandler* handler, QPointer<ControlConnection> connection,
                                ControlRequest request)
{
    ControlCommandHandler::Progress progress = [connection](const QString& status) {
        if (connection)
            connection->send(ControlReply::progress(status));
    };
    const ControlReply reply = co_await handler->execute(std::move(request), std::move(progress));
    if (connection)
        connection->send(reply);
}

} // namespace sandlark
