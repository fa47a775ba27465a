// The first paint of the workspace window, off screen, beside the first paint of a Qt hello world (one
// label in a window), measured together: each run starts a fresh process of each kind, in turn, and measures
// from starting the process to the end of its window's first drawing (the process says so on its output).
// The ratio is each run's window over the hello world of the same run; its median and worst are given.
// The two kinds take turns at going first in a run.
// Each kind is a program of its own beside this one: bench_hello_world links QtWidgets alone, and
// bench_first_paint_window opens the window on the simulated Mac as the application does, linked as it is.
//
// Usage: bench_first_paint [runs=7]
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <cstdio>
#include <optional>

namespace sandlark::bench {
namespace {

std::optional<double> childMilliseconds(const QString& program)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(program, {});
    QByteArray said;
    while (!said.contains('\n') && child.waitForReadyRead(60000))
        said += child.readAllStandardOutput();
    const double milliseconds = double(clock.nsecsElapsed()) / 1e6;
    if (!child.waitForFinished(60000) || child.exitCode() != 0 || said.trimmed() != "painted")
        return std::nullopt;
    return milliseconds;
}

} // namespace
} // namespace sandlark::bench

int main(int argc, char** argv)
{
    using namespace sandlark::bench;
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;
    const QDir beside(QCoreApplication::applicationDirPath());
    const QString helloProgram = beside.filePath(QStringLiteral("bench_hello_world"));
    const QString windowProgram = beside.filePath(QStringLiteral("bench_first_paint_window"));
    std::vector<double> hellos;
    std::vector<double> windows;
    std::vector<double> ratios;
    for (int run = 0; run < runs; ++run) {
        // A process started right after another one starts faster than one started first: the two kinds
        // take turns at going first.
        std::optional<double> hello;
        std::optional<double> window;
        if (run % 2 == 0) {
            hello = childMilliseconds(helloProgram);
            window = childMilliseconds(windowProgram);
        } else {
            window = childMilliseconds(windowProgram);
            hello = childMilliseconds(helloProgram);
        }
        if (!hello || !window) {
            std::fprintf(stderr, "a child did not report its first paint\n");
            return 1;
        }
        std::printf("run %d: hello_ms=%.1f window_ms=%.1f\n", run + 1, *hello, *window);
        std::fflush(stdout);
        hellos.push_back(*hello);
        windows.push_back(*window);
        ratios.push_back(*window / *hello);
    }
    std::printf("hello_ms median=%.1f worst=%.1f\n", median(hellos), worst(hellos));
    std::printf("window_ms median=%.1f worst=%.1f\n", median(windows), worst(windows));
    // Each run's window beside the hello world of the same run: the two share the moment's load.
    std::printf("ratio median=%.2f worst=%.2f (target at most 2)\n", median(ratios), worst(ratios));
    return 0;
}
