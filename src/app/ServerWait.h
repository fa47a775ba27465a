#pragma once

#include "core/Async.h"
#include "core/Error.h"
#include "platform/ServerProbe.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

namespace sandlark {

// A development server that did not answer before the wait's limit.
class ServerWaitError : public Error {
public:
    ServerWaitError(QString serverName, int seconds) : m_serverName(std::move(serverName)), m_seconds(seconds) {}
    QString description() const override
    {
        return QStringLiteral("%1 did not answer within %2 s, so its page was not opened.")
            .arg(m_serverName)
            .arg(m_seconds);
    }
    std::optional<QString> recoverySuggestion() const override
    {
        return QStringLiteral("Start the development server (npm run dev, say) and check its address, then start "
                              "again. The wait's length is a local development setting.");
    }
    const QString& serverName() const { return m_serverName; }

private:
    QString m_serverName;
    int m_seconds;
};

// Waits for a development server to answer before its page opens: asks the address, one request at a time,
// until an answer comes or the limit passes.
class ServerWait {
public:
    static constexpr auto requestTimeout = std::chrono::milliseconds(2000);
    static constexpr auto pause = std::chrono::milliseconds(500);

    // `waited` hears the whole seconds waited so far after every unanswered request.
    ServerWait(ServerProbe& probe, Scheduler& scheduler, std::function<void(int seconds)> waited = {});

    // True once the server answered; false when the limit passed or the task was cancelled first.
    Task<bool> untilAnswered(QUrl address, Scheduler::Duration limit);

    // "localhost:3000", "[::1]:8080", "myapp.test": how the status line names the server.
    static QString serverName(const QUrl& address);

private:
    ServerProbe& m_probe;
    Scheduler& m_scheduler;
    std::function<void(int)> m_waited;
};

} // namespace sandlark
