#include "control/ControlServer.h"

#include "control/ControlCommandHandler.h"
#include "control/ControlProtocolError.h"
#include "control/SocketSafety.h"

#include <QLocalSocket>

namespace sandlark {

ControlConnection::ControlConnection(QLocalSocket* socket, Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_socket(socket)
{
    socket->setParent(this);
    connect(socket, &QLocalSocket::readyRead, this, &ControlConnection::read);
    connect(socket, &QLocalSocket::disconnected, this, &QObject::deleteLater);
    m_deadline = scheduler.after(requestDeadline, [this] {
        if (!m_answered)
            send(ControlReply::error(
                ControlProtocolError::malformed(QStringLiteral("no whole request arrived in time"))));
    });
}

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
        m_answered = true;
        m_deadline = {};
        Q_EMIT requestReceived(request);
    } catch (const ControlProtocolError& error) {
        send(ControlReply::error(error));
    }
}

void ControlConnection::send(const ControlReply& reply)
{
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

ControlServer::ControlServer(ControlCommandHandler& handler, Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_handler(handler), m_scheduler(scheduler)
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &ControlServer::accept);
}

ControlServer::~ControlServer()
{
    m_server.close();
}

bool ControlServer::listen(const QString& path)
{
    m_refusal.clear();
    if (const std::optional<QString> problem = SocketSafety::problem(path)) {
        m_refusal = *problem;
        return false;
    }
    if (m_server.listen(path))
        return true;
    if (m_server.serverError() != QAbstractSocket::AddressInUseError)
        return false;
    QLocalServer::removeServer(path);
    return m_server.listen(path);
}

void ControlServer::accept()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        auto* connection = new ControlConnection(socket, m_scheduler, this);
        connect(connection, &ControlConnection::requestReceived, this,
                [this, guarded = QPointer<ControlConnection>(connection)](const ControlRequest& request) {
                    m_scope.spawn(serve(&m_handler, guarded, request));
                });
    }
}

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
