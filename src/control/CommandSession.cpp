/*
 * Carries one command from the command line to a printed outcome and an exit code. run() sends the
 * request through m_client, whose signals lead to a status line, a reply, or noInstance(), which
 * picks between running without a window, launching one and retrying, and giving up. Ctrl-C goes
 * through a second client, because the first is still waiting for its reply. The endings reported
 * in this process meet in printReport(), which sets m_done; the handlers check that flag, so that
 * a late signal prints nothing.
 */
#include "control/CommandSession.h"

#include "control/CommandOutput.h"
#include "control/ReplyContract.h"
#include "core/URLNormalizer.h"

namespace sandlark {

namespace {

// The pause between two attempts to reach a launched instance. The timer is single-shot, so the
// next pause begins only after an attempt has failed.
constexpr auto retryInterval = std::chrono::milliseconds(100);

// What noInstance() may hand over or run in this process. Of the other commands, only start gets
// further than "notRunning".
bool runsWithoutWindow(ControlCommand command)
{
    return command == ControlCommand::check || command == ControlCommand::devices || command == ControlCommand::projects ||
           command == ControlCommand::certificateAdd || command == ControlCommand::certificateList ||
           command == ControlCommand::certificateRemove || command == ControlCommand::resetPermissions;
}

// The commands whose address is checked before sending, and whose run Ctrl-C must ask the window
// to stop.
bool isRun(ControlCommand command)
{
    return command == ControlCommand::start || command == ControlCommand::reload;
}

} // namespace

// The initialisers depend on the declaration order in the class: m_request is copied from m_line,
// and the progress lines and both clients read m_environment, which must be in place before them.
CommandSession::CommandSession(CommandLine line, Environment environment, QTextStream& out, QTextStream& err,
                               QObject* parent)
    : QObject(parent), m_line(std::move(line)), m_request(m_line.request.value_or(ControlRequest{})),
      m_environment(std::move(environment)), m_out(out), m_err(err),
      m_progress(err, m_environment.progressStyle, m_environment.terminalWidth), m_client(m_environment.socketPath),
      m_stopClient(m_environment.socketPath)
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(retryInterval);
    connect(&m_retry, &QTimer::timeout, this, [this] { m_client.send(m_request); });
    connect(&m_client, &ControlClient::progress, this, &CommandSession::printProgress);
    connect(&m_client, &ControlClient::finished, this, &CommandSession::printReply);
    connect(&m_client, &ControlClient::unavailable, this, &CommandSession::noInstance);
    connect(&m_stopClient, &ControlClient::finished, this, &CommandSession::stopped);
    // No listener counts as a failed stop, so stopped() can end the command in both cases.
    connect(&m_stopClient, &ControlClient::unavailable, this, [this] { stopped(ControlReply::failure({})); });
}

// The normalized address is thrown away: the request goes out with the text as typed, and the
// receiver normalizes it again.
void CommandSession::run()
{
    // A refused address need not wait for a window to say so.
    if (isRun(m_request.command) && m_request.url) {
        try {
            (void)URLNormalizer::normalize(*m_request.url);
        } catch (const URLNormalizationError& error) {
            printFailure(QStringLiteral("invalidAddress"), error.description(), error.recoverySuggestion());
            return;
        }
    }
    m_sent = true;
    m_client.send(m_request);
}

void CommandSession::interrupt()
{
    if (m_done)
        return;
    // Only a run in the window goes on without its command; anything else just ends.
    if (m_interrupted || !isRun(m_request.command) || !m_sent || m_launchDeadline) {
        printFailure(QStringLiteral("interrupted"), QStringLiteral("Interrupted."), std::nullopt, interruptedExitCode);
        return;
    }
    // From here on printReply() drops the reply of the run itself, and stopped() ends the command.
    m_interrupted = true;
    printProgress(QStringLiteral("Interrupted: asking the Sandlark window to stop this run"));
    m_stopClient.send(ControlRequest{ControlCommand::cancelRun, {}, {}, {}, {}, {}});
}

