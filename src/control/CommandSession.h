#pragma once

#include "control/CommandLine.h"
#include "control/ControlClient.h"
#include "control/ProgressLines.h"
#include "core/Async.h"

#include <QObject>
#include <QTextStream>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace sandlark {

// One command of the command line, from sending it to its exit status. It goes to the running instance;
// when none runs, `start` launches one and sends it there once it listens, `check` and `devices` run
// without a window, and the others answer that no workspace is running. Status lines go to `err` while
// the command waits (see ProgressLines), the outcome to `out`, once.
class CommandSession final : public QObject {
    Q_OBJECT

public:
    using Progress = std::function<void(const QString& status)>;

    struct Environment {
        QString socketPath;
        // Starts the application without waiting for it; why it could not be started, if it could not.
        std::function<std::optional<QString>()> launchInstance;
        // Runs a request in this process, without a window.
        std::function<Task<ControlReply>(ControlRequest, Progress)> runHeadless;
        // Or hands a command that needs no window to another program, which takes this process's place;
        // why it could not, if it returns.
        std::function<QString()> handOver;
        // How long a launched instance may take to listen.
        std::chrono::milliseconds launchTimeout = std::chrono::seconds(30);
        ProgressLines::Style progressStyle = ProgressLines::Style::lines;
        int terminalWidth = 80;
    };

    CommandSession(CommandLine line, Environment environment, QTextStream& out, QTextStream& err,
                   QObject* parent = nullptr);

    void run();
    // Ctrl-C: during a start or a reload, asks the window to stop that run and says so; otherwise ends the
    // command. A second one ends it at once.
    void interrupt();

    // The exit status of a command ended by Ctrl-C (128 + SIGINT, as a shell reports it).
    static constexpr int interruptedExitCode = 130;

Q_SIGNALS:
    void finished(int exitCode);

private:
    void noInstance();
    void retryAfterLaunch();
    void printProgress(const QString& status);
    void printReply(const ControlReply& reply);
    void printFailure(const QString& code, const QString& status, const std::optional<QString>& recovery,
                      int exitCode = 1);
    void printReport(const QJsonObject& report, int exitCode);
    void stopped(const ControlReply& reply);
    static Task<void> runHere(CommandSession* session, ControlRequest request);

    CommandLine m_line;
    ControlRequest m_request;
    Environment m_environment;
    QTextStream& m_out;
    QTextStream& m_err;
    ProgressLines m_progress;
    ControlClient m_client;
    // Asks the window to stop the run after Ctrl-C.
    ControlClient m_stopClient;
    QTimer m_retry;
    std::optional<std::chrono::steady_clock::time_point> m_launchDeadline;
    bool m_sent = false;
    bool m_interrupted = false;
    bool m_done = false;
    // Last: the headless frame uses everything above.
    TaskScope m_scope;
};

} // namespace sandlark
