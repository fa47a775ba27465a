#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace sandlark::testing {

// A small HTTP/1.1 server on 127.0.0.1 that answers GET and HEAD requests for each path with a prepared response, over plain
// TCP or over TLS with a given certificate. Runs on the thread's event loop (use runOnEventLoop).
// Every connection gets one answer and is closed; a request that cannot be read (a TLS greeting sent
// to the plain server, say) gets "400 Bad Request".
class TestHttpServer : public QObject {
    Q_OBJECT
public:
    struct Response {
        int status = 200;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        bool answers = true; // false: the connection stays open and silent
        // Endless: after the head, `body` is sent again and again until the client hangs up.
        bool repeatsBody = false;
        // Set: the body goes out one byte at a time, one byte per interval.
        std::optional<std::chrono::milliseconds> byteInterval;

        static Response ok(QByteArray body);
        static Response withStatus(int status, QByteArray body = {});
        static Response redirect(const QUrl& location);
        static Response silent();
        // A 200 answer whose body never ends (no length announced).
        static Response endless(QByteArray chunk);
        // A 200 answer that announces `body`'s length and then sends it one byte per interval.
        static Response trickling(QByteArray body, std::chrono::milliseconds interval);
    };

    // A plain HTTP server.
    TestHttpServer();
    // An HTTPS server presenting `certificate`.
    TestHttpServer(QSslCertificate certificate, QSslKey key);
    ~TestHttpServer() override;

    // Listens on that port of 127.0.0.1, or on a free one. Whether that worked.
    bool listen(quint16 port = 0);
    QUrl url(const QString& path) const;

    void setResponse(const QString& path, Response response);
    // The raw head (request line and headers) of every request received, oldest first.
    const QList<QByteArray>& requestHeads() const { return m_requestHeads; }
    // Bytes written to clients so far, heads included.
    qint64 bytesSent() const { return m_bytesSent; }

private:
    void acceptPending();
    void readRequest(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Response& response);
    void keepSending(QTcpSocket* socket, const QByteArray& chunk);
    void trickle(QTcpSocket* socket, const QByteArray& body, std::chrono::milliseconds interval);

    bool m_tls = false;
    std::unique_ptr<QTcpServer> m_server;
    QHash<QString, Response> m_responses;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<QByteArray> m_requestHeads;
    qint64 m_bytesSent = 0;
};

} // namespace sandlark::testing
