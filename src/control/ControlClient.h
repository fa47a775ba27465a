#pragma once

#include "control/ControlProtocol.h"
#include "control/ControlReply.h"
#include "control/ControlRequest.h"

#include <QLocalSocket>
#include <QObject>

namespace sandlark {

// The command line's end of the control socket: sends one request and reports what comes back.
class ControlClient final : public QObject {
    Q_OBJECT

public:
    explicit ControlClient(QString path, QObject* parent = nullptr);

    // Connects and sends. Then either unavailable() (no instance listens), or progress() any number of
    // times followed by exactly one finished().
    void send(const ControlRequest& request);

Q_SIGNALS:
    void unavailable();
    void progress(const QString& status);
    void finished(const sandlark::ControlReply& reply);

private:
    void read();
    void failed(QLocalSocket::LocalSocketError error);
    void lost();
    void finish(const ControlReply& reply);

    QString m_path;
    QLocalSocket m_socket;
    FrameReader m_reader{ControlProtocol::maxReplyBytes};
    QByteArray m_request;
    bool m_connected = false;
    bool m_done = false;
};

} // namespace sandlark
