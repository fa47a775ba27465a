/*
 * Drives a workspace coordinator through starting, choosing a page, reloading, re-tiling and
 * stopping, with fakes standing in for the simulator, Safari, the window arranger, the probe of
 * the Mac and the clock. A test prepares a coordinator, bends one fake, clears the records where
 * earlier steps would blur them, runs an operation and compares phases, status lines and recorded
 * calls. The path being pinned is setup check, preflight, boot, page opening, inspector
 * attachment, tiling and monitoring, and a table of failures breaks it at successive points. Waits
 * are compared to the millisecond, since time comes from the fixture's scheduler. The last group
 * checks how command errors are worded for the user.
 */
#include "CoordinatorFixture.h"

#include <cctype>
#include <functional>

namespace sandlark::testing {
namespace {

using Phase = WorkspacePhase;
using Op = FakeSimulator::Operation;
using namespace std::chrono_literals;

// Adds nothing to the fixture; it gives these tests a suite name of their own, apart from the
// parameterized suite and the wording tests below.
class CoordinatorStartTest : public CoordinatorFixture {};

TEST_F(CoordinatorStartTest, AStartRunsEveryPhaseWithItsStatusLineAndEndsTiledAndMonitoring)
{
    // Most tests get their coordinator from prepare(), which leaves it able to start. Those that
    // use makeCoordinator() instead want one that has no device chosen yet.
    WorkspaceCoordinator& made = prepare();

    run(made.startWorkspace());

    // The setup check runs while the phase is still idle, so it leaves no entry here; the first
    // recorded move is into preflight.
    EXPECT_EQ(phases, (QList<Phase>{Phase::preflight, Phase::booting, Phase::openingPage, Phase::attachingInspector,
                                    Phase::running}));
    // The first two lines belong to the setup check that opens a start, the third to preflight.
    // The page is named by its host in one line and by its title in a later one, because the title
    // is known only once Safari lists the page.
    EXPECT_EQ(statuses, (QStringList{
                            "Checking this Mac",
                            "Ready",
                            "Checking Xcode, Safari, and permissions",
                            "Booting iPhone 16 Pro",
                            "Opening example.com in simulated Safari",
                            "Waiting for Safari Web Inspector",
                            "Attaching Web Inspector to Example Domain",
                            "Workspace running",
                        }));
    EXPECT_EQ(made.recoveryMessage(), std::nullopt);
    EXPECT_EQ(simulator.calls(), (QStringList{"availableIOSDevices", "boot UDID-PHONE", "waitUntilBooted UDID-PHONE",
                                              "launchSimulator UDID-PHONE", "availableIOSDevices",
                                              "openURL UDID-PHONE http://example.com"}))
        << "the device list is read again after the boot";
    // Safari is asked for twice, by the setup check and again by preflight. The two snapshots
    // bracket the opening of the address: the first records which pages are already there, and a
    // page found only in the second is the new one to attach.
    EXPECT_EQ(safari.calls(),
              (QStringList{"ensureSafariRunning", "ensureSafariRunning", "snapshotTargets iPhone 16 Pro",
                           "snapshotTargets iPhone 16 Pro", "attach page-1 iPhone 16 Pro"}));
    ASSERT_EQ(arranger.tilings().size(), 1);
    // The reference is taken only after the size assertion, which ends the test if nothing was
    // tiled; first() must not be called on an empty list.
    const FakeArranger::Tiling& tiling = arranger.tilings().first();
    EXPECT_EQ(tiling.controlWindow, window.get());
    EXPECT_EQ(tiling.simulatorDeviceName, "iPhone 16 Pro");
    EXPECT_EQ(tiling.inspectorWindow, safari.managedInspectorWindow());
    EXPECT_TRUE(tiling.inspectorWindow.has_value());
    EXPECT_EQ(tiling.ratios, ColumnRatios{});
    EXPECT_EQ(made.urlInput(), "http://example.com");
    EXPECT_EQ(made.activeURL()->text(), "http://example.com");
    EXPECT_EQ(made.knownTargets(), QList<SafariTarget>{examplePage});
    EXPECT_TRUE(made.candidateTargets().isEmpty());
    EXPECT_TRUE(made.isMonitoring());
    // No fixed pause at all: the Safari that the setup check started shows its Develop menu at once.
    EXPECT_EQ(scheduler.elapsed(), Scheduler::Duration(0ms));

    const WorkspaceProfile stored = profiles.load();
    EXPECT_EQ(stored.pageURL, "http://example.com") << "stored as shown, with the scheme added";
    EXPECT_EQ(stored.selectedDeviceUDID, phone.udid);
}

// Proves the overlap by timing. The page may open only when both the launch and the listing are
// done, so it opens after the longer of the two: with 3 s and 1 s that is 3 s, where running them
// in turn would give 4 s.
TEST_F(CoordinatorStartTest, TheSimulatorLaunchAndTheDeviceListAfterTheBootRunAtTheSameTime)
{
    struct Case {
        const char* name;
        // pageOpensAt is counted from the beginning of that case's start, not from the beginning
        // of the test.
        std::chrono::milliseconds launch, list, pageOpensAt;
    };
    const QList<Case> cases{
        {"launch longer", 3s, 1s, 3s},
        {"list longer", 1s, 2s, 2s},
        {"both at once", 0s, 0s, 0s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkspaceCoordinator& made = prepare();
        // One scheduler serves all three cases and its clock keeps going, so each case measures
        // from its own beginning. Without this, the second case would include the 3 s of the
        // first.
        const auto began = scheduler.now();
        simulator.setDelay(Op::launchSimulator, c.launch);
        simulator.setDelay(Op::availableIOSDevices, c.list);
        // Stays empty if the address is never opened, and an empty optional is unequal to every
        // duration, so the comparison below fails rather than passing on a zero.
        std::optional<Scheduler::Duration> opened;
        simulator.setOnCall([&](const QString& line) {
            if (line.startsWith(QLatin1String("openURL")))
                opened = scheduler.now() - began;
        });

        run(made.startWorkspace());

        EXPECT_EQ(made.phase(), Phase::running);
        EXPECT_EQ(opened, Scheduler::Duration(c.pageOpensAt));
        EXPECT_EQ(made.devices(), (QList<SimulatorDevice>{phone, tablet}));
        // The hook holds references to this iteration's locals, so it is removed before they go
        // out of scope; the next iteration makes simulator calls before it installs its own hook.
        simulator.setOnCall({});
        // Brings the coordinator back to idle, so that the next case does not begin beside a
        // workspace that is still running.
        made.stopWorkspace();
    }
}

// The status says "Preparing" here, where the phone gives "Booting". The profile is saved before
// the coordinator is prepared, and its device and ratios then reach the tiling without being set
// on the coordinator.
TEST_F(CoordinatorStartTest, ABootedDeviceIsPreparedAndTheProfileRatiosAreTiled)
{
    WorkspaceProfile stored = WorkspaceProfile::makeDefault(fixedNow());
    stored.selectedDeviceUDID = tablet.udid;
    stored.columnRatios = ColumnRatios{1, 2, 3};
    profiles.save(stored);
    WorkspaceCoordinator& made = prepare();

    run(made.startWorkspace());

    EXPECT_TRUE(statuses.contains("Preparing iPad Air"));
    ASSERT_EQ(arranger.tilings().size(), 1);
    EXPECT_EQ(arranger.tilings().first().ratios, (ColumnRatios{1, 2, 3}));
    EXPECT_EQ(arranger.tilings().first().simulatorDeviceName, "iPad Air");
}

// The location must be in place when the page loads, or the page could read the wrong position
// first. It is set after both the Simulator launch and the second device listing, and before the
// address is opened.
TEST_F(CoordinatorStartTest, AStoredLocationIsRestoredBeforeThePageOpens)
{
    WorkspaceCoordinator& made = prepare();
    made.selectLocation({51.5, -0.12}, QStringLiteral("London"), true);
    clearRecords();

    run(made.startWorkspace());

    EXPECT_EQ(made.phase(), Phase::running);
    const qsizetype restoring = statuses.indexOf("Restoring London");
    // indexOf() gives -1 for a missing line; the assertion ends the test before that could be used
    // as a position.
    ASSERT_GE(restoring, 0);
    EXPECT_EQ(statuses[restoring - 1], "Booting iPhone 16 Pro");
    // mid(1) drops the device listing made at the beginning of the start, leaving the calls from
    // the boot onward.
    EXPECT_EQ(simulator.calls().mid(1),
              (QStringList{"boot UDID-PHONE", "waitUntilBooted UDID-PHONE", "launchSimulator UDID-PHONE",
                           "availableIOSDevices", "setLocation UDID-PHONE 51.5,-0.12",
                           "openURL UDID-PHONE http://example.com"}));
    // Restoring the place leaves it as a single entry in the recent places, and the stored list
    // agrees with the one in memory.
    ASSERT_EQ(made.recents().size(), 1);
    EXPECT_EQ(made.recents().first().name, "London");
    EXPECT_EQ(locations.loadRecents(), made.recents());
}

// Both refusals come before the first phase move: the coordinator stays idle instead of going to
// failed, and only the status line tells the user what to do.
TEST_F(CoordinatorStartTest, RefusesToStartWithIncompleteSetupOrWithoutADevice)
{
    {
        SetupFacts noRuntime = FakeProbe::readyMac();
        noRuntime.availableIOSRuntimeCount = 0;
        probe.setFacts(noRuntime);
        WorkspaceCoordinator& made = prepare();
        run(made.startWorkspace());
        EXPECT_EQ(made.statusMessage(), "Complete the setup items above before starting");
        EXPECT_EQ(made.recoveryMessage(), "Fix the failed checks, then click Check Again.");
        EXPECT_TRUE(phases.isEmpty());
        // The devices are listed even though the setup is incomplete, but nothing is booted.
        EXPECT_EQ(simulator.calls(), QStringList{"availableIOSDevices"});
    }
    {
        // The probe is shared with the block above, so the facts have to be made good again;
        // otherwise the failed check would hide the missing device.
        probe.setFacts(FakeProbe::readyMac());
        simulator.setDevices({});
        WorkspaceCoordinator& made = makeCoordinator();
        clearRecords();
        run(made.startWorkspace());
        EXPECT_EQ(made.statusMessage(), "Choose an iOS simulator");
        EXPECT_EQ(statuses.last(), "Choose an iOS simulator");
        EXPECT_TRUE(phases.isEmpty());
        // The address keeps its default, as the refusal comes before a start would read or rewrite
        // it.
        EXPECT_EQ(made.urlInput(), "http://localhost:3000");
    }
}

// One way for a start to fail, with what the user should then see. The arrange function receives
// the fixture after the coordinator is prepared and before the start runs, so it may use both the
// fakes and the coordinator.
struct FailurePoint {
    std::string name;
    std::function<void(CoordinatorFixture&)> arrange;
    QString status;
    // No value means that the failure must show no advice at all, which is different from skipping
    // the comparison.
    std::optional<QString> recovery;
    // Tells how far the start got. A failure with the right text in the wrong phase still fails
    // the test.
    Phase lastPhaseBeforeFailing;
};

// GoogleTest finds this overload by the argument's type and prints the name for a failing case,
// instead of the raw bytes of the struct.
void PrintTo(const FailurePoint& point, std::ostream* out)
{
    *out << point.name;
}

// Runs once the setup checks have asked the probe, so that a start passes its checks and then meets a
// Mac that changed.
void afterSetupChecks(CoordinatorFixture& t, std::function<void()> change)
{
    t.probe.setOnFacts(std::move(change));
}

// Takes the expected texts from the error itself, so these cases check that the coordinator passes
// the wording on unchanged, not what the wording is.
FailurePoint automationFailure(std::string name, std::function<void(CoordinatorFixture&)> arrange,
                               const WorkspaceAutomationError& error, Phase lastPhase)
{
    return {std::move(name), std::move(arrange), error.description(), error.recoverySuggestion(), lastPhase};
}

// Rows follow the order of a start, from preflight to tiling. The table is built before any
// fixture exists, so a row can hold only functions to be applied later, never a fixture or its
// fakes.
QList<FailurePoint> failurePoints()
{
    const TestError commandError("xcrun simctl failed with exit code 1. boom", "Make sure Xcode is installed.");
    const TestError noAdvice("runner error without advice");
    const QString urlAdvice = QStringLiteral("Use an HTTP or HTTPS address, for example http://localhost:3000.");
    const auto simulatorFailure = [](Op operation, TestError error) {
        // Both values are captured by copy: the function runs inside a test, long after
        // failurePoints() has returned and its locals are gone.
        return [operation, error](CoordinatorFixture& t) { t.simulator.fail(operation, error); };
    };
    return {
        automationFailure(
            "trust lost",
            [](CoordinatorFixture& t) { afterSetupChecks(t, [&t] { t.accessibility.setTrusted(false); }); },
            WorkspaceAutomationError::accessibilityPermissionMissing(), Phase::preflight),
        {"empty address", [](CoordinatorFixture& t) { t.coordinator->setUrlInput(" \t\n"); }, "Enter a webpage URL.",
         urlAdvice, Phase::preflight},
        {"unsupported scheme", [](CoordinatorFixture& t) { t.coordinator->setUrlInput("ftp://files.test"); },
         "The ftp URL scheme is not supported.", urlAdvice, Phase::preflight},
        automationFailure(
            "Safari cannot start",
            [](CoordinatorFixture& t) {
                // The setup check starts Safari too. Setting the failure any earlier would hit
                // that call, and the start would not get as far as the preflight step meant here.
                afterSetupChecks(t, [&t] {
                    t.safari.fail(FakeSafari::Operation::ensureSafariRunning,
                                  WorkspaceAutomationError::safariCouldNotLaunch("Safari is damaged"));
                });
            },
            WorkspaceAutomationError::safariCouldNotLaunch("Safari is damaged"), Phase::preflight),
        automationFailure(
            "developer features off",
            [](CoordinatorFixture& t) { afterSetupChecks(t, [&t] { t.safari.setDeveloperFeaturesAvailable(false); }); },
            WorkspaceAutomationError::safariDeveloperFeaturesMissing(), Phase::preflight),
        {"boot fails", simulatorFailure(Op::boot, commandError), commandError.description(),
         commandError.recoverySuggestion(), Phase::booting},
        {"boot wait fails", simulatorFailure(Op::waitUntilBooted, commandError), commandError.description(),
         commandError.recoverySuggestion(), Phase::booting},
        {"Simulator launch fails", simulatorFailure(Op::launchSimulator, noAdvice), noAdvice.description(),
         std::nullopt, Phase::booting},
        {"restoring the location fails",
         [commandError](CoordinatorFixture& t) {
             // A location has to be selected first, since a start without one never calls
             // setLocation. The phase is still booting because restoring comes before the move to
             // openingPage.
             t.coordinator->selectLocation({1, 2}, "Pin", false);
             t.simulator.fail(Op::setLocation, commandError);
         },
         commandError.description(), commandError.recoverySuggestion(), Phase::booting},
        {"opening the page fails", simulatorFailure(Op::openURL, commandError), commandError.description(),
         commandError.recoverySuggestion(), Phase::openingPage},
        automationFailure(
            "no page ever listed", [](CoordinatorFixture& t) { t.simulator.setOnOpenURL({}); },
            WorkspaceAutomationError::simulatorMenuUnavailable("iPhone 16 Pro"), Phase::attachingInspector),
        automationFailure(
            "every snapshot fails",
            [](CoordinatorFixture& t) {
                // A failed snapshot does not end the wait. The start goes on trying and finally
                // reports the same error as when no page is listed, so "Develop menu closed" does
                // not reach the user.
                t.safari.fail(FakeSafari::Operation::snapshotTargets, TestError("Develop menu closed"));
            },
            WorkspaceAutomationError::simulatorMenuUnavailable("iPhone 16 Pro"), Phase::attachingInspector),
        automationFailure(
            "attach fails",
            [](CoordinatorFixture& t) {
                t.safari.fail(FakeSafari::Operation::attach,
                              WorkspaceAutomationError::targetUnavailable("Example Domain"));
            },
            WorkspaceAutomationError::targetUnavailable("Example Domain"), Phase::attachingInspector),
        automationFailure(
            "control window gone", [](CoordinatorFixture& t) { t.window->close(); },
            WorkspaceAutomationError::inspectorWindowUnavailable(), Phase::attachingInspector),
        automationFailure(
            "tiling fails",
            [](CoordinatorFixture& t) {
                // Tiling has no phase of its own: it runs under attachingInspector, and running is
                // entered only after it succeeds.
                t.arranger.failTiling(WorkspaceAutomationError::simulatorWindowUnavailable("iPhone 16 Pro"));
            },
            WorkspaceAutomationError::simulatorWindowUnavailable("iPhone 16 Pro"), Phase::attachingInspector),
    };
}

// Deriving from the fixture lets a test hand itself to the row's arrange function.
class StartFailureTest : public CoordinatorFixture, public ::testing::WithParamInterface<FailurePoint> {};

// Arranging comes after prepare(), because some rows use the coordinator, and before
// clearRecords(), so that the phases compared below come from the start alone.
TEST_P(StartFailureTest, EndsTheStartWithTheFailureTexts)
{
    WorkspaceCoordinator& made = prepare();
    GetParam().arrange(*this);
    clearRecords();

    run(made.startWorkspace());

    EXPECT_EQ(made.phase(), Phase::failed);
    ASSERT_GE(phases.size(), 2);
    // The last entry is failed, so the one before it is where the start broke off. A failed boot
    // records preflight, booting, failed: three entries, and index 1 is booting.
    EXPECT_EQ(phases[phases.size() - 2], GetParam().lastPhaseBeforeFailing);
    EXPECT_EQ(made.statusMessage(), GetParam().status);
    EXPECT_EQ(made.recoveryMessage(), GetParam().recovery);
    EXPECT_FALSE(made.isMonitoring());
}

// The last argument turns each row's name into a test name. GoogleTest accepts only letters,
// digits and underscores there and wants each name once, so "boot wait fails" becomes
// boot_wait_fails, and two rows must not differ in punctuation alone.
INSTANTIATE_TEST_SUITE_P(EachFailurePoint, StartFailureTest, ::testing::ValuesIn(failurePoints()),
                         [](const ::testing::TestParamInfo<FailurePoint>& info) {
                             std::string name;
                             // The cast is needed because std::isalnum is undefined for negative
                             // values, which a plain char may hold.
                             for (const char c : info.param.name)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// Fixes the order inside preflight: trust is checked before the address is read. The spaces around
// the address survive, whereas a start that reads it would replace it with the form that has a
// scheme.
TEST_F(CoordinatorStartTest, WithoutTrustTheAddressIsNotRead)
{
    WorkspaceCoordinator& made = prepare();
    made.setUrlInput(QStringLiteral("  example.com  "));
    afterSetupChecks(*this, [this] { accessibility.setTrusted(false); });

    run(made.startWorkspace());

    EXPECT_EQ(made.urlInput(), "  example.com  ");
    EXPECT_EQ(safari.callCount("ensureSafariRunning"), 1) << "only the setup check's";
}

TEST_F(CoordinatorStartTest, OnlyTheSafariStartedByTheCheckIsWaitedFor)
{
    WorkspaceCoordinator& made = prepare();
    safari.setDevelopMenuDelayAfterStart(120ms);

    run(made.startWorkspace());

    EXPECT_EQ(made.phase(), Phase::running);
    // The check asks every 50 ms until the menu shows; the start finds Safari running and asks once.
    EXPECT_EQ(scheduler.elapsed(), Scheduler::Duration(150ms));
    // The check asks at 0, 50, 100 and 150 ms; the first three fall before the menu appears at 120
    // ms, and the fourth succeeds. The one extra query is the start's own.
    EXPECT_EQ(safari.developerFeatureQueries(), 4 + 1);
}

// The first round looks at once and each fruitless round is followed by 250 ms, the last one
// included, so giving up takes 40 × 250 ms = 10 s of scheduler time.
TEST_F(CoordinatorStartTest, NoNewPageMeansFortyRoundsOfWaiting)
{
    WorkspaceCoordinator& made = prepare();
    simulator.setOnOpenURL({});
    run(made.startWorkspace());
    EXPECT_EQ(safari.callCount("snapshotTargets"), 41) << "one before opening, then forty rounds";
    EXPECT_EQ(scheduler.elapsed(), Scheduler::Duration(40 * 250ms));
    EXPECT_EQ(made.phase(), Phase::failed);
}

// A page that is already listed is not new, so no round accepts it. Only when all the rounds are
// used up does the start settle for it, using what it has already seen: the count stays at 41,
// with no extra snapshot.
TEST_F(CoordinatorStartTest, APageListedBeforeTheAddressOpenedIsFoundAfterTheRounds)
{
    WorkspaceCoordinator& made = prepare();
    safari.setPages(phone.name, {examplePage});

    run(made.startWorkspace());

    EXPECT_EQ(made.phase(), Phase::running);
    EXPECT_EQ(safari.attached(), QList<SafariTarget>{examplePage});
    EXPECT_EQ(safari.callCount("snapshotTargets"), 41);
    EXPECT_EQ(made.knownTargets(), QList<SafariTarget>{examplePage});
}

TEST_F(CoordinatorStartTest, APageThatAppearsLaterInTheWaitIsAttached)
{
    WorkspaceCoordinator& made = prepare();
    simulator.setOnOpenURL({});
    safari.setOnSnapshot([this](int snapshot) {
        if (snapshot == 5)
            safari.addPage(phone.name, examplePage);
    });

    run(made.startWorkspace());

    EXPECT_EQ(made.phase(), Phase::running);
    // One snapshot before opening, then rounds at 0, 250, 500, 750 and 1000 ms. The fifth round
    // sees the page, which makes six snapshots but only four waits.
    EXPECT_EQ(safari.callCount("snapshotTargets"), 6);
    EXPECT_EQ(scheduler.elapsed(), Scheduler::Duration(4 * 250ms));
}

// The matching page is listed second, so taking the first new page would fail this test. The host
// example.com is found in the page's title.
TEST_F(CoordinatorStartTest, OfTwoNewPagesTheOneNamingTheHostIsAttached)
{
    WorkspaceCoordinator& made = prepare();
    const SafariTarget other = safariPage("page-2", "Other tab");
    const SafariTarget matching = safariPage("page-3", "example.com - Welcome");
    simulator.setOnOpenURL([&](const QString&, const QString&) { safari.setPages(phone.name, {other, matching}); });

    run(made.startWorkspace());

    EXPECT_EQ(made.phase(), Phase::running);
    EXPECT_EQ(safari.attached(), QList<SafariTarget>{matching});
}

// When nothing tells the new pages apart, the start returns without failing and stays in
// attachingInspector until a choice is made. Tiling and monitoring wait too, and
// chooseInspectorTarget() completes them.
TEST_F(CoordinatorStartTest, TwoUnrelatedNewPagesAskTheUserAndTheChoiceAttaches)
{
    WorkspaceCoordinator& made = prepare();
    const SafariTarget first = safariPage("page-2", "Tab one");
    const SafariTarget second = safariPage("page-3", "Tab two");
    simulator.setOnOpenURL([&](const QString&, const QString&) { safari.setPages(phone.name, {first, second}); });

    run(made.startWorkspace());

    EXPECT_EQ(made.phase(), Phase::attachingInspector);
    EXPECT_EQ(made.candidateTargets(), (QList<SafariTarget>{first, second}));
    EXPECT_EQ(made.statusMessage(), "Choose the Safari page to inspect");
    EXPECT_EQ(made.recoveryMessage(), "Several new inspectable pages appeared together.");
    EXPECT_FALSE(made.isMonitoring());
    EXPECT_TRUE(arranger.tilings().isEmpty());
    clearRecords();

    run(made.chooseInspectorTarget(second));

    EXPECT_EQ(phases, QList<Phase>{Phase::running}) << "no move before attaching from attachingInspector";
    EXPECT_EQ(safari.attached(), QList<SafariTarget>{second});
    EXPECT_TRUE(made.candidateTargets().isEmpty());
    EXPECT_EQ(made.statusMessage(), "Workspace running");
    EXPECT_TRUE(made.isMonitoring());
}

// Neither page names the host of the opened address, so without rules this would end in a
// question. The first rule matches nothing and must not stop the second from being tried. That one
// matches although it has a scheme and the listed page has none, and its final star also accepts
// an empty rest.
TEST_F(CoordinatorStartTest, APageRuleOfTheProjectPicksAmongNewPagesWithoutAsking)
{
    WorkspaceCoordinator& made = prepare();
    const SafariTarget shop = safariPage("page-2", "localhost:5173/");
    const SafariTarget admin = safariPage("page-3", "localhost:5173/admin");
    simulator.setOnOpenURL([&](const QString&, const QString&) { safari.setPages(phone.name, {shop, admin}); });
    made.setPageRules({{QStringLiteral("nothing.test/*")}, {QStringLiteral("http://localhost:5173/admin*")}});

    run(made.startWorkspace());

    EXPECT_EQ(made.phase(), Phase::running) << made.statusMessage().toStdString();
    EXPECT_TRUE(made.candidateTargets().isEmpty());
    EXPECT_EQ(safari.attached(), QList<SafariTarget>{admin});
}

// From running, the coordinator has to step back to attachingInspector before it can enter running
// again; when the choice is made during a start it is there already and makes no such move.
TEST_F(CoordinatorStartTest, ChoosingAPageWhileRunningMovesBackToAttachingFirst)
{
    WorkspaceCoordinator& made = startRunning();
    const SafariTarget other = safariPage("page-9", "Other");

    run(made.chooseInspectorTarget(other));

    EXPECT_EQ(phases, (QList<Phase>{Phase::attachingInspector, Phase::running}));
    EXPECT_EQ(safari.attached().last(), other);
    // The count includes the tiling of the first start, so choosing a page tiled once more.
    EXPECT_EQ(arranger.tilings().size(), 2);
}

// Choosing the page that is already attached still attaches it again, which is how the failure is
// met here.
TEST_F(CoordinatorStartTest, ChoosingAPageThatFailsToAttachFails)
{
    WorkspaceCoordinator& made = startRunning();
    safari.fail(FakeSafari::Operation::attach, TestError("gone", "pick again"));
    run(made.chooseInspectorTarget(examplePage));
    EXPECT_EQ(made.phase(), Phase::failed);
    EXPECT_EQ(made.statusMessage(), "gone");
    EXPECT_EQ(made.recoveryMessage(), "pick again");
}

// The stop is a complete one, with windows restored and its own status line, and it shows as the
// move to idle before preflight.
TEST_F(CoordinatorStartTest, AStartWhileRunningStopsFirst)
{
    WorkspaceCoordinator& made = startRunning();
    // A page with a different id counts as new at once, even if the earlier page is still listed.
    nextPage = safariPage("page-2", "Example Domain again");

    run(made.startWorkspace());

    EXPECT_EQ(arranger.restores(), 1);
    EXPECT_EQ(phases, (QList<Phase>{Phase::idle, Phase::preflight, Phase::booting, Phase::openingPage,
                                    Phase::attachingInspector, Phase::running}));
    EXPECT_TRUE(statuses.contains("Stopped; external apps were left running"));
    EXPECT_EQ(made.phase(), Phase::running);
}

// A failed workspace goes back to idle before preflight, so the user needs no separate stop before
// trying again.
TEST_F(CoordinatorStartTest, AStartAfterAFailureBeginsFromIdle)
{
    WorkspaceCoordinator& made = prepare();
    simulator.fail(Op::boot, TestError("boot failed"));
    run(made.startWorkspace());
    ASSERT_EQ(made.phase(), Phase::failed);
    // The fake goes on failing until told otherwise, so the second start would break at the same
    // boot.
    simulator.succeed(Op::boot);
    clearRecords();

    run(made.startWorkspace());

    ASSERT_GE(phases.size(), 2);
    EXPECT_EQ(phases.mid(0, 2), (QList<Phase>{Phase::idle, Phase::preflight}));
    EXPECT_EQ(made.phase(), Phase::running);
}

// A reload joins the path at openingPage: no setup check, no boot and no device listing, so
// opening the address is the only simulator call. As in a start, the address gets its scheme and
// is stored in the profile.
TEST_F(CoordinatorStartTest, ReloadWhileRunningOpensThePageAgainAndAttaches)
{
    WorkspaceCoordinator& made = startRunning();
    made.setUrlInput(QStringLiteral("example.com/next"));
    nextPage = safariPage("page-2", "Next page");

    run(made.reloadPage());

    EXPECT_EQ(phases, (QList<Phase>{Phase::openingPage, Phase::attachingInspector, Phase::running}));
    EXPECT_EQ(statuses.first(), "Opening example.com");
    EXPECT_EQ(simulator.calls(), QStringList{"openURL UDID-PHONE http://example.com/next"});
    EXPECT_EQ(safari.attached().last(), nextPage);
    EXPECT_EQ(made.urlInput(), "http://example.com/next");
    EXPECT_EQ(profiles.load().pageURL, "http://example.com/next");
    EXPECT_EQ(made.statusMessage(), "Workspace running");
}

TEST_F(CoordinatorStartTest, ReloadFallsBackToTheKnownPagesWhenTheSnapshotFails)
{
    WorkspaceCoordinator& made = startRunning();
    nextPage = safariPage("page-2", "Next page");
    // Makes the snapshot taken before the address is opened fail, then lets the later ones work.
    // The pages known from the start take its place as the ones to compare with, so page-2 stands
    // out as new.
    safari.setOnSnapshot([this](int snapshot) {
        if (snapshot == 2)
            safari.fail(FakeSafari::Operation::snapshotTargets, TestError("menu closed"));
        else
            safari.succeed(FakeSafari::Operation::snapshotTargets);
    });

    run(made.reloadPage());

    EXPECT_EQ(made.phase(), Phase::running);
    EXPECT_EQ(safari.attached().last(), nextPage) << "the page known before is not taken for the new one";
}

// The move from idle to openingPage is refused, and that refusal is handled like any other error
// of the run: the phase becomes failed and nothing is sent to the simulator.
TEST_F(CoordinatorStartTest, ReloadOutsideRunningFailsThroughTheRefusedMove)
{
    WorkspaceCoordinator& made = prepare();
    made.selectLocation({1, 2}, QStringLiteral("Pin"), false);
    simulator.fail(Op::setLocation, TestError("location failed", "an earlier hint"));
    // A failed location change leaves a hint but does not move the phase, which gives the reload
    // an old hint to clear while still idle.
    run(made.setLocationOnSimulator());
    ASSERT_EQ(made.recoveryMessage(), "an earlier hint");
    simulator.clearCalls();

    run(made.reloadPage());

    EXPECT_EQ(made.phase(), Phase::failed);
    EXPECT_EQ(made.statusMessage(), WorkspaceTransitionError::invalid(Phase::idle, Phase::openingPage).description());
    EXPECT_EQ(made.recoveryMessage(), std::nullopt) << "an error without a suggestion clears the hint";
    EXPECT_TRUE(simulator.calls().isEmpty()) << "the page is not opened";
}

// Without a device the reload returns before it tries to change phase, so it does not end in
// failed as the idle reload above does.
TEST_F(CoordinatorStartTest, ReloadWithoutADeviceDoesNothing)
{
    WorkspaceCoordinator& made = makeCoordinator();
    run(made.reloadPage());
    EXPECT_TRUE(phases.isEmpty());
    EXPECT_TRUE(statuses.isEmpty());
}

// A failed re-tile only reports: the workspace goes on running, since the page is still attached
// and only the window layout is affected.
TEST_F(CoordinatorStartTest, RetileTilesAgainOrReportsWithoutTouchingThePhase)
{
    WorkspaceCoordinator& made = startRunning();

    made.retile();
    EXPECT_EQ(made.statusMessage(), "Workspace re-tiled");
    EXPECT_EQ(arranger.tilings().size(), 2);
    EXPECT_EQ(arranger.tilings().last().inspectorWindow, safari.managedInspectorWindow());

    arranger.failTiling(TestError("Simulator window missing", "Bring it forward"));
    made.retile();
    EXPECT_EQ(made.phase(), Phase::running);
    EXPECT_EQ(made.statusMessage(), "Simulator window missing");
    EXPECT_EQ(made.recoveryMessage(), "Bring it forward");
    EXPECT_TRUE(phases.isEmpty());

    window->close();
    clearRecords();
    made.retile();
    // Attempts count failures as well: one from the start, one that worked and one that failed.
    // The call without a window adds none, and the old status stays.
    EXPECT_EQ(arranger.tileAttempts(), 3) << "no window: nothing is tried";
    EXPECT_TRUE(statuses.isEmpty());
}

TEST_F(CoordinatorStartTest, RetileWithoutADeviceDoesNothing)
{
    WorkspaceCoordinator& made = makeCoordinator();
    // With the window present, the missing device is the only reason left for doing nothing.
    made.setControlWindow(window);
    made.retile();
    EXPECT_EQ(arranger.tileAttempts(), 0);
    EXPECT_EQ(made.statusMessage(), "Ready");
}

// Stopping drops the active address and the known pages, so a later run does not compare against
// pages from this one.
TEST_F(CoordinatorStartTest, StopRestoresForgetsTheRunAndEndsTheMonitor)
{
    WorkspaceCoordinator& made = startRunning();

    made.stopWorkspace();

    EXPECT_EQ(made.phase(), Phase::idle);
    EXPECT_EQ(arranger.restores(), 1);
    EXPECT_EQ(made.statusMessage(), "Stopped; external apps were left running");
    EXPECT_EQ(made.activeURL(), std::nullopt);
    EXPECT_TRUE(made.knownTargets().isEmpty());
    EXPECT_FALSE(made.isMonitoring());
    // Gives a monitor that was still alive five chances to take a snapshot; none may be recorded,
    // and no timer may remain to wake it later.
    runMonitor(5);
    EXPECT_EQ(safari.callCount("snapshotTargets"), 0);
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
}

// Restoring does not depend on a run having reached tiling. The phase was idle already, so no move
// is recorded, but the status still changes.
TEST_F(CoordinatorStartTest, StopInIdleStillRestores)
{
    WorkspaceCoordinator& made = makeCoordinator();
    made.stopWorkspace();
    EXPECT_EQ(arranger.restores(), 1);
    EXPECT_EQ(made.statusMessage(), "Stopped; external apps were left running");
    EXPECT_TRUE(phases.isEmpty());
}

} // namespace
} // namespace sandlark::testing

namespace sandlark::testing {
namespace {

using CoordinatorFailureWordsTest = CoordinatorFixture;

// Builds the error of a failed simctl boot. The command goes in twice, as one line of text and as
// separate arguments, and both must carry the same device id.
SimulatorControlError bootFailure(const QString& udid, const QString& message)
{
    const QStringList arguments{QStringLiteral("simctl"), QStringLiteral("boot"), udid};
    return SimulatorControlError::commandFailed(QStringLiteral("/usr/bin/xcrun simctl boot ") + udid, 164, message,
                                                arguments);
}

// The user gets three texts from one error: a short status with the device's name in place of its
// id, the advice, and the full description kept apart as details.
TEST_F(CoordinatorFailureWordsTest, AFailedBootSaysWhatFailedAndWhyAndKeepsTheWholeTextForTheDetails)
{
    WorkspaceCoordinator& coordinator = prepare();
    const SimulatorControlError error =
        bootFailure(phone.udid, QStringLiteral("Unable to boot device because it cannot be located on disk."));
    simulator.fail(FakeSimulator::Operation::boot, error);
    run(coordinator.startWorkspace());
    EXPECT_EQ(coordinator.phase(), WorkspacePhase::failed);
    EXPECT_EQ(coordinator.statusMessage(),
              "Couldn't boot iPhone 16 Pro: Unable to boot device because it cannot be located on disk.");
    EXPECT_EQ(coordinator.recoveryMessage(), error.knownRecovery());
    EXPECT_EQ(coordinator.statusDetails(), error.description());
    EXPECT_TRUE(coordinator.statusShowsProblem());
    // The next line of status has no details of its own.
    coordinator.stopWorkspace();
    EXPECT_EQ(coordinator.statusDetails(), std::nullopt);
    EXPECT_FALSE(coordinator.statusShowsProblem());
}

// Runs one coordinator through both situations. With every setup check passed, an unfamiliar
// failure must not send the user to Xcode; with simctl reported missing, it must.
TEST_F(CoordinatorFailureWordsTest, AdviceOnTheDeveloperToolsComesOnlyWhereTheSetupRowsPointToThem)
{
    WorkspaceCoordinator& coordinator = prepare();
    run(coordinator.runSetupChecks());
    // A precondition: if a check had failed here, advice about Xcode could be right and the first
    // half would prove nothing.
    ASSERT_TRUE(allRequirementsSatisfied(coordinator.setupChecks()));
    simulator.fail(FakeSimulator::Operation::boot, bootFailure(phone.udid, QStringLiteral("Something odd")));
    run(coordinator.startWorkspace());
    ASSERT_EQ(coordinator.phase(), WorkspacePhase::failed);
    ASSERT_TRUE(coordinator.recoveryMessage().has_value());
    EXPECT_FALSE(coordinator.recoveryMessage()->contains(QStringLiteral("Xcode"))) << coordinator.recoveryMessage()->toStdString();
    EXPECT_TRUE(coordinator.recoveryMessage()->startsWith(QStringLiteral("Try again")));

    // The tools are missing now: a failed listing of the devices points to them.
    SetupFacts facts = FakeProbe::readyMac();
    facts.simctlAvailable = false;
    probe.setFacts(facts);
    // The checks are repeated so that the coordinator's setup rows show the missing tool before
    // the listing fails.
    run(coordinator.runSetupChecks());
    const QStringList list{QStringLiteral("simctl"), QStringLiteral("list")};
    simulator.fail(FakeSimulator::Operation::availableIOSDevices,
                   SimulatorControlError::commandFailed(QStringLiteral("xcrun simctl list"), 72,
                                                        QStringLiteral("unable to find utility"), list));
    run(coordinator.refreshDevices());
    // The message came without a full stop and the status adds one. The boot message in the test
    // above ends with its own and does not get a second.
    EXPECT_EQ(coordinator.statusMessage(), "Couldn't list the simulators: unable to find utility.");
    ASSERT_TRUE(coordinator.recoveryMessage().has_value());
    EXPECT_TRUE(coordinator.recoveryMessage()->startsWith(QStringLiteral("Make sure Xcode is installed")));
}

} // namespace
} // namespace sandlark::testing
