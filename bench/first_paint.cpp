// The first paint of the workspace window, off screen, beside the first paint of a Qt hello world (one
// label in a window), measured together: each run starts a fresh process of each kind, in turn, and measures
// from starting the process to the end of its window's first drawing (the process says so on its output).
// The ratio is each run's window over the hello world of the same run; its median and worst are given.
// The two kinds take turns at going first in a run.
// Both kinds are this one program, so loading it costs both the same. The workspace window is the whole
// application on the simulated Mac, built as the program builds it.
//
// Usage: bench_first_paint [runs=7]
#include "BenchSupport.h"

#include "ui/shell/Composition.h"
#include "ui/widgets/SymbolIcons.h"
#include "ui/workspace/WorkspaceWindow.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>

#include <cstdio>
#include <optional>

namespace sandlark::bench {
namespace {

const char helloKind[] = "hello";
const char windowKind[] = "window";

// Says "painted" once the window has been drawn for the first time, then ends the process.
class FirstPaintWatch final : public QObject {
public:
    explicit FirstPaintWatch(QWindow* window) : m_window(window) { window->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window || event->type() != QEvent::Expose || !m_window->isExposed())
            return false;
        m_window->removeEventFilter(this);
        // The window draws itself while it handles its exposure: handled here, so that the drawing is done
        // when the line goes out. What the window does after its first drawing is not measured.
        static_cast<QObject*>(m_window)->event(event);
        std::puts("painted");
        std::fflush(stdout);
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        return true;
    }

private:
    QWindow* m_window;
};

int runChild(int argc, char** argv, const QString& kind)
{
    QTemporaryDir folder;
    qputenv("XDG_CONFIG_HOME", folder.path().toUtf8());
    qputenv("SANDLARK_UPDATE_MANIFEST_URL", "http://127.0.0.1:9/appcast.json");
    QApplication application(argc, argv);
    if (kind == QLatin1String(helloKind)) {
        QLabel hello(QStringLiteral("Hello, world"));
        hello.show();
        FirstPaintWatch watch(hello.windowHandle());
        return QApplication::exec();
    }
    QCoreApplication::setOrganizationName(QStringLiteral("Sandlark"));
    QCoreApplication::setApplicationName(QStringLiteral("Sandlark"));
    QApplication::setWindowIcon(SymbolIcons::applicationIcon());
    LaunchOptions options;
    options.platform = LaunchOptions::Platform::simulatedMac;
    options.simulatedMacState = folder.filePath(QStringLiteral("mac.json"));
    Composition composition(options);
    composition.start(false);
    FirstPaintWatch watch(composition.window().windowHandle());
    return QApplication::exec();
}

std::optional<double> childMilliseconds(const QString& program, const char* kind)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(program, {QStringLiteral("--child"), QString::fromLatin1(kind)});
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
    if (argc > 2 && QByteArray(argv[1]) == "--child")
        return runChild(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;
    const QString program = QCoreApplication::applicationFilePath();
    std::vector<double> hellos;
    std::vector<double> windows;
    std::vector<double> ratios;
    for (int run = 0; run < runs; ++run) {
        // A process started right after another one starts faster than one started first: the two kinds
        // take turns at going first.
        std::optional<double> hello;
        std::optional<double> window;
        if (run % 2 == 0) {
            hello = childMilliseconds(program, helloKind);
            window = childMilliseconds(program, windowKind);
        } else {
            window = childMilliseconds(program, windowKind);
            hello = childMilliseconds(program, helloKind);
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
