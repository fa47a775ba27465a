#pragma once

#include "control/ControlProtocol.h"
#include "control/ControlReply.h"
#include "control/ControlRequest.h"
#include "core/Async.h"

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

#include <chrono>
#include <memory>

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
    // Whether its whole request has arrived (or it has been answered).
    bool hasRequest() const { return m_answered; }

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
//
// It holds at most maxConnections at once: past that, the connection that has waited longest without
// sending its request is closed to make room, and when every one has a command running the newcomer
// gets a "busy" error. The socket stays while the server lives, whatever happens: a system out of
// descriptors only delays accepting, and listening that fails is tried again every retryInterval,
// each change told through listeningChanged.
class ControlServer final : public QObject {
    Q_OBJECT

public:
    static constexpr int maxConnections = 64;
    static constexpr auto retryInterval = std::chrono::seconds(2);
    // How long accepting rests when the process is out of descriptors.
    static constexpr auto acceptPause = std::chrono::milliseconds(250);

    // The handler and the scheduler must outlive the server.
    ControlServer(ControlCommandHandler& handler, Scheduler& scheduler, QObject* parent = nullptr);
    ~ControlServer() override;

    // Listens at `path` (a stale socket file left by an instance that ended is replaced: callers make
    // sure that no other instance is alive, see InstanceLock). Refuses a path another user could take
    // over (see SocketSafety), for good. Any other failure is false with errorString(), and the server
    // tries again until it listens.
    bool listen(const QString& path);
    bool isListening() const { return m_listener >= 0; }
    QString errorString() const { return m_error; }
    QString path() const { return m_path; }
    int connectionCount() const;

Q_SIGNALS:
    // Listening failed (with why) or, after a failure, works again (with an empty text).
    void listeningChanged(const QString& problem);

private:
    bool tryListen();
    void accept();
    void take(int descriptor);
    void closeListener();
    static Task<void> serve(ControlCommandHandler* handler, QPointer<ControlConnection> connection,
                            ControlRequest request);

    ControlCommandHandler& m_handler;
    Scheduler& m_scheduler;
    QString m_path;
    QString m_error;
    int m_listener = -1;
    // The socket file made, to remove it at the end only while it is still ours.
    quint64 m_inode = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    TimerRegistration m_retry;
    // Oldest first.
    QList<QPointer<ControlConnection>> m_connections;
    // Last: its frames use the handler and the connections.
    TaskScope m_scope;
};

} // namespace sandlark
