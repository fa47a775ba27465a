/*
 * Drives a WorkspaceCoordinator through fakes for the simulator, Safari, window arranger and
 * accessibility state, and checks the state it exposes to a user interface. Tests first put stored
 * data or fake behaviour in place, then obtain the coordinator from makeCoordinator(), prepare()
 * or startRunning(), depending on how far along it has to be. Time passes only through the shared
 * scheduler, so background work moves on when a test runs an operation or advances the clock.
 * Expectations then read the coordinator's getters, the calls recorded by the fakes, or the
 * profile saved in the stores.
 */
#include "CoordinatorFixture.h"

#include "support/ForwardingDefaultsStore.h"

#include <QSignalSpy>

namespace sandlark::testing {
namespace {

using Phase = WorkspacePhase;

class CoordinatorStateTest : public CoordinatorFixture {};

// The first half pins the value of each getter on an empty store; the second half proves that
// merely constructing the coordinator has no side effects.
TEST_F(CoordinatorStateTest, WithoutStoredProfileShowsTheDefaultsAndStartsNothing)
{
    WorkspaceCoordinator& made = makeCoordinator();

    EXPECT_EQ(made.statusMessage(), "Ready");
    EXPECT_EQ(made.recoveryMessage(), std::nullopt);
    EXPECT_EQ(made.phase(), Phase::idle);
    EXPECT_EQ(made.selectedDeviceID(), std::nullopt);
    EXPECT_EQ(made.urlInput(), "http://localhost:3000");
    EXPECT_EQ(made.selectedLocationName(), "Dropped Pin");
    EXPECT_EQ(made.selectedCoordinate(), std::nullopt);
    EXPECT_EQ(made.selectedCoordinateSummary(), "No location will be restored");
    EXPECT_FALSE(made.mapSelectionID().isNull());
    EXPECT_TRUE(made.devices().isEmpty());
    EXPECT_TRUE(made.setupChecks().isEmpty());
    EXPECT_FALSE(made.isMonitoring());
    EXPECT_FALSE(made.canStart());
    EXPECT_FALSE(made.canStop());
    EXPECT_FALSE(made.canReload());

    // A minute of scheduler time would fire any timer set up during construction, so the empty
    // call lists mean that nothing was started, not that it was still waiting.
    scheduler.advance(std::chrono::minutes(1));
    EXPECT_TRUE(simulator.calls().isEmpty());
    EXPECT_TRUE(safari.calls().isEmpty());
    EXPECT_TRUE(probe.calls().isEmpty());
    // Showing defaults must not write them: the profile key stays absent until something is really
    // saved.
    EXPECT_FALSE(defaults.data(QStringLiteral("workspaceProfile")).has_value());
}

// Everything is stored before makeCoordinator() is called, and no refresh follows, so the values
// have to come from what the coordinator loads while it is being made.
TEST_F(CoordinatorStateTest, RestoresTheStoredProfileFavoritesAndRecents)
{
    WorkspaceProfile stored = WorkspaceProfile::makeDefault(fixedNow());
    stored.selectedDeviceUDID = tablet.udid;
    stored.pageURL = QStringLiteral("https://shop.test/cart");
    stored.coordinate = Coordinate{48.8584, 2.2945};
    stored.locationName = QStringLiteral("Eiffel Tower");
    stored.workspaceDeviceUDIDs = {tablet.udid, phone.udid};
    profiles.save(stored);
    // The repository returns the resulting list, which serves below as the exact expectation,
    // whatever identifiers or times its entries carry.
    const QList<StoredLocation> favorites = locations.addFavorite(QStringLiteral("Home"), {1, 2});
    const QList<StoredLocation> recents = locations.recordRecent(QStringLiteral("Work"), {3, 4});

    WorkspaceCoordinator& made = makeCoordinator();

    EXPECT_EQ(made.selectedDeviceID(), tablet.udid);
    EXPECT_EQ(made.workspaceDeviceIDs(), (QStringList{tablet.udid, phone.udid}));
    EXPECT_EQ(made.urlInput(), "https://shop.test/cart");
    EXPECT_EQ(made.selectedCoordinate(), (Coordinate{48.8584, 2.2945}));
    EXPECT_EQ(made.selectedLocationName(), "Eiffel Tower");
    EXPECT_EQ(made.selectedCoordinateSummary(), "48.8584,2.2945");
    EXPECT_EQ(made.favorites(), favorites);
    EXPECT_EQ(made.recents(), recents);
}

// The selection is resolved against the listed devices: a listed choice wins, otherwise the first
// listed device is taken, and an empty list gives none. For example, "GONE" with tablet and phone
// listed yields the tablet.
TEST_F(CoordinatorStateTest, SelectedDeviceFallsBackToTheFirstListedDevice)
{
    struct Case {
        std::optional<QString> choice;
        QList<SimulatorDevice> listed;
        std::optional<SimulatorDevice> expected;
    };
    const QList<Case> cases{
        {tablet.udid, {phone, tablet}, tablet},
        {std::nullopt, {phone, tablet}, phone},
        {QStringLiteral("GONE"), {tablet, phone}, tablet},
        {phone.udid, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        // The list has to be in the fake before refreshDevices() runs, as that is when the
        // coordinator picks it up. Each round makes a new coordinator, so no choice carries over
        // from the previous case.
        simulator.setDevices(c.listed);
        WorkspaceCoordinator& made = makeCoordinator();
        run(made.refreshDevices());
        // The refresh replaces a choice that is not listed; set it afterwards to see the fallback itself.
        made.setSelectedDeviceID(c.choice);
        EXPECT_EQ(made.selectedDevice(), c.expected) << c.choice.value_or("none").toStdString();
        EXPECT_EQ(made.canReload(), false);
    }
}

// Records the flags at every phase change from the first preflight to the stop, so a flag that
// lags behind its phase shows up even if it is right again a moment later.
TEST_F(CoordinatorStateTest, EnablingFlagsFollowThePhaseThroughAStart)
{
    WorkspaceCoordinator& made = prepare();
    struct Seen {
        Phase phase;
        bool canStart;
        bool canStop;
        bool canReload;
        bool canRetile;
        bool operator==(const Seen&) const = default;
    };
    QList<Seen> seen;
    // The flags are read inside the slot, so they must already agree with the new phase when
    // phaseChanged is emitted, not just after the operation ends.
    QObject::connect(&made, &WorkspaceCoordinator::phaseChanged, &made, [&] {
        seen.append({made.phase(), made.canStart(), made.canStop(), made.canReload(), made.canRetile()});
    });
    EXPECT_FALSE(made.canStart()) << "no setup checks yet";
    run(made.runSetupChecks());
    EXPECT_TRUE(made.canStart());
    EXPECT_FALSE(made.canStop());

    // run() returns once the start has finished, at the running phase; the stop then adds the
    // sixth and last entry, idle.
    run(made.startWorkspace());
    made.stopWorkspace();

    // Columns follow Seen: start, stop, reload, retile. While a start is under way only stopping
    // is possible, and running permits all four. Back at idle, starting is possible at once
    // because the earlier setup checks still count.
    const QList<Seen> expected{
        {Phase::preflight, false, true, false, false},   {Phase::booting, false, true, false, false},
        {Phase::openingPage, false, true, false, false}, {Phase::attachingInspector, false, true, false, false},
        {Phase::running, true, true, true, true},        {Phase::idle, true, false, false, false},
    };
    // Must be fatal: the loop indexes both lists with the same i and would read past the end of a
    // shorter expected list.
    ASSERT_EQ(seen.size(), expected.size());
    for (qsizetype i = 0; i < seen.size(); ++i)
        EXPECT_TRUE(seen[i] == expected[i]) << "change " << i << " to " << rawValue(seen[i].phase).toStdString();
}

// The coordinator does not keep the control window alive, so its owner decides how long re-tiling
// is available, and controlWindow() turns null when the window closes.
TEST_F(CoordinatorStateTest, CanRetileEndsWhenTheControlWindowCloses)
{
    WorkspaceCoordinator& made = startRunning();
    ASSERT_TRUE(made.canRetile());

    window->close();
    EXPECT_FALSE(made.canRetile());
    EXPECT_EQ(made.controlWindow(), nullptr);

    // The temporary shared_ptr is the sole owner here and dies at the end of this statement, so
    // the coordinator is left with an expired reference.
    made.setControlWindow(std::make_shared<FakeHostWindow>(Rect{}));
    EXPECT_FALSE(made.canRetile()) << "a window that nobody keeps alive is gone at once";
}

// A slot may read the property it was told about, so the value has to be stored before the signal
// goes out. One change gives one stateChanged, and writing an equal value gives none.
TEST_F(CoordinatorStateTest, PropertyChangeSignalsCarryTheNewValue)
{
    WorkspaceCoordinator& made = makeCoordinator();
    QSignalSpy stateChanges(&made, &WorkspaceCoordinator::stateChanged);
    QString seenInSlot;
    QObject::connect(&made, &WorkspaceCoordinator::urlInputChanged, &made, [&] { seenInSlot = made.urlInput(); });

    made.setUrlInput(QStringLiteral("http://new.test"));
    EXPECT_EQ(seenInSlot, "http://new.test");
    EXPECT_EQ(stateChanges.count(), 1);

    made.setUrlInput(QStringLiteral("http://new.test"));
    EXPECT_EQ(stateChanges.count(), 1) << "writing the same value notifies nobody";
}

TEST_F(CoordinatorStateTest, RememberSelectedDeviceStoresTheChoiceWithAddressLocationAndTime)
{
    WorkspaceCoordinator& made = prepare();
    made.selectLocation({10.5, -20.25}, QStringLiteral("Harbour"), false);
    made.setSelectedDeviceID(tablet.udid);
    made.setUrlInput(QStringLiteral("http://typed.test"));
    // The phone comes first although the tablet is selected, which shows that the order is stored
    // as given and not rearranged around the selection.
    made.setWorkspaceDeviceIDs({phone.udid, tablet.udid});

    made.rememberSelectedDevice();

    const WorkspaceProfile stored = profiles.load();
    EXPECT_EQ(stored.selectedDeviceUDID, tablet.udid);
    EXPECT_EQ(stored.workspaceDeviceUDIDs, (QStringList{phone.udid, tablet.udid}));
    EXPECT_EQ(stored.pageURL, "http://typed.test");
    EXPECT_EQ(stored.coordinate, (Coordinate{10.5, -20.25}));
    EXPECT_EQ(stored.locationName, "Harbour");
    // An exact comparison works because the fixture's clock is fixed.
    EXPECT_EQ(stored.lastUsedAt, fixedNow());
    EXPECT_EQ(stored.columnRatios, ColumnRatios{});
}

TEST_F(CoordinatorStateTest, WithAWriterTheProfileIsSavedByItAndTheLatestChoiceEndsUpStored)
{
    // A store separate from the fixture's defaults makes it possible to tell which path saved the
    // profile. It is declared before the writer, and so outlives it, because the stores made by
    // the factory forward to it by reference.
    MemoryDefaultsStore written;
    int writes = 0;
    ProfileWriter writer([&] { return std::make_unique<ForwardingDefaultsStore>(written, writes); },
                         profiles.key(), &fixedNow);
    // Set before prepare() hands out a coordinator, so that the coordinator works with the writer
    // from the beginning.
    profileWriter = &writer;
    WorkspaceCoordinator& made = prepare();
    made.setSelectedDeviceID(tablet.udid);

    made.setUrlInput(QStringLiteral("http://first.test"));
    made.rememberSelectedDevice();
    made.setUrlInput(QStringLiteral("http://latest.test"));
    made.rememberSelectedDevice();
    // Saving happens off the calling thread, so reading the store without this wait could find the
    // first address or no profile at all.
    writer.waitUntilWritten();

    // A second repository on the same store and key reads back what was really written,
    // independently of the profile the coordinator holds in memory.
    const WorkspaceProfile stored = ProfileRepository(written, profiles.key(), &fixedNow).load();
    EXPECT_EQ(stored.pageURL, "http://latest.test");
    EXPECT_EQ(stored.selectedDeviceUDID, tablet.udid);
    EXPECT_EQ(made.profile().pageURL, "http://latest.test");
    EXPECT_FALSE(defaults.data(profiles.key())) << "nothing saved on the calling thread";
    coordinator.reset(); // before the writer it uses
}

TEST_F(CoordinatorStateTest, ActivateSafariPassesThrough)
{
    WorkspaceCoordinator& made = makeCoordinator();
    made.activateSafari();
    EXPECT_EQ(safari.activations(), 1);
}

// The request form returns no task to wait for, so the test has to drive the scheduler itself
// until the phase arrives.
TEST_F(CoordinatorStateTest, FireAndForgetFormsRunTheOperationInTheBackground)
{
    WorkspaceCoordinator& made = prepare();
    made.requestStartWorkspace();
    EXPECT_NE(made.phase(), Phase::running) << "the request returns before the start has finished";

    scheduler.runUntil([&] { return made.phase() == Phase::running; });
    EXPECT_EQ(made.phase(), Phase::running);
}

TEST_F(CoordinatorStateTest, DestroyingTheCoordinatorEndsItsTasksAndTheirTimers)
{
    WorkspaceCoordinator& made = startRunning();
    // Set after startRunning(), so the delay does not hold up the start itself, only what follows.
    safari.setDelay(FakeSafari::Operation::snapshotTargets, std::chrono::seconds(5));
    made.requestReloadPage();
    ASSERT_TRUE(made.isMonitoring());
    ASSERT_GT(scheduler.pendingTimers(), 0u);

    // From here on the reference made dangles, so the remaining checks look only at the scheduler
    // and the fakes.
    coordinator.reset();
    // Checked before the clock moves: the timers have to be cancelled by the destruction itself,
    // not run out during the minute that follows.
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
    scheduler.advance(std::chrono::minutes(1));
    EXPECT_EQ(simulator.calls(), QStringList{}) << "nothing resumed after the coordinator was gone";
}

} // namespace
} // namespace sandlark::testing

namespace sandlark::testing {
namespace {

using CoordinatorDeviceInUseTest = CoordinatorFixture;

// Separates the selected device, which can change at any time, from the device in use, which stays
// fixed from start to stop. Each operation on the running workspace is checked against the
// simulator calls or the tiling it produces.
TEST_F(CoordinatorDeviceInUseTest, AnotherDeviceChosenWhileRunningIsForTheNextStart)
{
    WorkspaceCoordinator& made = startRunning();
    ASSERT_EQ(made.selectedDevice(), phone);

    made.setSelectedDeviceID(tablet.udid);
    EXPECT_EQ(made.statusMessage(), "iPad Air is used from the next start; the workspace goes on with iPhone 16 Pro");
    EXPECT_FALSE(made.statusShowsProblem());
    EXPECT_EQ(made.deviceInUse()->udid, phone.udid);

    // Reload, re-tile and the location keep acting on the running phone.
    run(made.reloadPage());
    EXPECT_EQ(made.phase(), WorkspacePhase::running);
    EXPECT_TRUE(simulator.calls().contains("openURL UDID-PHONE http://example.com")) << simulator.calls().join(", ").toStdString();
    EXPECT_FALSE(simulator.calls().join(' ').contains("UDID-TABLET"));
    // The start has tiled already, so the count is compared with this baseline and not with zero.
    const qsizetype tilingsBefore = arranger.tilings().size();
    made.retile();
    // retile() gives nothing to wait for; its work is done when the scheduler has run dry.
    scheduler.runUntilIdle();
    ASSERT_EQ(arranger.tilings().size(), tilingsBefore + 1);
    EXPECT_EQ(arranger.tilings().last().simulatorDeviceName, phone.name);
    // Cleared so that the next check can compare the whole list and prove that setting the
    // location makes exactly one call, with no second boot.
    simulator.clearCalls();
    made.selectLocation({1, 2}, QStringLiteral("Somewhere"), false);
    run(made.setLocationOnSimulator());
    EXPECT_EQ(simulator.calls(), QStringList{"setLocation UDID-PHONE 1.0,2.0"}) << "booted by the start already";

    // Once stopped, the choice is the device.
    made.stopWorkspace();
    EXPECT_EQ(made.deviceInUse(), tablet);
}

// The failed phase alone does not decide canStop(): it is false after a failure at the boot and
// true after a failure with the workspace running.
TEST_F(CoordinatorDeviceInUseTest, StopIsOfferedOnlyWhileThereIsSomethingToStop)
{
    WorkspaceCoordinator& made = prepare();
    run(made.runSetupChecks());
    EXPECT_FALSE(made.canStop()) << "idle";

    // A start that fails before any window moved leaves nothing to stop.
    simulator.fail(FakeSimulator::Operation::boot, TestError("no boot"));
    run(made.startWorkspace());
    ASSERT_EQ(made.phase(), WorkspacePhase::failed);
    EXPECT_FALSE(made.canStop()) << "failed at the boot";

    // One that failed after the windows were tiled has them to put back.
    simulator.succeed(FakeSimulator::Operation::boot);
    // Starting again from the failed phase works on the same coordinator, without a stop in
    // between.
    run(made.startWorkspace());
    ASSERT_EQ(made.phase(), WorkspacePhase::running);
    EXPECT_TRUE(made.canStop()) << "running";
    // Withdrawing the accessibility trust is noticed only when the monitor next runs, which then
    // moves the phase from running to failed.
    accessibility.setTrusted(false);
    runMonitor();
    ASSERT_EQ(made.phase(), WorkspacePhase::failed);
    EXPECT_TRUE(made.canStop()) << "failed while running";
    made.stopWorkspace();
    EXPECT_FALSE(made.canStop()) << "stopped";
}

} // namespace
} // namespace sandlark::testing
