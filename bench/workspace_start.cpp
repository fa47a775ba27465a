// The whole application against the simulated Mac, as a person meets it: the real window with its widgets
// (offscreen), the real coordinator, process runner, Safari inspector, arranger and probe, and the simulated
// tools as child processes. Safari is already running. Each run builds the application afresh and measures:
//
// - first_appearance_ms: from opening the window to the end of its first setup check and device refresh;
// - start_s: from the start of a workspace to `running`, beside floor_s, the least that path can take,
//   measured in the same run: its Develop-menu pauses (two walks of two pauses each: the snapshot before the
//   page opens, and the first round of the target wait, which presses the page in the same menu) timed on the
//   same event loop with nothing else to do, at the least each pause can last (two reads a settle interval
//   apart; the whole fixed pause with SANDLARK_FIXED_MENU_PAUSES=1), plus the simulated tools that path runs,
//   each run again on its own against a copy of the run's state (the checks' two branches and the Simulator's
//   launch beside the device list count as the longer of the two, as they run side by side). The ratio is
//   each run's start over its own floor;
// - stall_ms: the longest time the UI thread was kept from its events over the start and the monitoring
//   that follows it, beside idle_ms, the same meter over an idle event loop of the same length once the
//   window is gone; monitor_stall_ms: the same over the monitoring alone, from 1 s after `running` on.
//
// Usage: bench_workspace_start [--devices N] [--boot-ms M] [runs=7] [pages=1] [extra booted devices=0]
//                              [monitoring seconds=10]
// `pages` are the pages open on the started phone once it runs; every extra booted device has three pages.
// `--devices N` (1 to 4) starts a workspace of that many devices (the phone first), all shut down at first;
// their floor counts the longest boot and its wait once (the boots run at once), and every device's Simulator
// launch, address and Develop-menu pauses. `--boot-ms M` makes each boot take that long, as a real one does.
// The simulated tools are the build tree's (build them with the target sandlark-simtools).
// With SANDLARK_FIXED_MENU_PAUSES=1 in the environment the menu pauses last their whole fixed length.
#include "BenchSupport.h"

#include "app/SafariAXInspector.h"
#include "app/WorkspaceCoordinator.h"
#include "platform/simulated/SimulatedMacStore.h"
#include "ui/shell/Composition.h"
#include "ui/workspace/WorkspaceView.h"
#include "ui/workspace/WorkspaceWindow.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

