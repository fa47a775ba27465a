// One run at a time: a stop, a new start or a reload ends the run in flight, which then acts no more.
#include "CoordinatorFixture.h"

#include <cctype>
#include <functional>

namespace sandlark::testing {
namespace {

using Phase = WorkspacePhase;
using Op = FakeSimulator::Operation;
using SafariOp = FakeSafari::Operation;
using namespace std::chrono_literals;

// Both an explicit stop and the stop a new start makes of an earlier run leave this text, so the
// tests look for it as the last word in one case and as the first status in the other.
const QString stoppedText = QStringLiteral("Stopped; external apps were left running");
// The 60-second advances below are twelve times this delay, so a call abandoned in mid-delay comes
// due well within them and any late effect would show.
constexpr auto slow = std::chrono::seconds(5);

// The added pages have identifiers of their own, distinct from the "page-4" and "page-9" that
// tests give to nextPage, so a comparison of attached targets tells which step did the attaching.
class CoordinatorRunTest : public CoordinatorFixture {
public:
    const SafariTarget second = safariPage("page-2", "Second tab");
    const SafariTarget third = safariPage("page-3", "Third tab");
};

// Where a run is suspended when the user stops it.
struct SuspensionPoint {
    // Serves as the failure text and, with punctuation replaced, as the test name, so it must stay
    // unique after that replacement.
    std::string name;
    // The run: a start, or a reload or re-tiling of a running workspace.
    enum class Run { start, reload, retile } run = Run::start;
    // Sets the delays or page behaviour that hold the run at this point. It is called after the
    // coordinator is ready and before the run is requested.
    std::function<void(CoordinatorFixture&)> arrange;
    // Polled while the scheduler turns. It must become true while the run is still held, since the
    // test acts at that very moment.
    std::function<bool(const CoordinatorFixture&)> reached;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the type. Without it a failure would show the parameter as raw bytes.
void PrintTo(const SuspensionPoint& point, std::ostream* out)
{
    *out << point.name;
}

using Run = SuspensionPoint::Run;

// The coordinator ready for the point's run, and the run requested.
WorkspaceCoordinator& beginRun(CoordinatorFixture& t, const SuspensionPoint& point)
{
    // A reload or a re-tiling needs a workspace that runs already, so a complete start comes first
    // for those two. That start has tiled once, which is why their points wait for a second
    // tiling.
    WorkspaceCoordinator& made = point.run == Run::start ? t.prepare() : t.startRunning();
    // Arranging comes after the preparation, otherwise the delays would already hold up the start
    // that a reload or re-tiling builds on.
    point.arrange(t);
    // None of these calls waits for the run to end. The test then turns the scheduler itself and
    // can halt in the middle.
    switch (point.run) {
    case Run::start:
        made.requestStartWorkspace();
        break;
    case Run::reload:
        made.requestReloadPage();
        break;
    case Run::retile:
        made.retile();
        break;
    }
    return made;
}

// Compares attempts and not finished tilings, so that the condition holds while a slow tiling is
// still under way. The count is captured by value because the returned function outlives this
// call.
std::function<bool(const CoordinatorFixture&)> tilingsTried(int count)
{
    return [count](const CoordinatorFixture& t) { return t.arranger.tileAttempts() == count; };
}

// For a start this holds the first tiling. For a reload or a re-tiling the earlier start has tiled
// at full speed, and the second attempt is the one held.
void slowTiling(CoordinatorFixture& t)
{
    t.arranger.setTileDelay(slow);
}

// Makes an arrangement for one simulator operation and leaves the others undelayed, so the run
// passes quickly through the steps before the one under test.
std::function<void(CoordinatorFixture&)> slowSimulator(Op operation)
{
    return [operation](CoordinatorFixture& t) { t.simulator.setDelay(operation, slow); };
}

// Matches the whole recorded line, arguments included, so the same command for another device or
// address does not count as the point being reached.
std::function<bool(const CoordinatorFixture&)> simulatorCalled(const QString& line)
{
    return [line](const CoordinatorFixture& t) { return t.simulator.calls().contains(line); };
}

// Safari answers slowly and never lists the opened page, so that the wait goes round after round.
void slowSnapshotsAndNoNewPage(CoordinatorFixture& t)
{
    // The delay holds for the snapshot before opening as well as for those of the wait, so a start
    // has spent 5 seconds on Safari before it opens the page.
    t.safari.setDelay(SafariOp::snapshotTargets, slow);
    // With an empty handler, opening the address adds no page to Safari's list. The wait finds
    // nothing to attach to and begins another round.
    t.simulator.setOnOpenURL({});
}

// The first snapshot is the one taken before opening, so wait round n is snapshot n + 1: the first
// round is count 2 and the sixth is count 7. For a reload the count begins again at zero, since
// its snapshot before opening is number 1.
std::function<bool(const CoordinatorFixture&)> snapshotsTaken(int count)
{
    return [count](const CoordinatorFixture& t) { return t.safari.callCount("snapshotTargets") == count; };
}

QList<SuspensionPoint> suspensionPoints()
{
    // Each entry pairs an arrangement with the sign that the step has begun. Some signs count past
    // an earlier call of the same kind: the setup check launches Safari once, so the launch step
    // proper is the second ensureSafariRunning. A new step in a run needs an entry here to be
    // covered by the two tests below.
    return {
        {"setup checks", Run::start, [](CoordinatorFixture& t) { t.probe.setDelay(slow); },
         [](const CoordinatorFixture& t) { return t.probe.calls().size() == 1; }},
        {"Safari launch", Run::start,
         [](CoordinatorFixture& t) { t.safari.setDelay(SafariOp::ensureSafariRunning, slow); },
         [](const CoordinatorFixture& t) { return t.safari.callCount("ensureSafariRunning") == 2; }},
        {"boot", Run::start, slowSimulator(Op::boot), simulatorCalled("boot UDID-PHONE")},
        {"boot wait", Run::start, slowSimulator(Op::waitUntilBooted), simulatorCalled("waitUntilBooted UDID-PHONE")},
        {"Simulator launch", Run::start, slowSimulator(Op::launchSimulator),
         simulatorCalled("launchSimulator UDID-PHONE")},
        {"device list after the boot", Run::start, slowSimulator(Op::availableIOSDevices),
         [](const CoordinatorFixture& t) { return t.simulator.calls().count("availableIOSDevices") == 2; }},
        {"location", Run::start,
         [](CoordinatorFixture& t) {
             // A location is chosen beforehand so that the start has one to set; the sign for this
             // point is that very coordinate pair in the simulator's call list.
             t.coordinator->selectLocation({51.5, -0.12}, QStringLiteral("London"), false);
             t.simulator.setDelay(Op::setLocation, slow);
         },
         simulatorCalled("setLocation UDID-PHONE 51.5,-0.12")},
        {"snapshot before opening", Run::start,
         [](CoordinatorFixture& t) { t.safari.setDelay(SafariOp::snapshotTargets, slow); }, snapshotsTaken(1)},
        {"open", Run::start, slowSimulator(Op::openURL), simulatorCalled("openURL UDID-PHONE http://example.com")},
        {"first wait round", Run::start, slowSnapshotsAndNoNewPage, snapshotsTaken(2)},
        {"sixth wait round", Run::start, slowSnapshotsAndNoNewPage, snapshotsTaken(7)},
        {"pause between wait rounds", Run::start, [](CoordinatorFixture& t) { t.simulator.setOnOpenURL({}); },
         [](const CoordinatorFixture& t) {
             // Right after a round's snapshot: the run is in, or about to enter, its 0.25-second pause.
             return t.safari.callCount("snapshotTargets") == 3;
         }},
        {"attach", Run::start, [](CoordinatorFixture& t) { t.safari.setDelay(SafariOp::attach, slow); },
         [](const CoordinatorFixture& t) { return t.safari.callCount("attach") == 1; }},
        {"reload: snapshot before opening", Run::reload,
         [](CoordinatorFixture& t) { t.safari.setDelay(SafariOp::snapshotTargets, slow); }, snapshotsTaken(1)},
        {"reload: open", Run::reload, slowSimulator(Op::openURL),
         simulatorCalled("openURL UDID-PHONE http://example.com")},
        {"reload: wait round", Run::reload, slowSnapshotsAndNoNewPage, snapshotsTaken(3)},
        {"reload: attach", Run::reload, [](CoordinatorFixture& t) { t.safari.setDelay(SafariOp::attach, slow); },
         [](const CoordinatorFixture& t) { return t.safari.callCount("attach") == 1; }},
        {"tiling", Run::start, slowTiling, tilingsTried(1)},
        {"reload: tiling", Run::reload, slowTiling, tilingsTried(2)},
        {"re-tiling", Run::retile, slowTiling, tilingsTried(2)},
    };
}

// The same points feed two tests: one stops the held run, the other starts anew over it.
class StopDuringARunTest : public CoordinatorFixture, public ::testing::WithParamInterface<SuspensionPoint> {};

// Call counts are noted at the moment of suspension and compared after a long advance, so whatever
// the stopped run still did would show as a difference. A second start then proves that the stop
// left nothing behind that blocks or doubles the next run.
TEST_P(StopDuringARunTest, TheStoppedRunActsNoMoreAndTheNextStartRunsAlone)
{
    const SuspensionPoint& point = GetParam();
    WorkspaceCoordinator& made = beginRun(*this, point);
    // Asserted and not merely expected: if the run never got to the point, the checks that nothing
    // happens afterwards would pass without having tested anything.
    ASSERT_TRUE(scheduler.runUntil([&] { return point.reached(*this); }));
    // The lists are not emptied but measured, and mid() later cuts off this many entries. What
    // remains was called after the stop.
    const qsizetype simulatorCallsAtStop = simulator.calls().size();
    const qsizetype safariCallsAtStop = safari.calls().size();
    const int tileAttemptsAtStop = arranger.tileAttempts();
    const int restoresAtStop = arranger.restores();

    made.stopWorkspace();
    // The stop itself moves the phase and writes its text. Clearing afterwards drops these two, so
    // the empty lists expected below speak of later events alone.
    clearRecords();
    // Lets the held call and any pause or timer of the stopped run come due.
    scheduler.advance(60s);

    EXPECT_EQ(made.phase(), Phase::idle);
    EXPECT_EQ(made.statusMessage(), stoppedText) << "the stop has the last word";
    EXPECT_EQ(made.recoveryMessage(), std::nullopt);
    EXPECT_TRUE(phases.isEmpty()) << "no phase move after the stop";
    EXPECT_EQ(statuses, QStringList{}) << "no status text after the stop";
    EXPECT_EQ(simulator.calls().mid(simulatorCallsAtStop), QStringList{}) << "no command after the stop";
    EXPECT_EQ(safari.calls().mid(safariCallsAtStop), QStringList{}) << "no Safari call after the stop";
    EXPECT_EQ(arranger.tileAttempts(), tileAttemptsAtStop) << "no window moved after the stop";
    // The stop puts the windows back exactly once, even at points where the run had not tiled yet.
    EXPECT_EQ(arranger.restores(), restoresAtStop + 1);
    EXPECT_FALSE(made.isMonitoring());
    EXPECT_TRUE(made.candidateTargets().isEmpty());
    EXPECT_EQ(scheduler.pendingTimers(), 0u) << "nothing is left that could wake the stopped run";

    // Start again, with a page that shows up: it runs alone to the end.
    listNextPageWhenOpened();
    // The new identifier makes the attach recognisable as the second start's; "page-1"-like
    // leftovers of the stopped run could otherwise pass for it.
    nextPage = safariPage("page-9", "Example Domain again");
    // At the reload and re-tiling points an earlier start has already attached a page and tiled,
    // so the totals are compared with these baselines and not with fixed numbers.
    const qsizetype attachedBefore = safari.attached().size();
    const int tilingsBefore = int(arranger.tilings().size());
    run(made.startWorkspace());

    EXPECT_EQ(made.phase(), Phase::running) << made.statusMessage().toStdString();
    // The list begins with preflight and not with idle, because the stop had already brought the
    // workspace to idle and its records were cleared.
    EXPECT_EQ(phases, (QList<Phase>{Phase::preflight, Phase::booting, Phase::openingPage, Phase::attachingInspector,
                                    Phase::running}));
    EXPECT_EQ(made.statusMessage(), "Workspace running");
    EXPECT_EQ(safari.attached().mid(attachedBefore), QList<SafariTarget>{nextPage});
    EXPECT_EQ(arranger.tilings().size(), tilingsBefore + 1);
}

// Here no stop is called: the new start has to end the held run by itself. The delays of the point
// stay in force, so the new start must also get through the slow step that held the first one.
TEST_P(StopDuringARunTest, ANewStartEndsTheRunAndRunsAlone)
{
    const SuspensionPoint& point = GetParam();
    WorkspaceCoordinator& made = beginRun(*this, point);
    ASSERT_TRUE(scheduler.runUntil([&] { return point.reached(*this); }));
    // Must come before the new start. At the points with an empty page handler the opened page
    // would otherwise never be listed, and the new start would wait in vain too.
    listNextPageWhenOpened();
    nextPage = safariPage("page-9", "Example Domain again");
    const int attachCallsBefore = safari.callCount("attach");
    const int tilingsBefore = int(arranger.tilings().size());
    // Cleared before the new start and not after it, so a failed phase caused by ending the old
    // run would be on record as well.
    clearRecords();

    run(made.startWorkspace());
    // The new start may be done before the old run's delayed call comes due. This advance gives
    // such a call time to disturb the running workspace.
    scheduler.advance(60s);

    EXPECT_EQ(made.phase(), Phase::running) << made.statusMessage().toStdString();
    EXPECT_EQ(made.statusMessage(), "Workspace running");
    EXPECT_EQ(made.recoveryMessage(), std::nullopt);
    EXPECT_FALSE(phases.contains(Phase::failed));
    EXPECT_EQ(phases.count(Phase::running), 1) << "only the new start reaches running";
    // An attach already under way may finish in Safari; only the new start's is asked for.
    EXPECT_EQ(safari.callCount("attach"), attachCallsBefore + 1);
    EXPECT_EQ(safari.attached().last(), nextPage);
    EXPECT_EQ(arranger.tilings().size(), tilingsBefore + 1);
    EXPECT_TRUE(made.isMonitoring());
}

// ValuesIn copies the points, so the temporary list may go away. Both tests above run once for
// each point, and each combination is reported under a name of its own.
INSTANTIATE_TEST_SUITE_P(EachSuspensionPoint, StopDuringARunTest, ::testing::ValuesIn(suspensionPoints()),
                         [](const ::testing::TestParamInfo<SuspensionPoint>& info) {
                             std::string name;
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "reload: open" becomes "reload__open". Names that differ merely in
                             // punctuation would collide. The cast matters because isalnum is
                             // undefined for negative char values.
                             for (const char c : info.param.name)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// A reload ends with a tiling of its own, so a re-tiling asked for in the meantime is dropped
// rather than run beside it. The attempt count is read twice: at once, to catch an immediate
// tiling, and at the end, to catch a postponed one.
TEST_F(CoordinatorRunTest, ARetileWhileARunIsInFlightLeavesTheTilingToThatRun)
{
    WorkspaceCoordinator& made = startRunning();
    safari.setDelay(SafariOp::attach, slow);
    made.requestReloadPage();
    ASSERT_TRUE(scheduler.runUntil([&] { return safari.callCount("attach") == 1; }));
    const int attemptsBefore = arranger.tileAttempts();

    made.retile();
    EXPECT_EQ(arranger.tileAttempts(), attemptsBefore);
    ASSERT_TRUE(scheduler.runUntil([&] { return made.phase() == Phase::running; }));

    EXPECT_EQ(arranger.tileAttempts(), attemptsBefore + 1) << "the reload's tiling only";
    EXPECT_EQ(made.statusMessage(), "Workspace running");
    EXPECT_FALSE(statuses.contains("Workspace re-tiled"));
}

// The first start is held in its boot, before it has launched Simulator or opened the page. One
// launch and one open in total therefore mean that the first start never got past the boot.
TEST_F(CoordinatorRunTest, AStartWhileAStartRunsStopsThatOneFirst)
{
    WorkspaceCoordinator& made = prepare();
    simulator.setDelay(Op::boot, slow);
    made.requestStartWorkspace();
    ASSERT_TRUE(scheduler.runUntil([&] { return simulator.calls().contains("boot UDID-PHONE"); }));
    // Cleared before the second start, so the stop it makes of the first is recorded: idle leads
    // the phases and the stop text leads the statuses.
    clearRecords();

    run(made.startWorkspace());

    EXPECT_EQ(made.phase(), Phase::running) << made.statusMessage().toStdString();
    EXPECT_EQ(phases, (QList<Phase>{Phase::idle, Phase::preflight, Phase::booting, Phase::openingPage,
                                    Phase::attachingInspector, Phase::running}));
    EXPECT_EQ(statuses.first(), stoppedText);
    EXPECT_EQ(made.statusMessage(), "Workspace running");
    EXPECT_EQ(simulator.calls().count("launchSimulator UDID-PHONE"), 1) << "only the second start goes on";
    EXPECT_EQ(simulator.calls().count("openURL UDID-PHONE http://example.com"), 1);
    EXPECT_EQ(safari.attached(), QList<SafariTarget>{examplePage});
    EXPECT_EQ(arranger.tilings().size(), 1);
    scheduler.advance(60s);
    EXPECT_EQ(made.phase(), Phase::running) << "the first start's boot, ending late, changes nothing";
}

// What has a setup check in flight when the user starts.
struct CheckInFlight {
    // Used unaltered as the test name, so it may hold only letters, digits and underscores.
    std::string name;
    // Must leave the check in flight by the time it returns, since the test asserts this without
    // turning the scheduler in between.
    std::function<void(WorkspaceCoordinator&)> begin;
};

void PrintTo(const CheckInFlight& check, std::ostream* out)
{
    *out << check.name;
}

class StartDuringASetupCheckTest : public CoordinatorFixture, public ::testing::WithParamInterface<CheckInFlight> {};

// A second check is refused while one runs, so a start that depended on a check of its own could
// get stuck or be turned away here. The test demands that it still reaches running, with complete
// rows.
TEST_P(StartDuringASetupCheckTest, TheStartGoesOnWithTheCheckInFlight)
{
    WorkspaceCoordinator& made = prepare();
    // Keeps the first check waiting on its probe while the start is asked for.
    probe.setDelay(slow);
    GetParam().begin(made);
    ASSERT_TRUE(made.isCheckingSetup());

    run(made.startWorkspace());

    EXPECT_EQ(made.phase(), Phase::running) << made.statusMessage().toStdString();
    EXPECT_EQ(made.statusMessage(), "Workspace running");
    EXPECT_EQ(safari.attached(), QList<SafariTarget>{examplePage});
    EXPECT_TRUE(allRequirementsSatisfied(made.setupChecks()));
    scheduler.advance(60s);
    EXPECT_EQ(made.phase(), Phase::running);
    EXPECT_EQ(made.statusMessage(), "Workspace running") << "the check in flight has no word on the status line";
}

INSTANTIATE_TEST_SUITE_P(EachCheckInFlight, StartDuringASetupCheckTest,
                         ::testing::Values(CheckInFlight{"theFirstLook",
                                                         [](WorkspaceCoordinator& made) {
                                                             // The check comes from the first look, which would
                                                             // go on to refresh the devices once the check is
                                                             // done.
                                                             made.requestCheckSetupAndRefreshDevices();
                                                         }},
                                           CheckInFlight{"aStoppedStart",
                                                         [](WorkspaceCoordinator& made) {
                                                             // The stop ends the start but not the setup check
                                                             // that it had begun: isCheckingSetup() still holds
                                                             // right after these two calls.
                                                             made.requestStartWorkspace();
                                                             made.stopWorkspace();
                                                         }}),
                         [](const ::testing::TestParamInfo<CheckInFlight>& info) { return info.param.name; });

// This attach belongs to the monitor and not to a start or reload, yet a stop must end it just the
// same. Otherwise the attach, ending 5 seconds later, could tile windows that the stop had just
// put back.
TEST_F(CoordinatorRunTest, AStopDuringAMonitorAttachKeepsTheWindowsWhereTheStopPutThem)
{
    WorkspaceCoordinator& made = startRunning();
    safari.setDelay(SafariOp::attach, slow);
    safari.addPage(phone.name, second);
    runMonitor();
    // Confirms that the monitor saw the added page and began to attach, so that the stop falls
    // into the attach.
    ASSERT_EQ(safari.callCount("attach"), 1);

    made.stopWorkspace();
    clearRecords();
    scheduler.advance(60s);

    EXPECT_EQ(made.phase(), Phase::idle);
    EXPECT_EQ(made.statusMessage(), stoppedText);
    EXPECT_TRUE(phases.isEmpty());
    EXPECT_EQ(arranger.tilings().size(), 1) << "only the start's tiling";
    EXPECT_FALSE(made.isMonitoring());
}

// The two delays set the order of events: the monitor's attach would end after 1 second, while the
// start is held in its setup checks for 5. The late ending thus falls into preflight, where a
// phase move by the old attach would be easy to see.
TEST_F(CoordinatorRunTest, AStartDuringAMonitorAttachStopsThatAttachFirst)
{
    WorkspaceCoordinator& made = startRunning();
    safari.setDelay(SafariOp::attach, 1s);
    probe.setDelay(slow);
    safari.addPage(phone.name, second);
    runMonitor();
    ASSERT_EQ(safari.callCount("attach"), 1);
    ASSERT_EQ(made.phase(), Phase::attachingInspector);
    // Cleared while the monitor's attach is under way, so that the idle phase and the stop text
    // made by the new start come first in the records.
    clearRecords();
    nextPage = safariPage("page-9", "Example Domain again");

    made.requestStartWorkspace();
    ASSERT_TRUE(scheduler.runUntil([&] { return made.phase() == Phase::running; }))
        << made.statusMessage().toStdString() << " " << statuses.join(" | ").toStdString();

    EXPECT_EQ(phases, (QList<Phase>{Phase::idle, Phase::preflight, Phase::booting, Phase::openingPage,
                                    Phase::attachingInspector, Phase::running}))
        << "the monitor's attach, ending during the start's checks, moves nothing";
    EXPECT_EQ(statuses.first(), stoppedText);
    EXPECT_FALSE(statuses.mid(1).contains(stoppedText));
    EXPECT_EQ(safari.attached().last(), nextPage);
    EXPECT_EQ(arranger.tilings().size(), 2) << "the first start's tiling and the second's";
    EXPECT_EQ(made.statusMessage(), "Workspace running");
    EXPECT_TRUE(made.isMonitoring());
}

// The same failed listing moves a running workspace to failed. During a start it may only show its
// text, since the phase belongs to the start.
TEST_F(CoordinatorRunTest, AFailedDeviceRefreshDuringAStartIsShownAndTheStartGoesOn)
{
    WorkspaceCoordinator& made = prepare();
    simulator.setDelay(Op::boot, slow);
    made.requestStartWorkspace();
    ASSERT_TRUE(scheduler.runUntil([&] { return simulator.calls().contains("boot UDID-PHONE"); }));
    // The failure stays in force, so the start's own listing after the boot fails as well, and the
    // start has to get over that too.
    simulator.fail(Op::availableIOSDevices, TestError("Could not read Simulator devices."));
    clearRecords();

    run(made.refreshDevices());

    EXPECT_EQ(made.phase(), Phase::booting);
    EXPECT_EQ(made.statusMessage(), "Could not read Simulator devices.");
    EXPECT_EQ(made.devices(), (QList<SimulatorDevice>{phone, tablet}));
    // Waits for the end of the work and not for running, so a start that failed ends the wait and
    // is reported with its status text by the next check.
    ASSERT_TRUE(scheduler.runUntil([&] { return !isWorking(made.phase()); }));
    EXPECT_EQ(made.phase(), Phase::running) << made.statusMessage().toStdString();
    EXPECT_FALSE(phases.contains(Phase::failed));
    EXPECT_EQ(made.statusMessage(), "Workspace running");
}

// The check probes again and may update the rows, but while a start is booting the status line
// belongs to that start.
TEST_F(CoordinatorRunTest, ACheckAskedForDuringAStartUpdatesTheRowsButNotTheStatusLine)
{
    WorkspaceCoordinator& made = prepare();
    simulator.setDelay(Op::boot, slow);
    made.requestStartWorkspace();
    ASSERT_TRUE(scheduler.runUntil([&] { return simulator.calls().contains("boot UDID-PHONE"); }));
    const qsizetype probeCalls = probe.calls().size();
    clearRecords();

    run(made.runSetupChecks());

    EXPECT_EQ(probe.calls().size(), probeCalls + 1);
    EXPECT_TRUE(statuses.isEmpty()) << "neither \"Checking this Mac\" nor \"Ready\" while booting";
    EXPECT_EQ(made.statusMessage(), "Booting iPhone 16 Pro");
    ASSERT_TRUE(scheduler.runUntil([&] { return made.phase() == Phase::running; }));
    EXPECT_EQ(made.statusMessage(), "Workspace running");
}

// Two unknown pages at once make the monitor offer a choice instead of attaching. A reload makes
// that offer pointless, because it opens a page of its own to attach to.
TEST_F(CoordinatorRunTest, AReloadWithdrawsAPendingChoiceBeforeOpeningThePage)
{
    WorkspaceCoordinator& made = startRunning();
    safari.setPages(phone.name, {examplePage, second, third});
    runMonitor();
    ASSERT_EQ(made.candidateTargets(), (QList<SafariTarget>{second, third}));
    ASSERT_EQ(made.recoveryMessage(), "More than one inspectable page appeared.");
    nextPage = safariPage("page-4", "Reloaded");
    // Holds the reload in its opening step, so the late pick below arrives while the reload is in
    // flight.
    simulator.setDelay(Op::openURL, slow);

    made.requestReloadPage();

    // The scheduler has not been turned since the request, so the choice and its text are
    // withdrawn within the request itself and not in a later step.
    EXPECT_TRUE(made.candidateTargets().isEmpty()) << "the chooser disappears at once";
    EXPECT_EQ(made.recoveryMessage(), std::nullopt);
    EXPECT_EQ(made.statusMessage(), "Opening example.com");
    // A pick that arrives anyway while the reload runs is stale.
    run(made.chooseInspectorTarget(second));
    ASSERT_TRUE(scheduler.runUntil([&] { return made.phase() == Phase::running; }));

    // The first entry, skipped here, is the original start's attach. Had the stale pick been
    // obeyed, the second page would stand in this list beside the reloaded one.
    EXPECT_EQ(safari.attached().mid(1), QList<SafariTarget>{nextPage}) << "one attach: the reload's";
    EXPECT_EQ(made.statusMessage(), "Workspace running");
    EXPECT_EQ(arranger.tilings().size(), 2);
}

// The monitor looks at trust before it reads Safari. Losing it fails the workspace once and sets
// off a new setup check, so the rows name the missing permission too.
TEST_F(CoordinatorRunTest, LostTrustWhileRunningFailsWithThePermissionTextsAndChecksTheSetupAgain)
{
    WorkspaceCoordinator& made = startRunning();
    accessibility.setTrusted(false);

    runMonitor();

    const WorkspaceAutomationError missing = WorkspaceAutomationError::accessibilityPermissionMissing();
    EXPECT_EQ(made.phase(), Phase::failed);
    EXPECT_EQ(made.statusMessage(), missing.description());
    EXPECT_EQ(made.recoveryMessage(), missing.recoverySuggestion());
    EXPECT_EQ(safari.callCount("snapshotTargets"), 0) << "Safari is not read without trust";
    // The first probe call is the start's own check, the second the one that the failure set off.
    // The latter is told false for trust and gets no word on Safari.
    ASSERT_EQ(probe.calls().size(), 2);
    EXPECT_EQ(probe.calls().last(), (FakeProbe::Call{false, std::nullopt}));
    const auto row = std::find_if(made.setupChecks().cbegin(), made.setupChecks().cend(), [](const SetupCheck& check) {
        return check.id == SetupRequirementID::accessibility;
    });
    ASSERT_NE(row, made.setupChecks().cend());
    EXPECT_EQ(row->state, SetupCheckState::failed);
    EXPECT_FALSE(made.canStart());

    clearRecords();
    // Three further monitor rounds must not write the same failure again.
    runMonitor(3);
    EXPECT_TRUE(statuses.isEmpty()) << "said once";

    simulator.clearCalls();
    // An unchanged clock shows that the reload failed without any wait; the empty call list shows
    // that no page was opened first.
    const auto before = scheduler.elapsed();
    run(made.reloadPage());
    EXPECT_EQ(made.statusMessage(), missing.description()) << "a reload without trust fails at once";
    EXPECT_EQ(made.recoveryMessage(), missing.recoverySuggestion());
    EXPECT_EQ(scheduler.elapsed(), before);
    EXPECT_TRUE(simulator.calls().isEmpty());
}

// Both a start and a reload are caught in their wait for the opened page. Losing trust there must
// end the wait at the next round and not when the whole wait runs out.
TEST_F(CoordinatorRunTest, TrustLostDuringTheTargetWaitFailsAtOnceWithThePermissionTexts)
{
    struct Case {
        const char* name;
        bool reload;
    };
    for (const Case& c : {Case{"start", false}, Case{"reload", true}}) {
        SCOPED_TRACE(c.name);
        WorkspaceCoordinator& made = c.reload ? startRunning() : prepare();
        simulator.setOnOpenURL({});
        // Both cases use the same fake Safari, so the count is taken relative to what is there
        // already.
        const int snapshotsBefore = safari.callCount("snapshotTargets");
        if (c.reload)
            made.requestReloadPage();
        else
            made.requestStartWorkspace();
        // Three more snapshots are the one before opening and two rounds of waiting, so the run is
        // certainly in its wait when trust goes.
        ASSERT_TRUE(scheduler.runUntil([&] { return safari.callCount("snapshotTargets") == snapshotsBefore + 3; }));
        const int attachCalls = safari.callCount("attach");
        const int tilings = int(arranger.tilings().size());
        accessibility.setTrusted(false);
        const auto lost = scheduler.now();

        ASSERT_TRUE(scheduler.runUntil([&] { return made.phase() == Phase::failed; }));

        const WorkspaceAutomationError missing = WorkspaceAutomationError::accessibilityPermissionMissing();
        // Trust is looked at in each round, so the failure comes no later than one pause between
        // rounds after the loss.
        EXPECT_LE(scheduler.now() - lost, WorkspaceCoordinator::targetWaitPause);
        EXPECT_EQ(made.statusMessage(), missing.description());
        EXPECT_EQ(made.recoveryMessage(), missing.recoverySuggestion());
        EXPECT_EQ(safari.callCount("attach"), attachCalls);
        EXPECT_EQ(arranger.tilings().size(), tilings);
        // The check set off by the failure goes on after the phase has changed. The rows are read
        // once it is done, and the failure text must outlast it.
        ASSERT_TRUE(scheduler.runUntil([&] { return !made.isCheckingSetup(); }));
        const auto row =
            std::find_if(made.setupChecks().cbegin(), made.setupChecks().cend(),
                         [](const SetupCheck& check) { return check.id == SetupRequirementID::accessibility; });
        ASSERT_NE(row, made.setupChecks().cend());
        EXPECT_EQ(row->state, SetupCheckState::failed) << "the setup is checked again";
        EXPECT_EQ(made.statusMessage(), missing.description());
        made.stopWorkspace();
        // Trust and the page handler are put back for the next case, whose preparing start has to
        // succeed.
        accessibility.setTrusted(true);
        listNextPageWhenOpened();
    }
}

// The fake changes its device list at the moment of the boot command. The coordinator can know the
// new state only from a listing made after the boot, not from the one it had before.
TEST_F(CoordinatorRunTest, AfterTheBootThePickerShowsTheDeviceBooted)
{
    WorkspaceCoordinator& made = prepare();
    simulator.setOnCall([this](const QString& line) {
        if (line == "boot UDID-PHONE")
            simulator.setDevices({simulatorDevice(phone.udid, phone.name, "Booted"), tablet});
    });
    ASSERT_EQ(made.selectedDevice()->state, "Shutdown");

    run(made.startWorkspace());

    EXPECT_EQ(made.phase(), Phase::running);
    EXPECT_EQ(made.selectedDevice()->state, "Booted");
    EXPECT_EQ(made.devices().first().state, "Booted");
}

TEST_F(CoordinatorRunTest, AFailedDeviceListAfterTheBootLeavesTheStartGoing)
{
    WorkspaceCoordinator& made = prepare();
    // The failure is set at the boot command, so that only a listing after it is hit. The start
    // goes on with the old devices, and the refresh flag must be released despite the error.
    simulator.setOnCall([this](const QString& line) {
        if (line == "boot UDID-PHONE")
            simulator.fail(Op::availableIOSDevices, TestError("listing failed"));
    });

    run(made.startWorkspace());

    EXPECT_EQ(made.phase(), Phase::running);
    EXPECT_EQ(made.devices(), (QList<SimulatorDevice>{phone, tablet}));
    EXPECT_FALSE(made.isRefreshingDevices());
}

} // namespace
} // namespace sandlark::testing
