/*
 * Serves prepared HTTP answers from the event loop, one for each connection. A connection is taken
 * from the pending queue, its bytes are gathered in m_buffers until the head is complete, and the
 * path in the request line picks the response to write. Three kinds of answer leave the usual path
 * of one write and a close: silence, an endless body and a body sent byte by byte. Sockets and
 * timers are tied together as parent and child, so a client that hangs up ends its own sending.
 */
#include "support/TestHttpServer.h"

#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace sandlark::testing {

namespace {

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    // Clients go by the number, so a status without a case still makes a valid line: 503 is sent
    // as "HTTP/1.1 503 Status".
    default:
        return "Status";
    }
}

// The path of a "GET /path HTTP/1.1" request line; none when the head is not an HTTP request.
std::optional<QString> requestPath(const QByteArray& head) {
    // "GET /a HTTP/1.1" splits into exactly three parts. The middle one is returned as it was
    // sent, with its query and percent signs, so "/a?x=1" does not match a response set for "/a".
    const QList<QByteArray> parts = head.left(head.indexOf("\r\n")).split(' ');
    if (parts.size() != 3 || !parts[2].startsWith("HTTP/1."))
        return std::nullopt;
    return QString::fromLatin1(parts[1]);
}

TestHttpServer::Response makeResponse(int status, QList<std::pair<QByteArray, QByteArray>> headers, QByteArray body,
                                      bool answers) {
    TestHttpServer::Response response;
    response.status = status;
    response.headers = std::move(headers);
    response.body = std::move(body);
    response.answers = answers;
    return response;
}

} // namespace

TestHttpServer::Response TestHttpServer::Response::ok(QByteArray body) {
    return makeResponse(200, {{"Content-Type", "application/json"}}, std::move(body), true);
}

TestHttpServer::Response TestHttpServer::Response::withStatus(int status, QByteArray body) {
    return makeResponse(status, {{"Content-Type", "text/plain"}}, std::move(body), true);
}

TestHttpServer::Response TestHttpServer::Response::redirect(const QUrl& location) {
    return makeResponse(302, {{"Location", location.toEncoded()}}, {}, true);
}

// The status 0 does not reach the client, because answer() returns before it writes anything.
TestHttpServer::Response TestHttpServer::Response::silent() {
    return makeResponse(0, {}, {}, false);
}

TestHttpServer::Response TestHttpServer::Response::endless(QByteArray chunk) {
    Response response = makeResponse(200, {{"Content-Type", "application/json"}}, std::move(chunk), true);
    response.repeatsBody = true;
    return response;
}

TestHttpServer::Response TestHttpServer::Response::trickling(QByteArray body, std::chrono::milliseconds interval) {
    Response response = makeResponse(200, {{"Content-Type", "application/json"}}, std::move(body), true);
    response.byteInterval = interval;
    return response;
}

TestHttpServer::TestHttpServer() : m_server(std::make_unique<QTcpServer>()) {
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &TestHttpServer::acceptPending);
}

// The TLS settings go in while the pointer still has the type QSslServer, as m_server is a plain
// QTcpServer pointer. VerifyNone means that clients are not asked for a certificate.
TestHttpServer::TestHttpServer(QSslCertificate certificate, QSslKey key) : m_tls(true) {
    auto server = std::make_unique<QSslServer>();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    server->setSslConfiguration(configuration);
    m_server = std::move(server);
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &TestHttpServer::acceptPending);
}

TestHttpServer::~TestHttpServer() = default;

bool TestHttpServer::listen(quint16 port) {
    return m_server->listen(QHostAddress::LocalHost, port);
}

// The port is read from the listening server, so call this after listen(): with port 0 the system
// chooses the number there.
QUrl TestHttpServer::url(const QString& path) const {
    QUrl url;
    url.setScheme(m_tls ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_server->serverPort());
    url.setPath(path);
    return url;
}

// A later call for the same path replaces the response for requests still to come. An answer
// already under way works on its own copy.
void TestHttpServer::setResponse(const QString& path, Response response) {
    m_responses.insert(path, std::move(response));
}

void TestHttpServer::acceptPending() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        // The handler runs inside one of the socket's own signals, so the socket is deleted later,
        // from the event loop.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
        // Bytes may have arrived before readyRead was connected, and no further signal would
        // announce them.
        if (socket->bytesAvailable() > 0)
            readRequest(socket);
    }
}

void TestHttpServer::readRequest(QTcpSocket* socket) {
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    // A TLS greeting has no line ends at all: judge by the first bytes rather than wait for a head.
    const bool looksLikeGet =
        QByteArrayView("GET ").startsWith(buffer.left(4)) || QByteArrayView("HEAD ").startsWith(buffer.left(5));
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    // The test above asks whether the method name starts with what has come so far, so "GE" still
    // waits for more while "GEX" is refused at once.
    if (looksLikeGet && end < 0)
        return; // the head is still arriving
    const std::optional<QString> path = looksLikeGet ? requestPath(buffer) : std::nullopt;
    if (!path) {
        answer(socket, Response::withStatus(400, "not an HTTP request"));
        return;
    }
    m_requestHeads.append(buffer.left(end));
    // This comes before the answer because buffer refers to an entry that the disconnected handler
    // removes. Anything sent after the head is dropped here too.
    buffer.clear();
    answer(socket, m_responses.value(*path, Response::withStatus(404, "no such path")));
}

void TestHttpServer::answer(QTcpSocket* socket, const Response& response) {
    if (!response.answers)
        return;
    QByteArray text = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers)
        text += name + ": " + value + "\r\n";
    // An endless body has no length to announce; the client can tell its end by the close of the
    // connection alone.
    if (!response.repeatsBody)
        text += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    text += "Connection: close\r\n\r\n";
    if (response.repeatsBody) {
        m_bytesSent += socket->write(text);
        keepSending(socket, response.body);
        return;
    }
    if (response.byteInterval) {
        m_bytesSent += socket->write(text);
        trickle(socket, response.body, *response.byteInterval);
        return;
    }
    text += response.body;
    m_bytesSent += socket->write(text);
    // disconnectFromHost lets the bytes still queued go out before it closes the connection.
    socket->disconnectFromHost();
}

// Tops the socket's buffer up whenever it drains, so that only the client's reading sets the pace.
void TestHttpServer::keepSending(QTcpSocket* socket, const QByteArray& chunk) {
    // Small chunks are joined into blocks of up to 64 KiB: 100 bytes are repeated 655 times,
    // giving 65500. A chunk larger than that is used once. An empty chunk gives an empty block,
    // for which the loop below ends at once as its limit is 0.
    const QByteArray block = chunk.repeated(std::max<qsizetype>(1, 64 * 1024 / std::max<qsizetype>(1, chunk.size())));
    auto topUp = [this, socket, block] {
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 4 * block.size())
            m_bytesSent += socket->write(block);
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, topUp);
    topUp();
}

void TestHttpServer::trickle(QTcpSocket* socket, const QByteArray& body, std::chrono::milliseconds interval) {
    // As a child of the socket, the timer goes away with it when the client hangs up early.
    auto* timer = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, socket, [this, socket, timer, body, sent] {
        // The close takes a tick of its own: for "abc" three ticks send a byte each and the fourth
        // disconnects. The first byte also waits one interval after the head.
        if (*sent >= body.size()) {
            timer->stop();
            socket->disconnectFromHost();
            return;
        }
        m_bytesSent += socket->write(body.mid((*sent)++, 1));
    });
    timer->start(interval);
}

} // namespace sandlark::testing