namespace sandlark::bench {
namespace {

using namespace std::chrono_literals;

// Two walks of the Develop menu, two pauses each.
constexpr int menuPausesOnThePath = 4;
const QString phoneUdid = QStringLiteral("A1B2C3D4-0001-4000-8000-000000000001");
// The devices of a workspace of several, in its order: the phone first.
const QStringList workspaceUdids{phoneUdid, QStringLiteral("A1B2C3D4-0002-4000-8000-000000000002"),
                                 QStringLiteral("A1B2C3D4-0003-4000-8000-000000000003"),
                                 QStringLiteral("A1B2C3D4-0004-4000-8000-000000000004")};

struct Setup {
    int pages = 1;
    int extraDevices = 0;
    std::chrono::milliseconds monitoring = 10s;
    int devices = 1;
    int bootMs = 0;
    QStringList udids() const { return workspaceUdids.mid(0, devices); }
};

struct RunResult {
    double firstAppearanceMs = 0;
    double startSeconds = 0;
    double floorSeconds = 0;
    double stallMs = 0;
    double idleStallMs = 0;
    double monitorStallMs = 0;
};

SimulatedMacState preparedMac(const Setup& setup)
{
    SimulatedMacState state = SimulatedMacState::defaults();
    state.safariRunning = true;
    state.bootDelayMilliseconds = setup.bootMs;
    for (int page = 1; page < setup.pages; ++page)
        state.openPage(*state.device(phoneUdid), QStringLiteral("https://example.org/already/open/%1").arg(page));
    const SimulatedDevice phone = *state.device(phoneUdid);
    for (int extra = 0; extra < setup.extraDevices; ++extra) {
        SimulatedDevice device = phone;
        device.udid = QStringLiteral("B0000000-0000-4000-8000-%1").arg(extra, 12, 10, QLatin1Char('0'));
        device.name = QStringLiteral("Spare iPhone %1").arg(extra + 1);
        device.state = QStringLiteral("Booted");
        device.pages.clear();
        for (int page = 0; page < 3; ++page)
            state.openPage(device, QStringLiteral("https://example.net/spare/%1/%2").arg(extra).arg(page));
        state.devices.append(device);
    }
    return state;
}

bool fixedMenuPauses()
{
    return qEnvironmentVariable("SANDLARK_FIXED_MENU_PAUSES") == QLatin1String("1");
}

// The menu pauses of the path at the least they can last, timed on this event loop (once per device).
double menuPauseSeconds(int devices)
{
    const std::chrono::milliseconds pause =
        fixedMenuPauses() ? SafariAXInspector::menuPauseLength : SafariAXInspector::menuSettleInterval;
    QElapsedTimer clock;
    clock.start();
    for (int step = 0; step < menuPausesOnThePath * devices; ++step) {
        bool ended = false;
        QTimer::singleShot(pause, [&ended] { ended = true; });
        processEventsUntil([&ended] { return ended; });
    }
    return secondsSince(clock);
}

// One run of a simulated tool against the state file; its wall time, none when it failed.
std::optional<double> toolSeconds(const QString& tools, const QString& statePath, const QString& tool,
                                  const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SANDLARK_SIMULATED_MAC_STATE"), statePath);
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(QDir(tools).filePath(tool), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return secondsSince(clock);
}

// The simulated tools that a start runs, in its order, each run again on its own: the setup check
// (`xcodebuild -version` beside `xcrun --find simctl` then the runtime list), the boot and its wait (of each
// device at once: the longest counts), the Simulator's launch on each device beside the device list, and the
// page's address on each device.
std::optional<double> toolRunSeconds(const QString& tools, const Setup& setup)
{
    QTemporaryDir directory;
    SimulatedMacStore store(directory.filePath(QStringLiteral("mac.json")));
    store.write(preparedMac(setup));
    const auto run = [&](const char* tool, QStringList arguments) {
        return toolSeconds(tools, store.path(), QLatin1String(tool), arguments);
    };
    const std::optional<double> version = run("xcodebuild", {QStringLiteral("-version")});
    const std::optional<double> find = run("xcrun", {QStringLiteral("--find"), QStringLiteral("simctl")});
    const std::optional<double> runtimes =
        run("xcrun", {QStringLiteral("simctl"), QStringLiteral("list"), QStringLiteral("-j"),
                      QStringLiteral("runtimes"), QStringLiteral("available")});
    const std::optional<double> devices =
        run("xcrun", {QStringLiteral("simctl"), QStringLiteral("list"), QStringLiteral("-j"), QStringLiteral("devices"),
                      QStringLiteral("available")});
    for (const std::optional<double>& part : {version, find, runtimes, devices})
        if (!part)
            return std::nullopt;
    double longestBoot = 0;
    double launches = 0;
    double opens = 0;
    for (const QString& udid : setup.udids()) {
        const std::optional<double> boot = run("xcrun", {QStringLiteral("simctl"), QStringLiteral("boot"), udid});
        const std::optional<double> bootStatus =
            run("xcrun", {QStringLiteral("simctl"), QStringLiteral("bootstatus"), udid, QStringLiteral("-b")});
        const std::optional<double> launch =
            run("open", {QStringLiteral("-a"), QStringLiteral("Simulator"), QStringLiteral("--args"),
                         QStringLiteral("-CurrentDeviceUDID"), udid});
        const std::optional<double> open = run("xcrun", {QStringLiteral("simctl"), QStringLiteral("openurl"), udid,
                                                         QStringLiteral("http://example.com/app")});
        for (const std::optional<double>& part : {boot, bootStatus, launch, open})
            if (!part)
                return std::nullopt;
        longestBoot = std::max(longestBoot, *boot + *bootStatus);
        launches += *launch;
        opens += *open;
    }
    return std::max(*version, *find + *runtimes) + longestBoot + std::max(launches, *devices) + opens;
}

// One run of the application: its figures, and how long the stall meter ran.
std::optional<std::pair<RunResult, double>> runWorkspace(const Setup& setup)
{
    QTemporaryDir directory;
    SimulatedMacStore store(directory.filePath(QStringLiteral("mac.json")));
    store.write(preparedMac(setup));
    LaunchOptions options;
    options.platform = LaunchOptions::Platform::simulatedMac;
    options.simulatedMacState = store.path();

    RunResult result;
    Composition composition(options);
    WorkspaceCoordinator& coordinator = composition.coordinator();
    WorkspaceView& view = composition.window().view();
    QElapsedTimer clock;
    clock.start();
    composition.start(false);
    if (!processEventsUntil([&] { return view.firstAppearanceTask() && view.firstAppearanceTask()->isDone(); })) {
        std::fprintf(stderr, "the first appearance did not end\n");
        return std::nullopt;
    }
    result.firstAppearanceMs = secondsSince(clock) * 1e3;

    // The person picks the phone and types the address, then clicks Start a moment later.
    coordinator.setSelectedDeviceID(phoneUdid);
    if (setup.devices > 1)
        coordinator.setWorkspaceDeviceIDs(setup.udids());
    coordinator.setUrlInput(QStringLiteral("http://example.com/app"));
    processEventsFor(300ms);
    StallMeter stalls;
    stalls.start();
    clock.restart();
    QElapsedTimer startClock;
    startClock.start();
    coordinator.requestStartWorkspace();
    processEventsUntil([&] {
        return coordinator.phase() == WorkspacePhase::running || coordinator.phase() == WorkspacePhase::failed;
    });
    result.startSeconds = secondsSince(startClock);
    if (coordinator.phase() != WorkspacePhase::running) {
        std::fprintf(stderr, "the start did not reach running: %s\n", qPrintable(coordinator.statusMessage()));
        return std::nullopt;
    }
    // The tiling's frame animation and the repaints after it, then the monitoring by itself.
    processEventsFor(std::min<std::chrono::milliseconds>(setup.monitoring, 1s));
    StallMeter monitorStalls;
    monitorStalls.start();
    processEventsFor(setup.monitoring - std::min<std::chrono::milliseconds>(setup.monitoring, 1s));
    result.monitorStallMs = monitorStalls.stopMilliseconds();
    result.stallMs = stalls.stopMilliseconds();
    const double stallWindowSeconds = secondsSince(clock);
    if (coordinator.phase() != WorkspacePhase::running || !coordinator.isMonitoring()) {
        std::fprintf(stderr, "the workspace stopped running: %s\n", qPrintable(coordinator.statusMessage()));
        return std::nullopt;
    }
    coordinator.stopWorkspace();
    return std::make_optional(std::make_pair(result, stallWindowSeconds));
}

std::optional<RunResult> runOnce(const Setup& setup, const QString& tools)
{
    std::optional<std::pair<RunResult, double>> measured;
    {
        measured = runWorkspace(setup);
        if (!measured)
            return std::nullopt;
    }
    RunResult result = measured->first;
    // The window is gone: the same meter over an idle event loop of the same length.
    StallMeter idle;
    idle.start();
    processEventsFor(std::chrono::milliseconds(qint64(measured->second * 1e3)));
    result.idleStallMs = idle.stopMilliseconds();
    const std::optional<double> toolRuns = toolRunSeconds(tools, setup);
    if (!toolRuns) {
        std::fprintf(stderr, "a simulated tool of the path failed when run on its own\n");
        return std::nullopt;
    }
    result.floorSeconds = menuPauseSeconds(setup.devices) + *toolRuns;
    return result;
}

int argument(int argc, char** argv, int index, int fallback)
{
    return argc > index ? std::max(0, QString::fromLocal8Bit(argv[index]).toInt()) : fallback;
}

} // namespace
} // namespace sandlark::bench

int main(int argc, char** argv)
{
    using namespace sandlark;
    using namespace sandlark::bench;
    // The window is drawn off screen, and its settings go to a folder of their own.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
    // The launch's update check asks a closed port on this machine.
    qputenv("SANDLARK_UPDATE_MANIFEST_URL", "http://127.0.0.1:9/appcast.json");
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Sandlark"));
    QCoreApplication::setApplicationName(QStringLiteral("Sandlark"));

    // The named options first; the rest are the positional arguments.
    Setup setup;
    std::vector<char*> positional{argv[0]};
    for (int index = 1; index < argc; ++index) {
        const QString word = QString::fromLocal8Bit(argv[index]);
        const bool named = word == QLatin1String("--devices") || word == QLatin1String("--boot-ms");
        if (named && index + 1 < argc) {
            const int value = std::max(0, QString::fromLocal8Bit(argv[++index]).toInt());
            if (word == QLatin1String("--devices"))
                setup.devices = std::clamp(value, 1, int(workspaceUdids.size()));
            else
                setup.bootMs = value;
        } else {
            positional.push_back(argv[index]);
        }
    }
    const int positionalCount = int(positional.size());
    const int runs = std::max(1, argument(positionalCount, positional.data(), 1, 7));
    setup.pages = std::max(1, argument(positionalCount, positional.data(), 2, 1));
    setup.extraDevices = argument(positionalCount, positional.data(), 3, 0);
    setup.monitoring = std::chrono::seconds(argument(positionalCount, positional.data(), 4, 10));

    // The simulated tools the application runs: the build tree's.
    const QString tools = QStringLiteral(SANDLARK_SIMULATED_MAC_BIN);
    std::vector<double> appearances;
    std::vector<double> starts;
    std::vector<double> floors;
    std::vector<double> ratios;
    std::vector<double> stalls;
    std::vector<double> idleStalls;
    std::vector<double> monitorStalls;
    for (int run = 0; run < runs; ++run) {
        const std::optional<RunResult> result = runOnce(setup, tools);
        if (!result)
            return 1;
        std::printf("run %d: first_appearance_ms=%.1f start_s=%.3f floor_s=%.3f stall_ms=%.2f idle_ms=%.2f "
                    "monitor_stall_ms=%.2f\n",
                    run + 1, result->firstAppearanceMs, result->startSeconds, result->floorSeconds, result->stallMs,
                    result->idleStallMs, result->monitorStallMs);
        std::fflush(stdout);
        appearances.push_back(result->firstAppearanceMs);
        starts.push_back(result->startSeconds);
        floors.push_back(result->floorSeconds);
        ratios.push_back(result->startSeconds / result->floorSeconds);
        stalls.push_back(result->stallMs);
        idleStalls.push_back(result->idleStallMs);
        monitorStalls.push_back(result->monitorStallMs);
    }
    std::printf("pages=%d extra_devices=%d monitoring_s=%lld runs=%d menu_pauses=%s\n", setup.pages, setup.extraDevices,
                static_cast<long long>(setup.monitoring.count() / 1000), runs, fixedMenuPauses() ? "fixed" : "early");
    std::printf("first_appearance_ms median=%.1f worst=%.1f (target at most 150)\n", median(appearances),
                worst(appearances));
    std::printf("start_s median=%.3f worst=%.3f floor_s=%.3f ratio median=%.3f worst=%.3f (target at most 1.10)\n",
                median(starts), worst(starts), median(floors), median(ratios), worst(ratios));
    std::printf("stall_ms median=%.2f worst=%.2f idle_ms median=%.2f worst=%.2f (target at most 16)\n", median(stalls),
                worst(stalls), median(idleStalls), worst(idleStalls));
    std::printf("monitor_stall_ms median=%.2f worst=%.2f\n", median(monitorStalls), worst(monitorStalls));
    if (setup.devices > 1 || setup.bootMs > 0)
        std::printf("devices=%d boot_ms=%d start_s median=%.3f worst=%.3f floor_s median=%.3f worst=%.3f\n",
                    setup.devices, setup.bootMs, median(starts), worst(starts), median(floors), worst(floors));
    return 0;
}
