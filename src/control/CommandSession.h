#pragma once

#include "control/ControlClient.h"
#include "control/ControlCommandHandler.h"
#include "core/Async.h"
#include "control/CommandLine.h"

#include <QObject>
#include <QTextStream>
#include <QTimer>

#include <chrono>
#include <functional>

namespace sandlark {

// One command of the command line, from sending it to its exit status. It goes to the running instance;
// when none runs, `start` launches one and sends it there once it listens, `check` and `devices` run
// without a window, and the others answer that no workspace is running. Status lines go to `err` while
// the command waits, the outcome to `out`.
class CommandSession final : public QObject {
    Q_OBJECT

public:
    struct Environment {
        QString socketPath;
        // Starts the application without waiting for it; why it could not be started, if it could not.
        std::function<std::optional<QString>()> launchInstance;
        // Runs a request in this process, without a window.
        std::function<Task<ControlReply>(ControlRequest, ControlCommandHandler::Progress)> runHeadless;
        // How long a launched instance may take to listen.
        std::chrono::milliseconds launchTimeout = std::chrono::seconds(30);
    };

    CommandSession(CommandLine line, Environment environment, QTextStream& out, QTextStream& err,
                   QObject* parent = nullptr);

    void run();

Q_SIGNALS:
    void finished(int exitCode);

private:
    void noInstance();
    void retryAfterLaunch();
    void printProgress(const QString& status);
    void printReply(const ControlReply& reply);
    void printFailure(const QString& code, const QString& status, const std::optional<QString>& recovery);
    static Task<void> runHere(CommandSession* session, ControlRequest request);

    CommandLine m_line;
    ControlRequest m_request;
    Environment m_environment;
    QTextStream& m_out;
    QTextStream& m_err;
    ControlClient m_client;
    QTimer m_retry;
    std::optional<std::chrono::steady_clock::time_point> m_launchDeadline;
    // Last: the headless frame uses everything above.
    TaskScope m_scope;
};

} // namespace sandlark
