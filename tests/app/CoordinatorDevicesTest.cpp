/*
 * Drives a WorkspaceCoordinator through workspaces of several devices, with fakes standing in for
 * the simulator, Safari and the window arranger. prepareThree() readies a coordinator with three
 * devices and an address, and startThree() also brings it to the running phase. A test then
 * changes a fake, runs a coordinator call or the monitor, and compares phases, status lines,
 * attach calls and tilings. Time belongs to the fixture's scheduler, so delays of seconds pass
 * without real waiting. Tests that loop over cases share the fakes between cases and must put them
 * back at the end of each round.
 */
#include "CoordinatorFixture.h"

#include "core/SimulatorControlError.h"

namespace sandlark::testing {
namespace {

using Phase = WorkspacePhase;
using Op = FakeSimulator::Operation;
using Status = WorkspaceCoordinator::DeviceRunStatus;
using namespace std::chrono_literals;

// A workspace of three devices (the phone, the tablet that is booted already, and a small phone), each listing
// a page of its own once the address opens on it.
class CoordinatorDevicesTest : public CoordinatorFixture {
public:
    static inline const SimulatorDevice small = simulatorDevice("UDID-SE", "iPhone SE");
    // The order matters: attach calls, tilings and device statuses are compared in this order, and
    // inspectors() uses the same one.
    const QList<SimulatorDevice> three{phone, tablet, small};
    const SafariTarget second = safariPage("page-2", "Second tab");
    const SafariTarget third = safariPage("page-3", "Third tab");

    // The page id is built from the udid, as in "page-UDID-SE", so an attach to the wrong device
    // shows up even though the titles are all alike.
    static SafariTarget pageOn(const SimulatorDevice& device)
    {
        return safariPage(QStringLiteral("page-") + device.udid, QStringLiteral("Example Domain"));
    }

    // Leaves the coordinator ready for startWorkspace() with all three devices. The fakes belong
    // to the fixture, so a test may still swap the openURL hook or add failures and delays after
    // this call.
    WorkspaceCoordinator& prepareThree()
    {
        simulator.setDevices(three);
        // Plays the part of Safari: opening the address makes the device's page appear. A page
        // that is listed already is not added twice, so a reload leaves one page per device.
        // silentDevices is read when the address opens, and it holds names, not udids.
        simulator.setOnOpenURL([this](const QString& udid, const QString&) {
            for (const SimulatorDevice& device : three) {
                if (device.udid == udid && !silentDevices.contains(device.name) &&
                    !safari.pages(device.name).contains(pageOn(device)))
                    safari.addPage(device.name, pageOn(device));
            }
        });
        WorkspaceCoordinator& made = makeCoordinator();
        run(made.refreshDevices());
        made.setControlWindow(window);
        made.setUrlInput(QStringLiteral("example.com"));
        made.setWorkspaceDeviceIDs({phone.udid, tablet.udid, small.udid});
        // Keeps one entry per change of the device lines. An empty record counts as an empty list,
        // so a run that never shows device lines leaves the record empty, which the test of a
        // single device relies on.
        QObject::connect(&made, &WorkspaceCoordinator::stateChanged, &made, [this, &made] {
            const QList<Status> last = deviceStatusRecord.isEmpty() ? QList<Status>{} : deviceStatusRecord.last();
            if (last != made.deviceStatuses())
                deviceStatusRecord.append(made.deviceStatuses());
        });
        // Drops what the setup itself reported, so a test can compare phases and statuses with the
        // whole list of a start.
        clearRecords();
        return made;
    }

    // Forgets the records and the calls of the start, so what a test finds there comes from its
    // own action. The arranger's tilings are kept: the start's own tiling still counts as one.
    WorkspaceCoordinator& startThree()
    {
        WorkspaceCoordinator& made = prepareThree();
        run(made.startWorkspace());
        // ASSERT_EQ would not compile here, since it returns without a value; a failed start is
        // therefore reported and the test goes on.
        EXPECT_EQ(made.phase(), Phase::running);
        clearRecords();
        safari.clearCalls();
        simulator.clearCalls();
        return made;
    }

