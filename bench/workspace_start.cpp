// The end-to-end workspace start on the Qt event loop against the simulated Mac: the time from
// startWorkspace() to `running`, and the longest stall of the UI thread meanwhile, measured as the longest gap
// between two firings of a repeating zero-interval timer. Each run starts from a fresh simulated Mac (devices
// shut down, Safari not running) after the first setup check and device refresh, as the window does when it
// first appears. The last line gives the medians of the runs.
//
// Usage: bench_workspace_start [runs]   (the simulated tools are found next to the build's bench folder, or
// through SANDLARK_SIMULATED_MAC_BIN)
#include "app/AXWorkspaceArranger.h"
#include "app/SafariAXInspector.h"
#include "app/SystemPreflightProbe.h"
#include "app/WorkspaceCoordinator.h"
#include "core/MemoryDefaultsStore.h"
#include "core/SimulatorControl.h"
#include "platform/simulated/SimulatedAccessibility.h"
#include "platform/simulated/SimulatedApplicationServices.h"
#include "platform/simulated/SimulatedMacStore.h"
#include "platform/simulated/SimulatedScreenList.h"
#include "platform/simulated/SimulatedSystemInfo.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace sandlark {
namespace {

using namespace std::chrono_literals;

// The fixed pauses on the path of a start: the setup check's and the start's 0.3 s after starting Safari,
// and the inspector's two 120 ms menu pauses for each of the three Develop-menu walks (the snapshot before
// the page opens, the first round of the target wait, the attach).
constexpr double floorSeconds = 0.3 + 0.3 + 3 * 0.24;

const QString phoneUdid = QStringLiteral("A1B2C3D4-0001-4000-8000-000000000001");

class BenchWindow final : public HostWindow {
public:
    explicit BenchWindow(std::optional<Screen> screen) : m_screen(std::move(screen)) {}
    bool isAlive() const override { return true; }
    std::optional<Rect> frame() const override { return m_frame; }
    void setFrame(const Rect& frame, bool) override { m_frame = frame; }
    std::optional<Screen> screen() const override { return m_screen; }

private:
    Rect m_frame{100, 100, 640, 480};
    std::optional<Screen> m_screen;
};

class NoPlaceSearch final : public PlaceSearch {
public:
    Task<QList<PlaceCompletion>> completions(QString) override { co_return QList<PlaceCompletion>{}; }
    Task<ResolvedPlace> resolve(PlaceCompletion) override { co_return ResolvedPlace{}; }
};

// Measures how late a zero-interval timer fires: the longest time the event loop was kept busy.
class StallMeter {
public:
    StallMeter()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_sinceLast.nsecsElapsed());
            m_sinceLast.restart();
        });
    }
    void start()
    {
        m_longest = 0;
        m_sinceLast.start();
        m_timer.start();
    }
    double stopMilliseconds()
    {
        m_timer.stop();
        return static_cast<double>(std::max(m_longest, m_sinceLast.nsecsElapsed())) / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    qint64 m_longest = 0;
};

bool processEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 60s)
{
    const QDeadlineTimer deadline(timeout);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}

struct RunResult {
    double startToRunningSeconds = 0;
    double maxStallMilliseconds = 0;
};

std::optional<RunResult> runOnce(const QString& bin)
{
    QTemporaryDir directory;
    SimulatedMacStore store(directory.filePath(QStringLiteral("mac.json")));
    qputenv("SANDLARK_SIMULATED_MAC_STATE", store.path().toUtf8());

    QtScheduler scheduler;
    FoundationProcessRunner simulatorRunner(scheduler);
    FoundationProcessRunner probeRunner(scheduler);
    SimctlService simulator(simulatorRunner,
                            SimctlCommandBuilder(bin + QStringLiteral("/xcrun"), bin + QStringLiteral("/open")),
                            scheduler);
    SimulatedAccessibility accessibility(store);
    SimulatedApplicationServices applications(store);
    SimulatedScreenList screens(store);
    SimulatedSystemInfo systemInfo(store);
    SafariAXInspector safari(accessibility, applications, screens, scheduler);
    AXWorkspaceArranger arranger(accessibility, applications, screens);
    SystemPreflightProbe probe(probeRunner, systemInfo,
                               {bin + QStringLiteral("/xcrun"), bin + QStringLiteral("/xcodebuild")});
    MemoryDefaultsStore defaults;
    ProfileRepository profiles(defaults, QStringLiteral("workspaceProfile"));
    LocationRepository locations(defaults, QStringLiteral("favoriteLocations"), QStringLiteral("recentLocations"), 10);
    NoPlaceSearch places;
    auto window = std::make_shared<BenchWindow>(screens.mainScreen());
    WorkspaceCoordinator coordinator(simulator, safari, arranger, probe, profiles, locations,
                                     {scheduler, accessibility, applications, places});
    coordinator.setControlWindow(window);

    // The first look of the window, then a fresh Mac for the start: Safari quit again.
    coordinator.requestCheckSetupAndRefreshDevices();
    processEventsUntil([&] { return !coordinator.isCheckingSetup() && !coordinator.devices().isEmpty(); });
    store.update([](SimulatedMacState& state) {
        state.safariRunning = false;
        state.developMenuOpen = false;
        state.openDeviceMenu.clear();
    });
    coordinator.setSelectedDeviceID(phoneUdid);
    coordinator.setUrlInput(QStringLiteral("http://example.com/app"));

    StallMeter stalls;
    QElapsedTimer clock;
    stalls.start();
    clock.start();
    coordinator.requestStartWorkspace();
    const bool running = processEventsUntil([&] {
        return coordinator.phase() == WorkspacePhase::running || coordinator.phase() == WorkspacePhase::failed;
    });
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const double stall = stalls.stopMilliseconds();
    coordinator.stopWorkspace();
    qunsetenv("SANDLARK_SIMULATED_MAC_STATE");

    if (!running || coordinator.phase() != WorkspacePhase::idle) {
        std::fprintf(stderr, "start did not reach running: %s\n", qPrintable(coordinator.statusMessage()));
        return std::nullopt;
    }
    return RunResult{seconds, stall};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace
} // namespace sandlark

int main(int argc, char** argv)
{
    using namespace sandlark;
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;
    const QString bin =
        qEnvironmentVariableIsSet("SANDLARK_SIMULATED_MAC_BIN")
            ? qEnvironmentVariable("SANDLARK_SIMULATED_MAC_BIN")
            : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../simulated-mac/bin"));

    std::vector<double> seconds;
    std::vector<double> stalls;
    for (int run = 0; run < runs; ++run) {
        const std::optional<RunResult> result = runOnce(bin);
        if (!result)
            return 1;
        std::printf("run %d: start_to_running_s=%.3f max_ui_stall_ms=%.2f\n", run + 1, result->startToRunningSeconds,
                    result->maxStallMilliseconds);
        seconds.push_back(result->startToRunningSeconds);
        stalls.push_back(result->maxStallMilliseconds);
    }
    std::printf("start_to_running_s=%.3f floor_s=%.2f max_ui_stall_ms=%.2f\n", median(seconds), floorSeconds,
                median(stalls));
    return 0;
}