void CommandSession::stopped(const ControlReply& reply)
{
    if (m_done)
        return;
    // Only a result with exit code 0 proves that the window took the request. The exit status is
    // interruptedExitCode either way.
    const bool stopped = reply.kind == ControlReply::Kind::result && reply.exitCode == 0;
    printFailure(QStringLiteral("interrupted"),
                 stopped ? QStringLiteral("Interrupted: the Sandlark window stopped the run.")
                         : QStringLiteral("Interrupted: the Sandlark window could not be asked to stop the run."),
                 std::nullopt, interruptedExitCode);
}

void CommandSession::noInstance()
{
    // A deadline means that start has already launched the application, so a missing listener is
    // expected for a while and must not launch it a second time.
    if (m_launchDeadline) {
        retryAfterLaunch();
        return;
    }
    if (runsWithoutWindow(m_request.command)) {
        if (m_environment.handOver) {
            // handOver() comes back only when it failed, so its return value is taken as the
            // reason without a test.
            const QString cannot = m_environment.handOver();
            printFailure(QStringLiteral("launchFailed"), QStringLiteral("Sandlark could not be run: %1.").arg(cannot),
                         std::nullopt);
            return;
        }
        m_scope.spawn(runHere(this, m_request));
        return;
    }
    if (m_request.command == ControlCommand::start) {
        printProgress(QStringLiteral("Opening Sandlark"));
        const std::optional<QString> cannot = m_environment.launchInstance
                                                  ? m_environment.launchInstance()
                                                  : std::optional<QString>(QStringLiteral("nothing opens it here"));
        if (cannot) {
            printFailure(QStringLiteral("launchFailed"),
                         QStringLiteral("Sandlark could not be opened: %1.").arg(*cannot), std::nullopt);
            return;
        }
        // Set only after a successful launch, because its presence is what sends later failures to
        // retryAfterLaunch().
        m_launchDeadline = std::chrono::steady_clock::now() + m_environment.launchTimeout;
        m_retry.start();
        return;
    }
    printFailure(QStringLiteral("notRunning"), QStringLiteral("No Sandlark workspace is running."),
                 QStringLiteral("Start one with: sandlark start"));
}

void CommandSession::retryAfterLaunch()
{
    if (std::chrono::steady_clock::now() >= *m_launchDeadline) {
        // The cast drops fractions: 30000 ms prints as 30, 1500 ms as 1.
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(m_environment.launchTimeout).count();
        printFailure(QStringLiteral("launchTimedOut"),
                     QStringLiteral("Sandlark did not answer within %1 seconds of opening.").arg(seconds),
                     std::nullopt);
        return;
    }
    m_retry.start();
}

// The request is taken by value so that it lives in the coroutine's frame after noInstance() has
// returned. The reply takes the same way out as one from the socket.
Task<void> CommandSession::runHere(CommandSession* session, ControlRequest request)
{
    Progress progress = [session](const QString& status) { session->printProgress(status); };
    const ControlReply reply = co_await session->m_environment.runHeadless(std::move(request), std::move(progress));
    session->printReply(reply);
}

void CommandSession::printProgress(const QString& status)
{
    if (!m_done)
        m_progress.show(status);
}

void CommandSession::printReply(const ControlReply& reply)
{
    // After Ctrl-C the outcome is the stop's.
    if (m_done || m_interrupted)
        return;
    // An error reply has only a code and a text, so a report is built around them; a result brings
    // its own report and exit code.
    if (reply.kind == ControlReply::Kind::error) {
        printFailure(reply.errorCode, reply.text, std::nullopt);
        return;
    }
    printReport(reply.result, reply.exitCode);
}

void CommandSession::printFailure(const QString& code, const QString& status, const std::optional<QString>& recovery,
                                  int exitCode)
{
    printReport(ReplyContract::failure(code, status, recovery), exitCode);
}

void CommandSession::printReport(const QJsonObject& report, int exitCode)
{
    // Set before anything is written or emitted, so that a call coming back from a finished()
    // receiver finds the command over.
    m_done = true;
    m_progress.clear();
    m_out << (m_line.json ? CommandOutput::json(report) : CommandOutput::text(m_request.command, report));
    // Flushed before finished(), whose receiver may end the process.
    m_out.flush();
    Q_EMIT finished(exitCode);
}

} // namespace sandlark
