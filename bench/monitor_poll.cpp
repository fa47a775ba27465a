// One poll of a running workspace's monitor against the simulated Mac, as the coordinator makes it: the real
// Safari inspector walks the Develop menu to the phone's pages and reads them, then looks for its inspector
// window, through the in-process accessibility desktop over a state file. Timed at several page counts; beside
// each poll the walk's two menu pauses are timed on the same event loop with nothing else to do, at the least
// they can last (two looks a settle interval apart, or the whole fixed pause with
// SANDLARK_FIXED_MENU_PAUSES=1), so that "above" is what the poll costs past its floor.
//
// Usage: bench_monitor_poll [runs=7] [pages...=1 10 100 1000 3000]
// The cost above the pauses should grow linearly: the last page count's figure is given beside the one at
// 100 pages (or the first count), as a ratio, with the ratio of their page counts.
#include "BenchSupport.h"

#include "app/SafariAXInspector.h"
#include "core/Async.h"
#include "core/Scheduler.h"
#include "platform/simulated/SimulatedAccessibility.h"
#include "platform/simulated/SimulatedApplicationServices.h"
#include "platform/simulated/SimulatedMacStore.h"
#include "platform/simulated/SimulatedScreenList.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <optional>

namespace sandlark::bench {
namespace {

using namespace std::chrono_literals;

const QString phoneUdid = QStringLiteral("A1B2C3D4-0001-4000-8000-000000000001");
const QString phoneName = QStringLiteral("iPhone 16 Pro");
bool fixedMenuPauses()
{
    return qEnvironmentVariable("SANDLARK_FIXED_MENU_PAUSES") == QLatin1String("1");
}

SimulatedMacState preparedMac(int pages)
{
    SimulatedMacState state = SimulatedMacState::defaults();
    state.safariRunning = true;
    SimulatedDevice& phone = *state.device(phoneUdid);
    phone.state = QStringLiteral("Booted");
    for (int page = 0; page < pages; ++page)
        state.openPage(phone, QStringLiteral("https://example.org/open/%1").arg(page));
    return state;
}

Task<void> poll(SafariAXInspector* inspector, qsizetype* targets)
{
    const QList<SafariTarget> listed = co_await inspector->snapshotTargets(phoneName);
    *targets = listed.size();
    co_await inspector->managedInspectorIsPresent();
}

// The walk's two pauses at the least they can last: the whole fixed pause, or with the early end two looks
// a settle interval apart.
Task<void> pauses(Scheduler* scheduler)
{
    const std::chrono::milliseconds pause =
        fixedMenuPauses() ? SafariAXInspector::menuPauseLength : SafariAXInspector::menuSettleInterval;
    co_await sleepIgnoringCancellation(*scheduler, pause);
    co_await sleepIgnoringCancellation(*scheduler, pause);
}

// Runs the task to its end on the event loop; its wall time in milliseconds, none when it failed.
std::optional<double> timed(TaskScope& scope, Task<void> task)
{
    QElapsedTimer clock;
    clock.start();
    const TaskHandle handle = scope.spawn(std::move(task));
    if (!processEventsUntil([&handle] { return handle.isDone(); }))
        return std::nullopt;
    return secondsSince(clock) * 1e3;
}

struct Figures {
    std::vector<double> pollMs;
    std::vector<double> floorMs;
    std::vector<double> aboveMs;
};

bool measure(int pages, int runs, Figures& figures)
{
    QTemporaryDir directory;
    SimulatedMacStore store(directory.filePath(QStringLiteral("mac.json")));
    store.write(preparedMac(pages));
    SimulatedAccessibility accessibility(store);
    SimulatedApplicationServices applications(store);
    SimulatedScreenList screens(store);
    QtScheduler scheduler;
    SafariAXInspector inspector(accessibility, applications, screens, scheduler,
                                fixedMenuPauses() ? MenuPauses::fixed : MenuPauses::endEarly);
    bool failed = false;
    TaskScope scope([&failed](std::exception_ptr) { failed = true; });
    // One poll first: the state is read and the desktop built once, as the start before the monitoring does.
    qsizetype targets = 0;
    if (!timed(scope, poll(&inspector, &targets)) || failed || targets != pages) {
        std::fprintf(stderr, "the poll at %d pages listed %lld pages\n", pages, static_cast<long long>(targets));
        return false;
    }
    for (int run = 0; run < runs; ++run) {
        // Taking turns at going first.
        std::optional<double> pollMs;
        std::optional<double> floorMs;
        if (run % 2 == 0) {
            pollMs = timed(scope, poll(&inspector, &targets));
            floorMs = timed(scope, pauses(&scheduler));
        } else {
            floorMs = timed(scope, pauses(&scheduler));
            pollMs = timed(scope, poll(&inspector, &targets));
        }
        if (!pollMs || !floorMs || failed)
            return false;
        figures.pollMs.push_back(*pollMs);
        figures.floorMs.push_back(*floorMs);
        figures.aboveMs.push_back(*pollMs - *floorMs);
    }
    return true;
}

} // namespace
} // namespace sandlark::bench

int main(int argc, char** argv)
{
    using namespace sandlark::bench;
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;
    std::vector<int> pageCounts;
    for (int index = 2; index < argc; ++index)
        pageCounts.push_back(std::max(1, QString::fromLocal8Bit(argv[index]).toInt()));
    if (pageCounts.empty())
        pageCounts = {1, 10, 100, 1000, 3000};

    std::map<int, Figures> all;
    for (const int pages : pageCounts) {
        Figures& figures = all[pages];
        if (!measure(pages, runs, figures))
            return 1;
        std::printf("pages=%d poll_ms median=%.1f worst=%.1f floor_ms median=%.1f worst=%.1f above_ms median=%.2f "
                    "worst=%.2f runs=%d\n",
                    pages, median(figures.pollMs), worst(figures.pollMs), median(figures.floorMs),
                    worst(figures.floorMs), median(figures.aboveMs), worst(figures.aboveMs), runs);
        std::fflush(stdout);
    }
    const int base = all.count(100) ? 100 : pageCounts.front();
    const int last = pageCounts.back();
    if (last != base) {
        const Figures& low = all[base];
        const Figures& high = all[last];
        std::printf("above_ms at %d pages beside %d pages: ratio median=%.1f worst=%.1f (pages ratio %.0f; target "
                    "at most 30 for 3000 beside 100)\n",
                    last, base, median(high.aboveMs) / median(low.aboveMs), worst(high.aboveMs) / worst(low.aboveMs),
                    double(last) / double(base));
    }
    return 0;
}
