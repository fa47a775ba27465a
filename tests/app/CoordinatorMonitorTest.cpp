/*
 * Checks how a running workspace polls Safari for inspectable pages and how it reacts to what it
 * finds. A test brings the workspace to running with startRunning, changes the pages or the faults
 * of the fake Safari, and lets polls happen by moving the fake scheduler's clock. The outcome is
 * then read from the coordinator's phase and messages and from the calls the fake recorded. The
 * change has to come after the start and before the clock moves, or the poll under test would not
 * meet it.
 */
#include "CoordinatorFixture.h"

namespace sandlark::testing {
namespace {

using Phase = WorkspacePhase;
using namespace std::chrono_literals;

class CoordinatorMonitorTest : public CoordinatorFixture {
public:
    // The start knows neither page, so a poll that lists one sees it as new next to examplePage.
    const SafariTarget second = safariPage("page-2", "Second tab");
    const SafariTarget third = safariPage("page-3", "Third tab");
};

TEST_F(CoordinatorMonitorTest, PollsEveryTwoSecondsWhileRunning)
{
    startRunning();
    // The two steps pin the interval from both sides: a shorter one would have polled by 1999 ms,
    // a longer one would not have polled at 2000 ms.
    scheduler.advance(1999ms);
    EXPECT_EQ(safari.callCount("snapshotTargets"), 0);
    scheduler.advance(1ms);
    EXPECT_EQ(safari.callCount("snapshotTargets"), 1);
    runMonitor(3);
    EXPECT_EQ(safari.callCount("snapshotTargets"), 4);
    EXPECT_TRUE(phases.isEmpty()) << "nothing new: nothing happens";
}

TEST_F(CoordinatorMonitorTest, APageOpenedLaterIsAttachedAndTiled)
{
    WorkspaceCoordinator& made = startRunning();
    safari.addPage(phone.name, second);

    runMonitor();

    EXPECT_EQ(phases, (QList<Phase>{Phase::attachingInspector, Phase::running}));
    EXPECT_EQ(safari.attached().last(), second);
    // The start tiled once; attaching the new page tiles a second time.
    EXPECT_EQ(arranger.tilings().size(), 2);
    EXPECT_EQ(made.knownTargets(), (QList<SafariTarget>{examplePage, second}));
    EXPECT_EQ(statuses, (QStringList{"Attaching Web Inspector to Second tab", "Workspace running"}));
    EXPECT_TRUE(made.isMonitoring());

    runMonitor();
    EXPECT_EQ(safari.attached().size(), 2) << "the page is known now";
    EXPECT_EQ(safari.callCount("snapshotTargets"), 2) << "one monitor polls, not two";
}

TEST_F(CoordinatorMonitorTest, AReattachIsPressedInTheMenuOfThePollThatFoundThePage)
{
    startRunning();
    EXPECT_EQ(safari.attachesInSnapshot(), 1) << "the start's, in the menu of the wait's round";
    const struct {
        const char* name;
        std::function<void()> change;
        SafariTarget attached;
    } cases[] = {
        {"the inspector closed", [this] { safari.closeInspector(); }, examplePage},
        {"a page opened later", [this] { safari.addPage(phone.name, second); }, second},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases run on one workspace, so the count is compared with its value before the
        // change: 1 becomes 2 for the closed inspector, then 2 becomes 3 for the later page.
        const int before = safari.attachesInSnapshot();
        safari.clearCalls();
        c.change();

        runMonitor();

        EXPECT_EQ(safari.attachesInSnapshot(), before + 1);
        EXPECT_EQ(safari.attached().last(), c.attached);
        // The exact list rules out a second snapshot between finding the page and attaching it.
        EXPECT_EQ(safari.calls(), (QStringList{QStringLiteral("snapshotTargets iPhone 16 Pro"),
                                               QStringLiteral("attach %1 iPhone 16 Pro").arg(c.attached.id)}));
    }
}

TEST_F(CoordinatorMonitorTest, TwoNewPagesAskTheUserAndPausePolling)
{
    WorkspaceCoordinator& made = startRunning();
    // examplePage stays listed, so just the other two are new. A single new page would be attached
    // without asking.
    safari.setPages(phone.name, {examplePage, second, third});

    runMonitor();

    EXPECT_EQ(made.phase(), Phase::running);
    EXPECT_EQ(made.candidateTargets(), (QList<SafariTarget>{second, third}));
    EXPECT_EQ(made.statusMessage(), "Choose the newest Safari page");
    EXPECT_EQ(made.recoveryMessage(), "More than one inspectable page appeared.");

    runMonitor(3);
    EXPECT_EQ(safari.callCount("snapshotTargets"), 1) << "no polls while a choice is pending";

    // The choice ends the pause: the next poll raises the count from 1 to 2.
    run(made.chooseInspectorTarget(third));
    EXPECT_EQ(made.phase(), Phase::running);
    EXPECT_TRUE(made.candidateTargets().isEmpty());
    runMonitor();
    EXPECT_EQ(safari.callCount("snapshotTargets"), 2);
}

TEST_F(CoordinatorMonitorTest, AClosedInspectorIsAttachedAgain)
{
    struct Case {
        const char* name;
        QList<SafariTarget> listed;
        Phase phase;
        std::optional<SafariTarget> attached;
        QString status;
    };
    // The title holds example.com, which is why the second case attaches this page and not the one
    // listed before it.
    const SafariTarget matching = safariPage("page-4", "example.com home");
    const QList<Case> cases{
        {"the only page", {examplePage}, Phase::running, examplePage, "Workspace running"},
        {"the page naming the address", {second, matching}, Phase::running, matching, "Workspace running"},
        {"no page naming the address",
         {second, third},
         Phase::attachingInspector,
         std::nullopt,
         "Choose the Safari page to inspect"},
        {"no page at all",
         {},
         Phase::failed,
         std::nullopt,
         WorkspaceAutomationError::simulatorMenuUnavailable("iPhone 16 Pro").description()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fake, so the pages of the case before are removed before the
        // workspace starts again.
        safari.setPages(phone.name, {});
        WorkspaceCoordinator& made = startRunning();
        // Read after the start, so that the start's own attach is not mistaken for one by the
        // monitor.
        const qsizetype attachedBefore = safari.attached().size();
        safari.closeInspector();
        safari.setPages(phone.name, c.listed);

        runMonitor();

        EXPECT_EQ(made.phase(), c.phase);
        // Holds for the failing case too: the phase is entered before it is clear whether a page
        // can be attached.
        EXPECT_EQ(phases.first(), Phase::attachingInspector);
        EXPECT_EQ(made.statusMessage(), c.status);
        if (c.attached) {
            EXPECT_EQ(safari.attached().size(), attachedBefore + 1);
            EXPECT_EQ(safari.attached().last(), *c.attached);
        } else {
            EXPECT_EQ(safari.attached().size(), attachedBefore);
        }
        // A page opened later joins knownTargets, but a page attached in place of a closed one
        // does not, not even matching.
        EXPECT_EQ(made.knownTargets(), QList<SafariTarget>{examplePage}) << "the baseline stays";
        if (c.phase == Phase::attachingInspector) {
            EXPECT_EQ(made.candidateTargets(), c.listed);
        }
    }
}

TEST_F(CoordinatorMonitorTest, AFailingSnapshotSkipsThePoll)
{
    WorkspaceCoordinator& made = startRunning();
    // The failure lasts until succeed is called, so both polls run into it, and each still counts
    // as a call.
    safari.fail(FakeSafari::Operation::snapshotTargets, TestError("menu closed"));
    safari.addPage(phone.name, second);

    runMonitor(2);
    EXPECT_EQ(made.phase(), Phase::running);
    EXPECT_EQ(made.statusMessage(), "Workspace running");
    EXPECT_EQ(safari.callCount("snapshotTargets"), 2);

    // The failed polls did not mark the page as known, so the next good one still finds it new.
    safari.succeed(FakeSafari::Operation::snapshotTargets);
    runMonitor();
    EXPECT_EQ(safari.attached().last(), second);
}

TEST_F(CoordinatorMonitorTest, PollsAreSkippedOutsideRunning)
{
    WorkspaceCoordinator& made = startRunning();
    simulator.fail(FakeSimulator::Operation::availableIOSDevices, TestError("listing failed"));
    run(made.refreshDevices());
    ASSERT_EQ(made.phase(), Phase::failed);
    // This page would be new to a poll; the count of 0 shows that Safari is not even asked.
    safari.addPage(phone.name, second);

    runMonitor(3);

    EXPECT_EQ(safari.callCount("snapshotTargets"), 0);
    EXPECT_TRUE(made.isMonitoring()) << "the monitor lives on in failed and skips every poll";
}

TEST_F(CoordinatorMonitorTest, AFailedReattachFailsTheWorkspace)
{
    WorkspaceCoordinator& made = startRunning();
    safari.addPage(phone.name, second);
    // A failing snapshot costs just that poll, but a failing attach moves the workspace to failed,
    // with the error as its status.
    safari.fail(FakeSafari::Operation::attach, TestError("The Safari target Second tab is no longer available."));

    runMonitor();

    EXPECT_EQ(made.phase(), Phase::failed);
    EXPECT_EQ(made.statusMessage(), "The Safari target Second tab is no longer available.");
}

TEST_F(CoordinatorMonitorTest, APollThatEndsAfterAStopIsDropped)
{
    WorkspaceCoordinator& made = startRunning();
    // The poll starts at 2 s and is answered at 3 s, which leaves room for a stop in between.
    safari.setDelay(FakeSafari::Operation::snapshotTargets, 1s);
    // After the stop the baseline is empty, so the one listed page would count as new.
    safari.setPages(phone.name, {second});
    scheduler.advance(2s);
    ASSERT_EQ(safari.callCount("snapshotTargets"), 1);

    made.stopWorkspace();
    // Delivers the answer after the stop. It must neither attach the page nor replace the stop's
    // message.
    scheduler.advance(1s);

    EXPECT_EQ(made.phase(), Phase::idle);
    EXPECT_EQ(made.statusMessage(), "Stopped; external apps were left running");
    EXPECT_TRUE(made.candidateTargets().isEmpty());
    EXPECT_EQ(safari.attached().size(), 1) << "no attach after the stop";
    EXPECT_FALSE(made.isMonitoring());
    runMonitor(3);
    EXPECT_EQ(safari.callCount("snapshotTargets"), 1);
}

} // namespace
} // namespace sandlark::testing
