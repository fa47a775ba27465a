// `sandlark status` against a running window, beside its baseline `xcrun simctl list -j devices` from the
// simulated developer tools, measured together: each run starts a fresh process of each, in turn (they
// take turns at going first), and times it from its start to its end. The ratio is each run's status over
// the baseline of the same run; its median and worst are given.
// The window is the real window program on the simulated Mac, off screen, with a socket and folders of its
// own; the command is the real `sandlark` command (the small client).
//
// Usage: bench_command_status [runs=15]
#include "BenchSupport.h"

#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <optional>

namespace sandlark::bench {
namespace {

// Milliseconds from starting the program to its end, when it ended with status 0.
std::optional<double> timedRun(const QString& program, const QStringList& arguments,
                               const QProcessEnvironment& environment)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    child.start(program, arguments);
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return std::nullopt;
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace
} // namespace sandlark::bench

int main(int argc, char** argv)
{
    using namespace sandlark::bench;
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 15;

    QTemporaryDir folder;
    const QString state = folder.filePath(QStringLiteral("mac.json"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("SANDLARK_CONTROL_SOCKET"), folder.filePath(QStringLiteral("control")));
    environment.insert(QStringLiteral("SANDLARK_SIMULATED_MAC_STATE"), state);
    environment.insert(QStringLiteral("SANDLARK_UPDATE_MANIFEST_URL"),
                       QStringLiteral("http://127.0.0.1:9/appcast.json"));

    QProcess window;
    window.setProcessEnvironment(environment);
    window.setStandardOutputFile(QProcess::nullDevice());
    window.setStandardErrorFile(QProcess::nullDevice());
    window.start(QStringLiteral(SANDLARK_WINDOW_PROGRAM), {QStringLiteral("--simulated-mac=") + state});
    const QString command = QStringLiteral(SANDLARK_COMMAND);
    const QStringList status{QStringLiteral("status")};
    // Ready once it answers.
    const QDeadlineTimer ready(std::chrono::seconds(60));
    while (!timedRun(command, status, environment) && !ready.hasExpired()) {
    }
    if (ready.hasExpired()) {
        std::fprintf(stderr, "the window did not answer\n");
        return 1;
    }

    const QString xcrun = QStringLiteral(SANDLARK_SIMULATED_MAC_BIN "/xcrun");
    const QStringList list{QStringLiteral("simctl"), QStringLiteral("list"), QStringLiteral("-j"),
                           QStringLiteral("devices")};
    std::vector<double> statuses;
    std::vector<double> baselines;
    std::vector<double> ratios;
    for (int run = 0; run < runs; ++run) {
        std::optional<double> asked;
        std::optional<double> listed;
        if (run % 2 == 0) {
            asked = timedRun(command, status, environment);
            listed = timedRun(xcrun, list, environment);
        } else {
            listed = timedRun(xcrun, list, environment);
            asked = timedRun(command, status, environment);
        }
        if (!asked || !listed) {
            std::fprintf(stderr, "a run failed\n");
            return 1;
        }
        std::printf("run %d: status_ms=%.2f simctl_ms=%.2f\n", run + 1, *asked, *listed);
        std::fflush(stdout);
        statuses.push_back(*asked);
        baselines.push_back(*listed);
        ratios.push_back(*asked / *listed);
    }
    window.terminate();
    window.waitForFinished(10000);
    std::printf("simctl_ms median=%.2f worst=%.2f\n", median(baselines), worst(baselines));
    std::printf("status_ms median=%.2f worst=%.2f\n", median(statuses), worst(statuses));
    std::printf("ratio median=%.2f worst=%.2f (target at most 2)\n", median(ratios), worst(ratios));
    return 0;
}