    QStringList names(const QList<SimulatorDevice>& devices) const
    {
        QStringList listed;
        for (const SimulatorDevice& device : devices)
            listed.append(device.name);
        return listed;
    }

    QList<Status> everyDevice(const QString& text) const
    {
        return {{phone.name, text}, {tablet.name, text}, {small.name, text}};
    }

    // Index 0 is the phone, 1 the tablet, 2 the small phone. An entry is empty when the device has
    // no inspector window.
    QList<std::optional<AccessibilityElement>> inspectors() const
    {
        return {safari.inspectorWindowFor(phone.name), safari.inspectorWindowFor(tablet.name),
                safari.inspectorWindowFor(small.name)};
    }

    // Devices whose Safari lists no page when the address opens.
    QStringList silentDevices;
    // Filled by the stateChanged handler of prepareThree(), oldest first and without equal
    // neighbours.
    QList<QList<Status>> deviceStatusRecord;
};

TEST_F(CoordinatorDevicesTest, AStartAttachesOneInspectorPerDeviceAndTilesThemTogether)
{
    WorkspaceCoordinator& made = prepareThree();

    run(made.startWorkspace());

    EXPECT_EQ(phases, (QList<Phase>{Phase::preflight, Phase::booting, Phase::openingPage, Phase::attachingInspector,
                                    Phase::running}));
    EXPECT_EQ(statuses, (QStringList{"Checking this Mac", "Ready", "Checking Xcode, Safari, and permissions",
                                     "Booting 3 devices",
                                     "Opening example.com in simulated Safari", "Waiting for Safari Web Inspector",
                                     "Workspace running"}))
        << "the status line speaks of the whole workspace";
    EXPECT_EQ(safari.attached(), (QList<SafariTarget>{pageOn(phone), pageOn(tablet), pageOn(small)}));
    for (const SimulatorDevice& device : three)
        EXPECT_TRUE(simulator.calls().contains("openURL " + device.udid + " http://example.com")) << device.name.toStdString();

    // Asserted rather than expected, because first() below needs an entry. Several devices are
    // tiled through devicesTilings(), a single one through tilings(), so the other list must stay
    // empty.
    ASSERT_EQ(arranger.devicesTilings().size(), 1);
    EXPECT_TRUE(arranger.tilings().isEmpty());
    const FakeArranger::DevicesTiling& tiling = arranger.devicesTilings().first();
    EXPECT_EQ(tiling.controlWindow, window.get());
    EXPECT_EQ(tiling.deviceNames(), names(three)) << "in the list's order";
    for (qsizetype i = 0; i < tiling.devices.size(); ++i) {
        // Two absent windows would compare equal in the next check, so the window has to exist
        // first.
        ASSERT_TRUE(tiling.devices[i].inspectorWindow);
        EXPECT_EQ(tiling.devices[i].inspectorWindow, inspectors()[i]) << "each device with its own inspector";
    }
    // Rules out one window being handed to two devices.
    EXPECT_NE(inspectors()[0], inspectors()[1]);

    EXPECT_EQ(made.deviceStatuses(), everyDevice("running"));
    EXPECT_EQ(names(made.devicesInUse()), names(three));
    EXPECT_TRUE(made.isMonitoring());
}

// Measures concurrency by the scheduler's clock. With 3 s for a boot and 2 s for the wait after
// it, devices working side by side are done at 5 s, while one after the other they would need 15
// s.
TEST_F(CoordinatorDevicesTest, TheDevicesBootAtOnceEachWithItsOwnWait)
{
    WorkspaceCoordinator& made = prepareThree();
    simulator.setDelay(Op::boot, 3s);
    simulator.setDelay(Op::waitUntilBooted, 2s);
    std::map<QString, Scheduler::TimePoint> began;
    // try_emplace keeps the first time of a call, so a repeated command cannot move its recorded
    // beginning.
    simulator.setOnCall([this, &began](const QString& line) { began.try_emplace(line, scheduler.now()); });

    made.requestStartWorkspace();
    ASSERT_TRUE(scheduler.runUntil([&made] { return made.phase() == Phase::booting; }));
    // Lets the work that is due at the start of the phase run, yet stays far short of the 3 s
    // boot, so the lines still show the first step.
    scheduler.advance(1ms);
    // The tablet is booted already, so its line says "preparing", although the boot command is
    // sent to it as well, as the times below show.
    EXPECT_EQ(made.deviceStatuses(),
              (QList<Status>{{phone.name, "booting"}, {tablet.name, "preparing"}, {small.name, "booting"}}));
    ASSERT_TRUE(scheduler.runUntil([&made] { return made.phase() == Phase::running; }));

    // at() throws when a call was never made, so a missing boot fails the test too.
    const Scheduler::TimePoint firstBoot = began.at("boot " + phone.udid);
    for (const SimulatorDevice& device : three) {
        EXPECT_EQ(began.at("boot " + device.udid), firstBoot) << device.name.toStdString();
        EXPECT_EQ(began.at("waitUntilBooted " + device.udid), firstBoot + 3s) << device.name.toStdString();
    }
    // 3 s of boot and 2 s of waiting, counted once: the launch comes after the slowest device, not
    // after the sum of all.
    EXPECT_EQ(began.at("launchSimulator " + phone.udid), firstBoot + 5s) << "once every wait ended: joined";
    for (const SimulatorDevice& device : three)
        EXPECT_TRUE(began.contains("launchSimulator " + device.udid)) << "the Simulator shows each device";
}

TEST_F(CoordinatorDevicesTest, EachDeviceHasItsLineWhileTheWorkspaceStartsAndRuns)
{
    WorkspaceCoordinator& made = prepareThree();

    run(made.startWorkspace());

    // A moment in the middle of the start: the phone is done, the tablet's turn has come and the
    // small phone has not moved on. Attaching at the same time could not give this mix.
    const QList<Status> waitingOnTablet{{phone.name, "attached"}, {tablet.name, "waiting for the page"},
                                        {small.name, "opening the page"}};
    EXPECT_TRUE(deviceStatusRecord.contains(waitingOnTablet)) << "one device after the other";
    EXPECT_EQ(deviceStatusRecord.last(), everyDevice("running"));

    made.stopWorkspace();
    EXPECT_TRUE(made.deviceStatuses().isEmpty());
}

// A list of one takes the path for a single device: the status names the device instead of a
// count, the tiling goes to tilings(), and no device lines appear.
TEST_F(CoordinatorDevicesTest, OneDeviceInTheListIsTheWorkspaceOfOneDevice)
{
    WorkspaceCoordinator& made = prepareThree();
    // Replaces the three ids set by prepareThree().
    made.setWorkspaceDeviceIDs({phone.udid});

    run(made.startWorkspace());

    EXPECT_EQ(made.phase(), Phase::running);
    EXPECT_TRUE(statuses.contains("Booting iPhone 16 Pro"));
    EXPECT_EQ(arranger.tilings().size(), 1);
    EXPECT_TRUE(arranger.devicesTilings().isEmpty());
    EXPECT_TRUE(deviceStatusRecord.isEmpty()) << "no device lines";
    EXPECT_EQ(names(made.devicesInUse()), QStringList{phone.name});
}

TEST_F(CoordinatorDevicesTest, OneDeviceInTheListIsTheWorkspaceWhicheverDeviceThePickerShows)
{
    WorkspaceCoordinator& made = prepareThree();
    made.setWorkspaceDeviceIDs({small.udid});
    // Makes sure that picker and list disagree; otherwise the test would pass even if the start
    // followed the picker.
    ASSERT_EQ(made.selectedDevice(), phone);

    run(made.startWorkspace());

    EXPECT_EQ(made.phase(), Phase::running);
    EXPECT_TRUE(statuses.contains("Booting iPhone SE"));
    EXPECT_EQ(safari.attached(), QList<SafariTarget>{pageOn(small)});
    EXPECT_EQ(names(made.devicesInUse()), QStringList{small.name});
}

// The failure is bound to the tablet's udid, so the other two boots succeed. The start waits for
// them before it fails, and nothing is tiled.
TEST_F(CoordinatorDevicesTest, AFailedBootOnOneDeviceFailsTheStartNamingThatDevice)
{
    WorkspaceCoordinator& made = prepareThree();
    simulator.failOn(Op::boot, tablet.udid,
                     SimulatorControlError::commandFailed("/usr/bin/xcrun simctl boot " + tablet.udid, 149,
                                                            "Unable to boot device in current state: Creating",
                                                            {"simctl", "boot", tablet.udid}));

    run(made.startWorkspace());

    EXPECT_EQ(made.phase(), Phase::failed);
    EXPECT_TRUE(made.statusMessage().contains(tablet.name)) << made.statusMessage().toStdString();
    // The small phone comes after the tablet in the list, so its second step shows that the
    // failure did not cut the others short.
    EXPECT_TRUE(simulator.calls().contains("waitUntilBooted " + small.udid)) << "the other boots ran on";
    EXPECT_TRUE(made.deviceStatuses().isEmpty());
    EXPECT_TRUE(arranger.devicesTilings().isEmpty());
}

// The status and recovery lines come from the phone, the first failing device in list order. The
// details join "name: text" entries with a blank line, and the tablet, which booted, has no entry.
TEST_F(CoordinatorDevicesTest, FailedBootsOnSeveralDevicesAreToldAsTheFirstWithEachOnesWholeTextInTheDetails)
{
    WorkspaceCoordinator& made = prepareThree();
    const SimulatorControlError smallFailure =
        SimulatorControlError::commandFailed("/usr/bin/xcrun simctl boot " + small.udid, 149,
                                             "Unable to boot device in current state: Creating",
                                             {"simctl", "boot", small.udid});
    simulator.failOn(Op::boot, phone.udid, TestError("the phone would not boot", "Try the phone again."));
    simulator.failOn(Op::boot, small.udid, smallFailure);

    run(made.startWorkspace());

    EXPECT_EQ(made.phase(), Phase::failed);
    EXPECT_EQ(made.statusMessage(), "the phone would not boot") << "the first device's failure, as before";
    EXPECT_EQ(made.recoveryMessage(), "Try the phone again.");
    EXPECT_EQ(made.statusDetails(),
              "iPhone 16 Pro: the phone would not boot\n\niPhone SE: " + smallFailure.description());
}

// Devices attach in list order and a page that never appears ends the start: the phone is attached
// by then, the small phone is never reached.
TEST_F(CoordinatorDevicesTest, ADeviceWhosePageNeverAppearsFailsTheStartWithItsName)
{
    silentDevices = QStringList{tablet.name};
    WorkspaceCoordinator& made = prepareThree();

    run(made.startWorkspace());

    EXPECT_EQ(made.phase(), Phase::failed);
    EXPECT_EQ(made.statusMessage(), WorkspaceAutomationError::simulatorMenuUnavailable(tablet.name).description());
    EXPECT_EQ(made.statusDetails(),
              "iPad Air: " + WorkspaceAutomationError::simulatorMenuUnavailable(tablet.name).description());
    EXPECT_EQ(safari.attached(), QList<SafariTarget>{pageOn(phone)}) << "the start ended at the tablet";
}

TEST_F(CoordinatorDevicesTest, ARestartOfSafariAttachesEveryDeviceAgain)
{
    WorkspaceCoordinator& made = prepareThree();
    applications.addRunningApplication({4101, QStringLiteral("com.apple.Safari")});
    // Listing the pages fails until an application is terminated, so the second attempt can
    // succeed only if the restart really quits Safari first.
    safari.fail(FakeSafari::Operation::snapshotTargets,
                WorkspaceAutomationError::simulatorMenuUnavailable(phone.name));
    applications.setOnTerminate([this](const QString&) { safari.succeed(FakeSafari::Operation::snapshotTargets); });
    run(made.startWorkspace());
    ASSERT_EQ(made.phase(), Phase::failed);
    EXPECT_TRUE(made.offersSafariRestart());

    run(made.restartSafariAndAttach());

    EXPECT_EQ(made.phase(), Phase::running) << made.statusMessage().toStdString();
    // The failed start attached nothing, so these three attaches all belong to the restart.
    EXPECT_EQ(safari.attached(), (QList<SafariTarget>{pageOn(phone), pageOn(tablet), pageOn(small)}));
    ASSERT_EQ(arranger.devicesTilings().size(), 1);
    EXPECT_EQ(arranger.devicesTilings().first().deviceNames(), names(three));
}

// An open choice on one device does not stop the others, unlike a page that never appears. The
// phase stays at attachingInspector, and tiling waits until the choice is made.
TEST_F(CoordinatorDevicesTest, SeveralNewPagesOnOneDeviceAskAboutThatDeviceAndTheChoiceAttachesItAlone)
{
    WorkspaceCoordinator& made = prepareThree();
    // Takes the place of the hook from prepareThree(): the tablet gets two pages at once, so
    // neither can be picked as the new one.
    simulator.setOnOpenURL([this](const QString& udid, const QString&) {
        for (const SimulatorDevice& device : three) {
            if (device.udid != udid)
                continue;
            if (device.name == tablet.name)
                safari.setPages(tablet.name, {second, third});
            else
                safari.addPage(device.name, pageOn(device));
        }
    });

    run(made.startWorkspace());

    EXPECT_EQ(made.phase(), Phase::attachingInspector);
    EXPECT_EQ(made.statusMessage(), "Choose the Safari page to inspect on iPad Air");
    EXPECT_EQ(made.recoveryMessage(), "Several new inspectable pages appeared together.");
    EXPECT_EQ(made.candidateTargets(), (QList<SafariTarget>{second, third}));
    EXPECT_EQ(made.candidateDeviceName(), tablet.name);
    EXPECT_EQ(safari.attached(), (QList<SafariTarget>{pageOn(phone), pageOn(small)})) << "the others attached";
    EXPECT_TRUE(arranger.devicesTilings().isEmpty()) << "tiled once every device has its inspector";

    // Cleared so that the exact comparison below also proves that the phone and the small phone
    // are left alone.
    safari.clearCalls();
    run(made.chooseInspectorTarget(third));

    EXPECT_EQ(safari.calls(), QStringList{"attach page-3 iPad Air"});
    EXPECT_EQ(made.phase(), Phase::running);
    EXPECT_FALSE(made.candidateDeviceName());
    ASSERT_EQ(arranger.devicesTilings().size(), 1);
    EXPECT_EQ(arranger.devicesTilings().first().deviceNames(), names(three));
}

// Both a new page and a lost inspector lead to one attach on the tablet, followed by a tiling of
// all devices. In the first case the new page is attached, in the second the page inspected
// before.
TEST_F(CoordinatorDevicesTest, TheMonitorReattachesOnlyTheDeviceThatChanged)
{
    const struct {
        const char* name;
        // Stored as a function because the change must happen after the start, once the monitor
        // has a running workspace to compare with.
        std::function<void()> change;
        SafariTarget attached;
    } cases[] = {
        {"a page opened later on the tablet", [this] { safari.addPage(tablet.name, second); }, second},
        {"the tablet's inspector closed", [this] { safari.closeInspector(tablet.name); }, pageOn(tablet)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkspaceCoordinator& made = startThree();
        const QList<std::optional<AccessibilityElement>> before = inspectors();
        // The arranger collects tilings over both cases, so the check counts from here.
        const qsizetype tilingsBefore = arranger.devicesTilings().size();
        c.change();

        runMonitor();

        EXPECT_EQ(safari.calls().filter("attach"), QStringList{"attach " + c.attached.id + " iPad Air"});
        EXPECT_EQ(phases, (QList<Phase>{Phase::attachingInspector, Phase::running}));
        EXPECT_EQ(arranger.devicesTilings().size(), tilingsBefore + 1) << "every device tiled again";
        // Unchanged windows for the phone and the small phone show that they kept their
        // inspectors; the tablet's window must be a new one.
        EXPECT_EQ(inspectors()[0], before[0]);
        EXPECT_NE(inspectors()[1], before[1]);
        EXPECT_EQ(inspectors()[2], before[2]);
        EXPECT_EQ(made.statusMessage(), "Workspace running");
        EXPECT_TRUE(made.isMonitoring());

        // Stopped before the pages go, so the monitor does not react to their removal. The emptied
        // lists keep this case's pages out of the next one.
        made.stopWorkspace();
        for (const SimulatorDevice& device : three)
            safari.setPages(device.name, {});
    }
}

// Two starts with different device lists: the second closes inspectors of devices that are no
// longer listed. Going from three devices to the phone and the small phone closes the tablet's
// alone.
TEST_F(CoordinatorDevicesTest, AStartClosesTheInspectorsOpenedForDevicesItLeavesOut)
{
    const struct {
        const char* name;
        QStringList first;  // the devices of the start before
        QStringList next;   // the devices of this start
        bool userClosedFirstDevices = false;
        // Must be in sorted order, as the result is sorted before the comparison: "iPad Air" comes
        // before "iPhone 16 Pro".
        QStringList closed; // whose inspectors this start closes, by name
    } cases[] = {
        {"one device, then another", {phone.udid}, {tablet.udid}, false, {phone.name}},
        {"three devices, then two of them", {phone.udid, tablet.udid, small.udid}, {phone.udid, small.udid}, false,
         {tablet.name}},
        {"three devices, then one of them", {phone.udid, tablet.udid, small.udid}, {small.udid}, false,
         {tablet.name, phone.name}},
        {"one device, then three with it", {tablet.udid}, {phone.udid, tablet.udid, small.udid}, false, {}},
        {"an inspector the user closed already", {phone.udid}, {tablet.udid}, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkspaceCoordinator& made = prepareThree();
        made.setWorkspaceDeviceIDs(c.first);
        run(made.startWorkspace());
        ASSERT_EQ(made.phase(), Phase::running);
        made.stopWorkspace();
        if (c.userClosedFirstDevices) {
            for (const SimulatorDevice& device : three)
                safari.closeInspector(device.name);
        }
        // Taken after the stop and after the user's closing, so only what the second start closes
        // is counted. If the list holds two names here, mid(2) leaves the ones added later.
        const qsizetype closedBefore = safari.closedInspectors().size();

        made.setWorkspaceDeviceIDs(c.next);
        run(made.startWorkspace());

        ASSERT_EQ(made.phase(), Phase::running);
        QStringList closed = safari.closedInspectors().mid(closedBefore);
        closed.sort();
        EXPECT_EQ(closed, c.closed);
        for (const SimulatorDevice& device : three) {
            const bool inWorkspace = c.next.contains(device.udid);
            EXPECT_EQ(safari.inspectorWindowFor(device.name).has_value(), inWorkspace)
                << device.name.toStdString() << ": only the workspace's devices keep an inspector";
        }

        made.stopWorkspace();
        // A stop leaves inspector windows open, which is what gives the second start something to
        // close. The empty list of exceptions closes them all, so the next case begins without
        // any.
        run(safari.closeInspectorsExcept({}));
        for (const SimulatorDevice& device : three)
            safari.setPages(device.name, {});
    }
}

// With several devices the status line holds the bare error text, so the details have to tell
// which device it was. Both ways to attach on the tablet are covered.
TEST_F(CoordinatorDevicesTest, AFailedAttachOnOneOfSeveralDevicesNamesItInTheDetails)
{
    const WorkspaceAutomationError failure = WorkspaceAutomationError::inspectorWindowUnavailable();
    const struct {
        const char* name;
        std::function<void(WorkspaceCoordinator&)> attachOnTablet;
    } cases[] = {
        {"the page chosen by hand",
         [this](WorkspaceCoordinator& made) {
             // Replaces the hook for this case; prepareThree() installs the usual one again for
             // the next.
             simulator.setOnOpenURL([this](const QString& udid, const QString&) {
                 for (const SimulatorDevice& device : three) {
                     if (device.udid == udid && device.name == tablet.name)
                         safari.setPages(tablet.name, {second, third});
                     else if (device.udid == udid)
                         safari.addPage(device.name, pageOn(device));
                 }
             });
             run(made.startWorkspace());
             // A failed ASSERT inside the lambda leaves only the lambda; the checks in the loop
             // below still run.
             ASSERT_EQ(made.candidateDeviceName(), tablet.name);
             // Set only now, so that the attaches of the start succeed and the chosen page is the
             // one that fails.
             safari.fail(FakeSafari::Operation::attach, WorkspaceAutomationError::inspectorWindowUnavailable());
             run(made.chooseInspectorTarget(third));
         }},
        {"the monitor's attach of a new page",
         [this](WorkspaceCoordinator& made) {
             run(made.startWorkspace());
             ASSERT_EQ(made.phase(), Phase::running);
             safari.addPage(tablet.name, second);
             safari.fail(FakeSafari::Operation::attach, WorkspaceAutomationError::inspectorWindowUnavailable());
             runMonitor();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkspaceCoordinator& made = prepareThree();

        c.attachOnTablet(made);

        EXPECT_EQ(made.phase(), Phase::failed);
        EXPECT_EQ(made.statusMessage(), failure.description());
        EXPECT_EQ(made.statusDetails(), "iPad Air: " + failure.description());

        made.stopWorkspace();
        // The failure would otherwise last into the next case and break its start.
        safari.succeed(FakeSafari::Operation::attach);
        for (const SimulatorDevice& device : three)
            safari.setPages(device.name, {});
    }
}

// The tablet's known page stays listed, so two of the three pages are new and neither is clearly
// the newest. Unlike during a start, the workspace stays in the running phase while it asks.
TEST_F(CoordinatorDevicesTest, TwoNewPagesOnOneRunningDeviceAskAboutThatDevice)
{
    WorkspaceCoordinator& made = startThree();
    safari.setPages(tablet.name, {pageOn(tablet), second, third});

    runMonitor();

    EXPECT_EQ(made.phase(), Phase::running);
    EXPECT_EQ(made.statusMessage(), "Choose the newest Safari page on iPad Air");
    EXPECT_EQ(made.recoveryMessage(), "More than one inspectable page appeared.");
    EXPECT_EQ(made.candidateDeviceName(), tablet.name);

    run(made.chooseInspectorTarget(second));
    EXPECT_EQ(safari.calls().filter("attach"), QStringList{"attach page-2 iPad Air"});
    EXPECT_EQ(made.phase(), Phase::running);
}

TEST_F(CoordinatorDevicesTest, ReloadOpensTheAddressOnEveryDeviceAndRetileTilesThemAll)
{
    WorkspaceCoordinator& made = startThree();

    run(made.reloadPage());

    for (const SimulatorDevice& device : three)
        EXPECT_TRUE(simulator.calls().contains("openURL " + device.udid + " http://example.com")) << device.name.toStdString();
    // A reload goes straight to opening the page, without preflight or boot.
    EXPECT_EQ(phases, (QList<Phase>{Phase::openingPage, Phase::attachingInspector, Phase::running}));
    // One tiling from startThree() and one from the reload; the retile below makes it three.
    EXPECT_EQ(arranger.devicesTilings().size(), 2);

    made.retile();
    // retile() is called without run(), so the scheduler has to finish its work before the tilings
    // are counted.
    scheduler.runUntilIdle();
    ASSERT_EQ(arranger.devicesTilings().size(), 3);
    EXPECT_EQ(arranger.devicesTilings().last().deviceNames(), names(three));
    EXPECT_EQ(made.statusMessage(), "Workspace re-tiled");
}

TEST_F(CoordinatorDevicesTest, PickingADeviceWhileSeveralRunChangesNeitherTheRunNorTheStatusLine)
{
    WorkspaceCoordinator& made = startThree();

    made.setSelectedDeviceID(small.udid);

    EXPECT_EQ(made.statusMessage(), "Workspace running");
    EXPECT_EQ(names(made.devicesInUse()), names(three));
}

TEST_F(CoordinatorDevicesTest, StopRestoresTheWindowsAndForgetsTheDevicesRun)
{
    WorkspaceCoordinator& made = startThree();
    // Only the difference counts, as the start may have restored windows too.
    const int restoresBefore = arranger.restores();

    made.stopWorkspace();
    scheduler.runUntilIdle();

    EXPECT_EQ(arranger.restores(), restoresBefore + 1);
    EXPECT_EQ(made.phase(), Phase::idle);
    EXPECT_FALSE(made.isMonitoring());
    EXPECT_TRUE(made.deviceStatuses().isEmpty());
    // Gives a monitor that outlived the stop the chance to act. startThree() cleared the calls, so
    // a single snapshot would show up in the count.
    runMonitor(3);
    EXPECT_EQ(safari.callCount("snapshotTargets"), 0);
}

// The stop arrives during the 3 s boot. Moving 10 s on lets the delayed boots run out, and the
// abandoned start must neither open the address nor overwrite the message of the stop.
TEST_F(CoordinatorDevicesTest, AStopWhileTheDevicesBootEndsTheStartWithoutAWord)
{
    WorkspaceCoordinator& made = prepareThree();
    simulator.setDelay(Op::boot, 3s);
    made.requestStartWorkspace();
    ASSERT_TRUE(scheduler.runUntil([&made] { return made.phase() == Phase::booting; }));

    made.stopWorkspace();
    scheduler.advance(10s);

    EXPECT_EQ(made.phase(), Phase::idle);
    EXPECT_EQ(made.statusMessage(), "Stopped; external apps were left running");
    EXPECT_TRUE(simulator.calls().filter("openURL").isEmpty());
    EXPECT_TRUE(made.deviceStatuses().isEmpty());
    EXPECT_EQ(names(made.devicesInUse()), names(three)) << "the next start's devices";
}

// The place is chosen before the start, which then sends it once to each of the three devices.
TEST_F(CoordinatorDevicesTest, TheRememberedPlaceIsRestoredOnEveryDevice)
{
    WorkspaceCoordinator& made = prepareThree();
    made.selectLocation(Coordinate{48.8584, 2.2945}, QStringLiteral("Eiffel Tower"), false);

    run(made.startWorkspace());

    EXPECT_EQ(made.phase(), Phase::running);
    EXPECT_EQ(simulator.calls().filter("setLocation").size(), 3);
    EXPECT_TRUE(statuses.contains("Restoring Eiffel Tower"));
}

TEST_F(CoordinatorDevicesTest, ADeviceOnARouteKeepsItWhileTheOthersGetTheRememberedPlace)
{
    WorkspaceCoordinator& made = prepareThree();
    // The route runs on the picked device, so the tablet is picked before the route starts.
    made.setSelectedDeviceID(tablet.udid);
    made.setRouteDraft(Route{{{41.3851, 2.1734}, {41.3900, 2.1700}}});
    run(made.startRouteOnSimulator());
    ASSERT_TRUE(made.activeRoute());
    made.selectLocation(Coordinate{48.8584, 2.2945}, QStringLiteral("Eiffel Tower"), false);
    // Leaves out locations sent for the route or the selection, so the list below holds those of
    // the start.
    simulator.clearCalls();

    run(made.startWorkspace());

    EXPECT_EQ(made.phase(), Phase::running);
    // The phone and the small phone in list order, with no entry for the tablet: a remembered
    // place sent there would pull it off its route.
    EXPECT_EQ(simulator.calls().filter("setLocation"),
              (QStringList{"setLocation UDID-PHONE 48.8584,2.2945", "setLocation UDID-SE 48.8584,2.2945"}));
}

} // namespace
} // namespace sandlark::testing
