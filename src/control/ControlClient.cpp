/*
 * Sends one framed request over a local socket and turns what the socket does into signals. send()
 * resets the state and starts connecting, the connected handler writes the request, and read()
 * feeds the incoming bytes to the frame reader until a final reply arrives. m_done marks that an
 * outcome has been reported, and m_connected separates "nobody listens" from "the connection
 * broke".
 */
#include "control/ControlClient.h"

#include "control/ControlProtocolError.h"
#include "control/SocketSafety.h"

namespace sandlark {

ControlClient::ControlClient(QString path, QObject* parent) : QObject(parent), m_path(std::move(path))
{
    connect(&m_socket, &QLocalSocket::connected, this, [this] {
        m_connected = true;
        m_socket.write(m_request);
    });
    connect(&m_socket, &QLocalSocket::readyRead, this, &ControlClient::read);
    connect(&m_socket, &QLocalSocket::errorOccurred, this, &ControlClient::failed);
    connect(&m_socket, &QLocalSocket::disconnected, this, &ControlClient::lost);
}

void ControlClient::send(const ControlRequest& request)
{
    m_request = ControlProtocol::frame(toJson(request));
    m_connected = false;
    m_done = false;
    m_reader = FrameReader(ControlProtocol::maxReplyBytes);
    // The flags must be reset before this call: abort() can emit disconnected for a connection
    // left from an earlier send(), and lost() ignores it because m_connected is already false.
    m_socket.abort();
    if (const std::optional<QString> problem = SocketSafety::problem(m_path)) {
        ControlReply reply;
        reply.kind = ControlReply::Kind::error;
        reply.exitCode = 1;
        reply.errorCode = QStringLiteral("unsafeSocket");
        reply.text = *problem + QStringLiteral(" Sandlark does not send commands through it.");
        // Asynchronous like every other outcome of send().
        QMetaObject::invokeMethod(
            this, [this, reply] { finish(reply); }, Qt::QueuedConnection);
        return;
    }
    m_socket.connectToServer(m_path);
}

// One readyRead can bring several messages or only part of one. The loop takes the complete ones,
// and an unfinished one stays in m_reader until more bytes come.
void ControlClient::read()
{
    m_reader.append(m_socket.readAll());
    try {
        while (!m_done) {
            const std::optional<QJsonObject> message = m_reader.next();
            if (!message)
                return;
            const ControlReply reply = controlReplyFromJson(*message);
            if (reply.kind == ControlReply::Kind::progress)
                Q_EMIT progress(reply.text);
            else
                finish(reply);
        }
    } catch (const ControlProtocolError& error) {
        // Finishing comes before abort(), so that the disconnected signal finds m_done set and
        // lost() does not report a second outcome.
        finish(ControlReply::error(error));
        m_socket.abort();
    }
}

void ControlClient::failed(QLocalSocket::LocalSocketError error)
{
    if (m_done)
        return;
    if (!m_connected) {
        m_done = true;
        Q_EMIT unavailable();
        return;
    }
    // The end of a connection after the reply is not an error; before it, lost() says so.
    if (error != QLocalSocket::PeerClosedError)
        lost();
}

void ControlClient::lost()
{
    if (m_done || !m_connected)
        return;
    // Replies already received but not yet read come first.
    read();
    // The read above may have delivered the final reply, or an error for a malformed one.
    if (m_done)
        return;
    ControlReply reply;
    reply.kind = ControlReply::Kind::error;
    reply.exitCode = 1;
    reply.errorCode = QStringLiteral("connectionLost");
    reply.text = QStringLiteral("Sandlark closed the connection before answering.");
    finish(reply);
}

void ControlClient::finish(const ControlReply& reply)
{
    m_done = true;
    Q_EMIT finished(reply);
}

} // namespace sandlark
