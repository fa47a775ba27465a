/*
 * Drives the coordinator's setup check, the recovery actions and the device refresh against fakes,
 * on a scheduler whose clock the tests read and advance. A check reads accessibility trust first,
 * starts Safari only when trusted, and probes the tools while it waits for a started Safari's
 * Develop menu; the resulting rows decide the status texts. A recovery action pauses, checks again
 * and, if the setup is then complete and no device is known, refreshes the devices. Tables of
 * cases mostly build a coordinator per case over local fakes, declared before it so that they
 * outlive it.
 */
#include "CoordinatorFixture.h"

#include <functional>

namespace sandlark::testing {
namespace {

using Phase = WorkspacePhase;
using namespace std::chrono_literals;

class CoordinatorSetupTest : public CoordinatorFixture {};

SetupCheckState rowState(const QList<SetupCheck>& checks, SetupRequirementID id)
{
    for (const SetupCheck& check : checks) {
        if (check.id == id)
            return check.state;
    }
    // ADD_FAILURE marks the test as failed but does not leave the function, so some state must
    // still be returned. A missing row fails the test even where blocked is the state expected.
    ADD_FAILURE() << "no row " << rawValue(id).toStdString();
    return SetupCheckState::blocked;
}

// Each case gives trust, the Safari start and the developer features, and follows them into the
// probe's arguments and two of the rows. Without trust Safari is not even started, so its row is
// blocked, meaning undecided, and not failed.
TEST_F(CoordinatorSetupTest, TheChecksGoByWhatTrustAndSafariTell)
{
    struct Case {
        const char* name;
        bool trusted;
        bool safariStarts;
        bool developerFeatures;
        // The first value is the trust passed to the probe, the second what is known of Safari's
        // developer features. It is false when Safari failed to start and empty when the answer is
        // not known yet or was never sought.
        FakeProbe::Call expectedCall;
        int expectedSafariStarts;
        SetupCheckState accessibilityRow;
        SetupCheckState safariRow;
    };
    const QList<Case> cases{
        {"not trusted", false, true, true, {false, std::nullopt}, 0, SetupCheckState::failed, SetupCheckState::blocked},
        {"Safari fails to start",
         true,
         false,
         true,
         {true, false},
         1,
         SetupCheckState::passed,
         SetupCheckState::failed},
        // A running Safari's menu is read while the probe runs, so the probe is not told about it.
        {"developer features off",
         true,
         true,
         false,
         {true, std::nullopt},
         1,
         SetupCheckState::passed,
         SetupCheckState::failed},
        {"ready", true, true, true, {true, std::nullopt}, 1, SetupCheckState::passed, SetupCheckState::passed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Safari and the probe are new for each case, so their call counts start at zero. Trust
        // lives in the shared fixture and is set afresh by each case.
        FakeSafari localSafari(scheduler);
        FakeProbe localProbe(scheduler);
        accessibility.setTrusted(c.trusted);
        localSafari.setDeveloperFeaturesAvailable(c.developerFeatures);
        if (!c.safariStarts)
            localSafari.fail(FakeSafari::Operation::ensureSafariRunning, TestError("no Safari"));
        WorkspaceCoordinator made(simulator, localSafari, arranger, localProbe, profiles, locations,
                                  {scheduler, accessibility, applications, places, &fixedNow});

        const auto began = scheduler.now();
        run(made.runSetupChecks());

        EXPECT_EQ(localProbe.calls(), QList<FakeProbe::Call>{c.expectedCall});
        EXPECT_EQ(localSafari.callCount("ensureSafariRunning"), c.expectedSafariStarts);
        // The number of rows does not depend on the outcome: blocked requirements keep their row.
        EXPECT_EQ(made.setupChecks().size(), 7);
        EXPECT_EQ(rowState(made.setupChecks(), SetupRequirementID::accessibility), c.accessibilityRow);
        EXPECT_EQ(rowState(made.setupChecks(), SetupRequirementID::safariDeveloperFeatures), c.safariRow);
        // A freshly started Safari without a Develop menu is given the whole settle pause to show one.
        EXPECT_EQ(scheduler.now() - began,
                  c.trusted && c.safariStarts && !c.developerFeatures ? Scheduler::Duration(300ms) : 0ms);
        EXPECT_FALSE(made.isCheckingSetup());
    }
}

// The settle pause exists for a freshly started Safari only: a running Safari is asked once, at once; a
// started one is asked again until its Develop menu shows, for at most 300 ms.
struct SettleCase {
    const char* name;
    bool alreadyRunning;
    bool developerFeatures;
    // Counted from the start of Safari; it has no bearing on the cases where Safari runs already.
    std::chrono::milliseconds menuDelay;
    bool expectedAvailable;
    // Time on the scheduler's clock. As the menu is asked for every 50 ms, this is a multiple of
    // 50 and not the menu delay itself.
    std::chrono::milliseconds expectedWait;
};

// With a menu after 120 ms, the questions at 0, 50 and 100 ms find nothing and the one at 150 ms
// succeeds, hence a wait of 150 ms. A menu after 900 ms is given up at 300 ms and counts as
// unavailable.
const QList<SettleCase> settleCases{
    {"running, Develop shown", true, true, 0ms, true, 0ms},
    {"running, no Develop menu", true, false, 0ms, false, 0ms},
    {"started, Develop shown at once", false, true, 0ms, true, 0ms},
    {"started, Develop shown after 120 ms", false, true, 120ms, true, 150ms},
    {"started, Develop shown too late", false, true, 900ms, false, 300ms},
    {"started, no Develop menu", false, false, 0ms, false, 300ms},
};

TEST_F(CoordinatorSetupTest, TheSettlePauseFollowsOnlyAnActualSafariStart)
{
    for (const SettleCase& c : settleCases) {
        SCOPED_TRACE(c.name);
        FakeSafari localSafari(scheduler);
        // Decides whether the check's ensureSafariRunning really starts Safari or finds it
        // running, and so whether there is any settle pause.
        localSafari.setRunning(c.alreadyRunning);
        localSafari.setDeveloperFeaturesAvailable(c.developerFeatures);
        localSafari.setDevelopMenuDelayAfterStart(c.menuDelay);
        FakeProbe localProbe(scheduler);
        WorkspaceCoordinator made(simulator, localSafari, arranger, localProbe, profiles, locations,
                                  {scheduler, accessibility, applications, places, &fixedNow});

        const auto began = scheduler.now();
        run(made.runSetupChecks());

        EXPECT_EQ(scheduler.now() - began, Scheduler::Duration(c.expectedWait));
        // The expected rows come from a ready Mac with just the Safari fact changed, passed
        // through the same evaluator. The comparison thus covers the whole list, so an effect on
        // another row would show too.
        SetupFacts expected = FakeProbe::readyMac();
        expected.safariDeveloperFeatures = c.expectedAvailable;
        EXPECT_EQ(made.setupChecks(), SetupCheckEvaluator::evaluate(expected));
        // The menu is read while the tools are probed: the probe is not told what it says.
        EXPECT_EQ(localProbe.calls(), (QList<FakeProbe::Call>{{true, std::nullopt}}));
        // One question at once plus one for each 50 ms waited: 150 ms makes 1 + 3 = 4 questions,
        // and the full 300 ms makes 7. A running Safari is asked a single time whatever the
        // answer.
        EXPECT_EQ(localSafari.developerFeatureQueries(), c.alreadyRunning ? 1 : 1 + int(c.expectedWait / 50ms));
    }
}

// The check lasts as long as the slower of the two waits and not their sum. A menu after 120 ms is
// seen at 150 ms, so a probe of 100 ms gives 150 ms in total and a probe of 400 ms gives 400 ms.
// One after the other, they would take 250 and 550 ms.
TEST_F(CoordinatorSetupTest, TheToolsAreProbedWhileTheDevelopMenuOfAStartedSafariIsAwaited)
{
    struct Case {
        const char* name;
        std::chrono::milliseconds menuDelay, probeTime, checkTime;
    };
    const QList<Case> cases{
        {"menu later than the probe", 120ms, 100ms, 150ms},
        {"probe later than the menu", 120ms, 400ms, 400ms},
        {"menu never shown", 900ms, 100ms, 300ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSafari localSafari(scheduler);
        localSafari.setDevelopMenuDelayAfterStart(c.menuDelay);
        FakeProbe localProbe(scheduler);
        localProbe.setDelay(c.probeTime);
        WorkspaceCoordinator made(simulator, localSafari, arranger, localProbe, profiles, locations,
                                  {scheduler, accessibility, applications, places, &fixedNow});

        const auto began = scheduler.now();
        run(made.runSetupChecks());

        EXPECT_EQ(scheduler.now() - began, Scheduler::Duration(c.checkTime));
        // The other facts are those of a ready Mac, so the menu alone decides: 120 ms is within
        // the settle pause, 900 ms is not.
        EXPECT_EQ(allRequirementsSatisfied(made.setupChecks()), c.menuDelay < WorkspaceCoordinator::safariSettlePause);
    }
}

TEST_F(CoordinatorSetupTest, ACancelledCheckStopsWaitingForTheDevelopMenu)
{
    FakeSafari localSafari(scheduler);
    localSafari.setDeveloperFeaturesAvailable(false);
    FakeProbe localProbe(scheduler);
    WorkspaceCoordinator made(simulator, localSafari, arranger, localProbe, profiles, locations,
                              {scheduler, accessibility, applications, places, &fixedNow});
    const auto began = scheduler.now();
    // Declared after the coordinator and the fakes, so it is destroyed before them, and with it
    // the hold on the spawned check.
    TaskScope scope;
    TaskHandle check = scope.spawn(made.runSetupChecks());
    // Falls between the questions at 50 and 100 ms, so the cancellation meets the check in the
    // middle of a pause.
    scheduler.advance(60ms);
    check.cancel();
    scheduler.runUntil([&check] { return check.isDone(); });
    // The clock has not moved since the cancellation: the check neither sat out its current 50 ms
    // nor the rest of the settle pause.
    EXPECT_EQ(scheduler.now() - began, Scheduler::Duration(60ms));
    EXPECT_EQ(localProbe.calls(), (QList<FakeProbe::Call>{{true, std::nullopt}}));
    // A cancelled wait counts as no menu found, and the rows are still filled in.
    EXPECT_EQ(rowState(made.setupChecks(), SetupRequirementID::safariDeveloperFeatures), SetupCheckState::failed);
}

// The same complete setup gives two texts: while no device is known it says that simulators are
// being looked for, and once a refresh has found one it says "Ready". An incomplete setup adds
// advice but is no failure of the workspace, so the phase stays idle.
TEST_F(CoordinatorSetupTest, ReportsTheOutcomeOnTheStatusLines)
{
    WorkspaceCoordinator& made = makeCoordinator();
    run(made.runSetupChecks());
    EXPECT_EQ(statuses, (QStringList{"Checking this Mac", "Setup ready; looking for simulators"}));
    EXPECT_EQ(made.recoveryMessage(), std::nullopt);

    simulator.setDevices({phone});
    run(made.refreshDevices());
    run(made.runSetupChecks());
    EXPECT_EQ(made.statusMessage(), "Ready");

    SetupFacts oldMac = FakeProbe::readyMac();
    oldMac.macOSMajorVersion = 14;
    probe.setFacts(oldMac);
    run(made.runSetupChecks());
    EXPECT_EQ(made.statusMessage(), "Complete the setup items above");
    EXPECT_EQ(made.recoveryMessage(), "Use the action beside each missing requirement, then click Check Again.");
    EXPECT_EQ(made.phase(), Phase::idle);
}

// The second call gives up rather than queues: it returns with the clock unmoved and the first
// call's text in place. The single probe call at the end shows that it did not check later either.
TEST_F(CoordinatorSetupTest, ASecondCheckWhileOneRunsReturnsAtOnce)
{
    WorkspaceCoordinator& made = makeCoordinator();
    probe.setDelay(1s);
    made.requestRunSetupChecks();
    // Lets the check get as far as its delayed probe; the 1-second delay itself is still running
    // when the next line looks.
    scheduler.runUntilIdle();
    ASSERT_TRUE(made.isCheckingSetup());

    const auto began = scheduler.now();
    run(made.runSetupChecks());
    EXPECT_EQ(scheduler.now(), began) << "the second call does not wait for the first";
    EXPECT_EQ(made.statusMessage(), "Checking this Mac");

    scheduler.runUntil([&] { return !made.isCheckingSetup(); });
    EXPECT_EQ(probe.calls().size(), 1);
    EXPECT_EQ(made.statusMessage(), "Setup ready; looking for simulators");
}

// Each action is judged by what it opened, launched or prompted for, and then by the check that
// follows it. The clock must show 500 ms in each case, the pause between the action and the check.
TEST_F(CoordinatorSetupTest, RecoveryActionsOpenWhatTheyNameThenCheckAgain)
{
    struct Case {
        const char* name;
        SetupRecoveryAction action;
        // Tells apart two results of the same action: an installed Xcode is launched from its
        // path, a missing one leads to its App Store page.
        bool xcodeInstalled = false;
        bool trusted = true;
        // Decides what follows the prompt. Once permission is granted nothing more is opened; if
        // it is refused, the accessibility pane of System Settings opens as well.
        bool promptGrants = false;
        QList<QUrl> expectedAddresses;
        QList<FakeApplicationServices::Launch> expectedLaunches;
        // Stays at zero where trust exists already: the user is not prompted for something that
        // was granted before.
        int expectedPrompts = 0;
        int expectedSafariActivations = 0;
    };
    const QUrl appStore(QStringLiteral("https://apps.apple.com/app/xcode/id497799835"));
    const QUrl accessibilityPane(
        QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"));
    const QList<Case> cases{
        {"software update",
         SetupRecoveryAction::openSoftwareUpdate,
         false,
         true,
         false,
         {QUrl(QStringLiteral("x-apple.systempreferences:com.apple.Software-Update-Settings.extension"))},
         {},
         0,
         0},
        {"Xcode download", SetupRecoveryAction::openXcodeDownload, false, true, false, {appStore}, {}, 0, 0},
        {"Xcode installed",
         SetupRecoveryAction::openXcode,
         true,
         true,
         false,
         {},
         {{QStringLiteral("/Applications/Xcode.app"), true}},
         0,
         0},
        {"Xcode missing", SetupRecoveryAction::openXcode, false, true, false, {appStore}, {}, 0, 0},
        {"accessibility already trusted", SetupRecoveryAction::requestAccessibility, false, true, false, {}, {}, 0, 0},
        {"accessibility granted at the prompt",
         SetupRecoveryAction::requestAccessibility,
         false,
         false,
         true,
         {},
         {},
         1,
         0},
        {"accessibility refused at the prompt",
         SetupRecoveryAction::requestAccessibility,
         false,
         false,
         false,
         {accessibilityPane},
         {},
         1,
         0},
        {"open Safari", SetupRecoveryAction::openSafari, false, true, false, {}, {}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeApplicationServices localApplications;
        FakeAccessibility localAccessibility;
        FakeSafari localSafari(scheduler);
        FakeProbe localProbe(scheduler);
        localAccessibility.setTrusted(c.trusted);
        localAccessibility.setPromptGrants(c.promptGrants);
        if (c.xcodeInstalled)
            localApplications.setApplicationPath(QStringLiteral("com.apple.dt.Xcode"),
                                                 QStringLiteral("/Applications/Xcode.app"));
        // An action that completes the setup goes on to list the devices when none is known, so
        // the simulator is given one to find.
        simulator.setDevices({phone});
        WorkspaceCoordinator made(simulator, localSafari, arranger, localProbe, profiles, locations,
                                  {scheduler, localAccessibility, localApplications, places, &fixedNow});

        const auto began = scheduler.now();
        run(made.performSetupAction(c.action));

        EXPECT_EQ(localApplications.openedAddresses(), c.expectedAddresses);
        EXPECT_EQ(localApplications.launches(), c.expectedLaunches);
        EXPECT_EQ(localAccessibility.promptCount(), c.expectedPrompts);
        EXPECT_EQ(localSafari.activations(), c.expectedSafariActivations);
        EXPECT_EQ(localProbe.calls().size(), 1) << "checks again";
        // Only the pause after the action: the Safari started by the check shows its Develop menu at once.
        EXPECT_EQ(scheduler.now() - began, Scheduler::Duration(500ms));
    }
}

// The check in flight read trust before the prompt granted it, so its result is out of date when
// it arrives. The action's pause ends at 0.5 seconds, the old check at 2. A plain second check
// would return at once in between and leave the old rows standing, so the action has to wait and
// then check.
TEST_F(CoordinatorSetupTest, AnActionDuringACheckChecksAgainOnceThatCheckEnded)
{
    WorkspaceCoordinator& made = makeCoordinator();
    accessibility.setTrusted(false);
    accessibility.setPromptGrants(true);
    probe.setDelay(2s);
    made.requestRunSetupChecks();
    ASSERT_TRUE(made.isCheckingSetup());

    run(made.performSetupAction(SetupRecoveryAction::requestAccessibility));

    ASSERT_EQ(probe.calls().size(), 2);
    EXPECT_EQ(probe.calls().first().accessibilityTrusted, false) << "the check in flight read the old trust";
    EXPECT_EQ(probe.calls().last().accessibilityTrusted, true);
    EXPECT_TRUE(allRequirementsSatisfied(made.setupChecks()));
    // Gives a late result of the first check time to overwrite the newer rows, which must not
    // happen.
    scheduler.advance(10s);
    EXPECT_TRUE(allRequirementsSatisfied(made.setupChecks()));
}

// Safari is brought forward although its start failed, and the action still ends with a check.
// That check cannot start Safari either, which is why the setup is reported as incomplete.
TEST_F(CoordinatorSetupTest, OpenSafariIgnoresAFailedStart)
{
    WorkspaceCoordinator& made = makeCoordinator();
    safari.fail(FakeSafari::Operation::ensureSafariRunning, TestError("no Safari"));
    run(made.performSetupAction(SetupRecoveryAction::openSafari));
    EXPECT_EQ(safari.activations(), 1);
    EXPECT_EQ(made.statusMessage(), "Complete the setup items above");
}

// An unmoved clock shows that even the pause before the new check is left out.
TEST_F(CoordinatorSetupTest, NoActionDoesNothingAtAll)
{
    WorkspaceCoordinator& made = makeCoordinator();
    run(made.performSetupAction(SetupRecoveryAction::none));
    EXPECT_TRUE(probe.calls().isEmpty());
    EXPECT_TRUE(statuses.isEmpty());
    EXPECT_EQ(scheduler.elapsed(), Scheduler::Duration::zero());
}

// The refresh after an action depends on two conditions, a complete setup and no known device, and
// each is taken away in turn. The Software Update action stands for any action here, since the
// probe reports a ready Mac regardless of what was opened.
TEST_F(CoordinatorSetupTest, AnActionThatCompletesTheSetupLooksForDevicesWhenNoneIsKnown)
{
    WorkspaceCoordinator& made = makeCoordinator();
    simulator.setDevices({phone});
    run(made.performSetupAction(SetupRecoveryAction::openSoftwareUpdate));
    EXPECT_EQ(simulator.calls(), QStringList{"availableIOSDevices"});
    EXPECT_EQ(made.devices(), QList<SimulatorDevice>{phone});

    run(made.performSetupAction(SetupRecoveryAction::openSoftwareUpdate));
    EXPECT_EQ(simulator.calls(), QStringList{"availableIOSDevices"}) << "devices are known now";

    SetupFacts noXcode = FakeProbe::readyMac();
    noXcode.xcodeVersion.reset();
    probe.setFacts(noXcode);
    // A new coordinator knows no devices yet, so the incomplete setup is the one thing left that
    // can hold the refresh back.
    WorkspaceCoordinator other(simulator, safari, arranger, probe, profiles, locations,
                               {scheduler, accessibility, applications, places, &fixedNow});
    run(other.performSetupAction(SetupRecoveryAction::openXcodeDownload));
    EXPECT_EQ(simulator.calls().size(), 1) << "incomplete setup: no refresh";
}

TEST_F(CoordinatorSetupTest, RefreshKeepsAListedChoiceAndWritesNothing)
{
    // Dated a day before the fixed clock. A save stamps the profile with the current time, so even
    // one that kept the same device would change the stored bytes.
    WorkspaceProfile stored = WorkspaceProfile::makeDefault(fixedNow().addDays(-1));
    stored.selectedDeviceUDID = tablet.udid;
    profiles.save(stored);
    // The raw stored bytes are compared, which shows a rewrite that a comparison of the selected
    // device alone would miss.
    const QByteArray before = *defaults.data(QStringLiteral("workspaceProfile"));
    simulator.setDevices({phone, tablet});
    WorkspaceCoordinator& made = makeCoordinator();

    run(made.refreshDevices());

    EXPECT_EQ(made.devices(), (QList<SimulatorDevice>{phone, tablet}));
    EXPECT_EQ(made.selectedDeviceID(), tablet.udid);
    EXPECT_EQ(made.selectedDevice(), tablet);
    EXPECT_EQ(*defaults.data(QStringLiteral("workspaceProfile")), before);
    EXPECT_EQ(made.statusMessage(), "Ready");
    EXPECT_FALSE(made.isRefreshingDevices());
}

TEST_F(CoordinatorSetupTest, RefreshReplacesAChoiceThatIsGoneAndStoresIt)
{
    WorkspaceProfile stored = WorkspaceProfile::makeDefault(fixedNow().addDays(-1));
    stored.selectedDeviceUDID = QStringLiteral("GONE");
    profiles.save(stored);
    // The tablet stands first and the phone second, so the expected tablet shows that a lost
    // choice is replaced by the first device listed and not by an iPhone that stands further down.
    simulator.setDevices({tablet, phone});
    WorkspaceCoordinator& made = makeCoordinator();

    run(made.refreshDevices());

    EXPECT_EQ(made.selectedDeviceID(), tablet.udid);
    EXPECT_EQ(profiles.load().selectedDeviceUDID, tablet.udid);
    // The stored profile was a day old, so the new date proves that the replacement was saved
    // through the coordinator's clock.
    EXPECT_EQ(profiles.load().lastUsedAt, fixedNow());
}

// The winner is listed last, behind a tablet and an older iPhone. Neither the place in the list,
// nor being an iPhone, nor the runtime is thus enough alone. The choice must not reorder the list
// shown to the user.
TEST_F(CoordinatorSetupTest, WithNothingRememberedTheNewestIPhoneOnTheNewestRuntimeIsChosenAndTheOrderStays)
{
    SimulatorDevice olderPad = simulatorDevice(QStringLiteral("UDID-OLD-PAD"), QStringLiteral("iPad (10th generation)"));
    olderPad.runtimeIdentifier = QStringLiteral("com.apple.CoreSimulator.SimRuntime.iOS-17-5");
    SimulatorDevice olderPhone = simulatorDevice(QStringLiteral("UDID-OLD-PHONE"), QStringLiteral("iPhone 15"));
    olderPhone.runtimeIdentifier = olderPad.runtimeIdentifier;
    const QList<SimulatorDevice> listed{olderPad, tablet, olderPhone, phone};
    simulator.setDevices(listed);
    WorkspaceCoordinator& made = makeCoordinator();
    ASSERT_EQ(made.selectedDeviceID(), std::nullopt);

    run(made.refreshDevices());

    EXPECT_EQ(made.selectedDeviceID(), phone.udid);
    EXPECT_EQ(profiles.load().selectedDeviceUDID, phone.udid);
    EXPECT_EQ(made.devices(), listed);
}

// The choice is cleared in memory but kept in the profile, so a device that is absent for a while
// can be selected again when a later session lists it.
TEST_F(CoordinatorSetupTest, RefreshWithoutDevicesClearsTheChoice)
{
    WorkspaceProfile stored = WorkspaceProfile::makeDefault(fixedNow().addDays(-1));
    stored.selectedDeviceUDID = phone.udid;
    profiles.save(stored);
    WorkspaceCoordinator& made = makeCoordinator();

    run(made.refreshDevices());

    EXPECT_EQ(made.selectedDeviceID(), std::nullopt);
    EXPECT_EQ(made.selectedDevice(), std::nullopt);
    EXPECT_EQ(made.statusMessage(), "No available iOS simulators");
    EXPECT_EQ(made.recoveryMessage(), "Install an iOS Simulator runtime from Xcode > Settings > Components.");
    EXPECT_EQ(profiles.load().selectedDeviceUDID, phone.udid) << "the profile is not written";
}

TEST_F(CoordinatorSetupTest, RefreshLeavesTheStatusLineAloneOutsideIdle)
{
    WorkspaceCoordinator& made = startRunning();
    run(made.refreshDevices());
    EXPECT_EQ(made.statusMessage(), "Workspace running");
}

// Outside a start or reload, a failed listing is the workspace's own failure and moves the phase.
// The devices found before stay listed, and the refresh flag is released so that another attempt
// is possible.
TEST_F(CoordinatorSetupTest, AFailedListingWhileRunningFailsTheWorkspaceAndKeepsTheDevices)
{
    WorkspaceCoordinator& made = startRunning();
    // The braces in the message must reach the status line as they are; a text that was run
    // through a formatter on its way would lose them or fail.
    simulator.fail(
        FakeSimulator::Operation::availableIOSDevices,
        TestError("Could not read Simulator devices. {}", "Open Simulator from Xcode, then refresh devices."));

    run(made.refreshDevices());

    EXPECT_EQ(made.phase(), Phase::failed);
    EXPECT_EQ(made.statusMessage(), "Could not read Simulator devices. {}");
    EXPECT_EQ(made.recoveryMessage(), "Open Simulator from Xcode, then refresh devices.");
    EXPECT_EQ(made.devices(), (QList<SimulatorDevice>{phone, tablet}));
    EXPECT_FALSE(made.isRefreshingDevices());
}

// The empty device list after the second call shows that it returned before the first had its
// answer. One listing in the simulator's calls shows that it did not ask on its own.
TEST_F(CoordinatorSetupTest, ASecondRefreshWhileOneRunsReturnsAtOnce)
{
    WorkspaceCoordinator& made = makeCoordinator();
    simulator.setDevices({phone});
    simulator.setDelay(FakeSimulator::Operation::availableIOSDevices, 1s);
    made.requestRefreshDevices();
    scheduler.runUntilIdle();
    ASSERT_TRUE(made.isRefreshingDevices());

    run(made.refreshDevices());
    EXPECT_TRUE(made.devices().isEmpty());

    scheduler.runUntil([&] { return !made.isRefreshingDevices(); });
    EXPECT_EQ(simulator.calls(), QStringList{"availableIOSDevices"});
    EXPECT_EQ(made.devices(), QList<SimulatorDevice>{phone});
}

// The order of the texts proves the sequence: the check reports first that it looks for
// simulators, and "Ready" comes from the refresh that follows.
TEST_F(CoordinatorSetupTest, FirstLookChecksThenRefreshes)
{
    WorkspaceCoordinator& made = makeCoordinator();
    simulator.setDevices({phone});
    run(made.checkSetupAndRefreshDevices());
    EXPECT_EQ(statuses, (QStringList{"Checking this Mac", "Setup ready; looking for simulators", "Ready"}));
    EXPECT_EQ(made.selectedDeviceID(), phone.udid);
}

// The refresh itself succeeds in each case and may write "Ready" only if no problem is on show.
// The last case has none, which proves that the refresh does write the text when it may.
TEST_F(CoordinatorSetupTest, ARefreshAfterAProblemKeepsItsTextsInsteadOfReady)
{
    struct Case {
        const char* name;
        // Brings about the problem on the coordinator that the loop has just prepared; it gets the
        // fixture as an argument because the table is built before any of those coordinators.
        std::function<void(CoordinatorSetupTest&)> before;
        QString status;
        std::optional<QString> recovery;
    };
    SetupFacts noRuntime = FakeProbe::readyMac();
    noRuntime.availableIOSRuntimeCount = 0;
    const QList<Case> cases{
        {"incomplete setup",
         [noRuntime](CoordinatorSetupTest& t) {
             t.probe.setFacts(noRuntime);
             t.run(t.coordinator->runSetupChecks());
         },
         "Complete the setup items above", "Use the action beside each missing requirement, then click Check Again."},
        {"a start refused for incomplete setup",
         [noRuntime](CoordinatorSetupTest& t) {
             t.probe.setFacts(noRuntime);
             // The start is refused at its setup check, so the workspace is idle again and the
             // refresh would be free to write "Ready".
             t.run(t.coordinator->startWorkspace());
         },
         "Complete the setup items above before starting", "Fix the failed checks, then click Check Again."},
        {"a failed location set",
         [](CoordinatorSetupTest& t) {
             t.coordinator->selectLocation({1, 2}, QStringLiteral("Pin"), false);
             t.simulator.fail(FakeSimulator::Operation::setLocation, TestError("location failed"));
             t.run(t.coordinator->setLocationOnSimulator());
             // The simulator is shared by the cases, so the failure is lifted again before the
             // next one.
             t.simulator.succeed(FakeSimulator::Operation::setLocation);
         },
         "location failed", std::nullopt},
        {"nothing wrong", [](CoordinatorSetupTest& t) { t.run(t.coordinator->runSetupChecks()); }, "Ready",
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cases leave a Mac without a runtime in the shared probe. It has to be ready
        // again before the coordinator is prepared for the next case.
        probe.setFacts(FakeProbe::readyMac());
        WorkspaceCoordinator& made = prepare();
        c.before(*this);

        run(made.refreshDevices());

        EXPECT_EQ(made.phase(), Phase::idle);
        EXPECT_EQ(made.statusMessage(), c.status);
        EXPECT_EQ(made.recoveryMessage(), c.recovery);
    }
}

} // namespace
} // namespace sandlark::testing
