#pragma once

#include "control/ControlProtocol.h"
#include "control/ControlReply.h"
#include "control/ControlRequest.h"
#include "core/Async.h"

#include <QLocalServer>
#include <QObject>
#include <QPointer>

#include <chrono>

class QLocalSocket;

namespace sandlark {

class ControlCommandHandler;

// One client's connection: one request in, progress lines and one final reply out, then closed.
class ControlConnection final : public QObject {
    Q_OBJECT

public:
    // A client that has not sent its whole request by then is answered with an error and closed.
    static constexpr auto requestDeadline = std::chrono::seconds(30);

    // The deadline runs on `scheduler` (virtual time in tests).
    ControlConnection(QLocalSocket* socket, Scheduler& scheduler, QObject* parent = nullptr);

    // Writes the reply; a final reply (result or error) closes the connection once it is written.
    void send(const ControlReply& reply);

Q_SIGNALS:
    void requestReceived(const sandlark::ControlRequest& request);

private:
    void read();

    QLocalSocket* m_socket;
    FrameReader m_reader{ControlProtocol::maxRequestBytes};
    bool m_answered = false;
    TimerRegistration m_deadline;
};

// The instance's end of the control socket: a local server that only this user can open. Each
// connection carries one request; a message of another version, an oversized or a malformed one gets
// an error reply and never reaches the handler. A client that goes away while its command runs leaves
// the command running; its replies are dropped.
class ControlServer final : public QObject {
    Q_OBJECT

public:
    // The handler and the scheduler must outlive the server.
    ControlServer(ControlCommandHandler& handler, Scheduler& scheduler, QObject* parent = nullptr);
    ~ControlServer() override;

    // Listens at `path` (a stale socket file left by an instance that ended is replaced: callers make
    // sure that no other instance is alive, see InstanceLock). Refuses a path another user could take
    // over (see SocketSafety). False with errorString() when it cannot.
    bool listen(const QString& path);
    QString errorString() const { return m_refusal.isEmpty() ? m_server.errorString() : m_refusal; }
    QString path() const { return m_server.fullServerName(); }

private:
    void accept();
    static Task<void> serve(ControlCommandHandler* handler, QPointer<ControlConnection> connection,
                            ControlRequest request);

    ControlCommandHandler& m_handler;
    Scheduler& m_scheduler;
    QLocalServer m_server;
    QString m_refusal;
    // Last: its frames use the handler and the connections.
    TaskScope m_scope;
};

} // namespace sandlark
