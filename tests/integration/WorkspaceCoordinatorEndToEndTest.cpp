// A whole workspace run of the real coordinator over the real simulator service, process runner, Safari
// inspector, window arranger, preflight probe and repositories, against the simulated Mac, on the Qt event loop.
#include "integration/SimulatedWorkspaceFixture.h"

#include "app/WorkspaceAutomationError.h"
#include "integration/CountingSafari.h"
#include "platform/simulated/SimulatedMacUser.h"
#include "support/FakeHostWindow.h"
#include "support/QtPrinting.h"
#include "support/RunSync.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace sandlark::testing {
namespace {

using namespace std::chrono_literals;

// The tests in this file select this device by its UDID. Status texts such as "Set location on
// iPhone 16 Pro" are written out as literals further down, so a device renamed in the simulated
// Mac breaks those as well as phoneName.
const QString phoneUdid = QStringLiteral("A1B2C3D4-0001-4000-8000-000000000001");
const QString phoneName = QStringLiteral("iPhone 16 Pro");

// GoogleTest builds a new fixture object for each test, so the coordinator and the attach counter
// start afresh every time and counts such as safari.attaches() cover exactly one test.
class WorkspaceCoordinatorEndToEndTest : public SimulatedWorkspaceFixture {
protected:
    // Each call reads a new snapshot. A reference from phone(state()) points into a temporary and
    // is good only until the end of that statement, which is why tests copy single values out of
    // it, or keep the snapshot in a local when several facts must come from the same moment.
    SimulatedMacState state() const { return store.read(); }
    const SimulatedDevice& phone(const SimulatedMacState& mac) const { return *mac.device(phoneUdid); }
    // A window's frame in window-system coordinates, from its accessibility (top-left) position and size.
    Rect systemFrame(Point position, Size size) const
    {
        // The vertical axis is flipped about the top of the first screen: with a top at 900, a
        // window 400 high whose position is y = 25 gets y = 900 - 25 - 400 = 475. The first screen
        // is the reference even for a window on another one.
        const double primaryHeight = state().screens.first().frame.maxY();
        return {position.x, primaryHeight - position.y - size.height, size.width, size.height};
    }

    // Wraps the real inspector to count attaches. It has to be declared before the coordinator,
    // which is constructed with it, so that it also outlives the coordinator when the members are
    // destroyed in reverse order.
    CountingSafari safari{inspector};
    WorkspaceCoordinator coordinator{
        simulator, safari, arranger, probe, profiles, locations, {scheduler, accessibility, applications, places}};
};

TEST_F(WorkspaceCoordinatorEndToEndTest, RunsAWorkspaceFromSetupChecksToStop)
{
    // The control window starts at a place and size that the tiling will not produce, so that both
    // the move at the start and the return at the stop show in its frame.
    const Screen screen = screens.screens().first();
    const Rect controlFrameBefore{100, 100, 640, 480};
    auto window = std::make_shared<FakeHostWindow>(controlFrameBefore, screen);
    coordinator.setControlWindow(window);

    // Setup checks and devices.
    runOnEventLoop(coordinator.runSetupChecks());
    // The count is asserted first because the loop below would pass without a single check in the
    // list.
    ASSERT_EQ(coordinator.setupChecks().size(), 7);
    for (const SetupCheck& check : coordinator.setupChecks())
        EXPECT_EQ(check.state, SetupCheckState::passed)
            << check.title.toStdString() << ": " << check.detail.toStdString();
    EXPECT_EQ(coordinator.statusMessage(), "Setup ready; looking for simulators");
    runOnEventLoop(coordinator.refreshDevices());
    ASSERT_FALSE(coordinator.devices().isEmpty());
    // The selection is made by UDID and the result dereferenced on the next line, so the device
    // list has to be loaded by then.
    coordinator.setSelectedDeviceID(phoneUdid);
    ASSERT_EQ(coordinator.selectedDevice()->name, phoneName);

    // Start.
    const Point simulatorPositionBefore = phone(state()).windowPosition;
    coordinator.setUrlInput(QStringLiteral("example.com/app"));
    runOnEventLoop(coordinator.startWorkspace());
    ASSERT_EQ(coordinator.phase(), WorkspacePhase::running) << coordinator.statusMessage().toStdString();
    EXPECT_EQ(coordinator.statusMessage(), "Workspace running");
    EXPECT_EQ(coordinator.urlInput(), "http://example.com/app");

    // One snapshot serves all the checks up to the tiling, so the page and the inspector window
    // compared by page ID belong to the same moment.
    SimulatedMacState mac = state();
    EXPECT_EQ(phone(mac).state, "Booted");
    EXPECT_TRUE(phone(mac).shownInSimulator);
    ASSERT_EQ(phone(mac).pages.size(), 1);
    EXPECT_EQ(phone(mac).pages.first().url, "http://example.com/app");
    ASSERT_EQ(mac.inspectorWindows.size(), 1);
    EXPECT_EQ(mac.inspectorWindows.first().pageId, phone(mac).pages.first().id);

    // Tiled left to right in the default ratios 0.25 : 0.3 : 0.45 of the visible frame.
    const Rect controls = window->frame().value();
    // The state holds top-left positions, while the control window and the visible frame use
    // window-system coordinates. Without the conversion the vertical comparisons below would mix
    // the two systems.
    const Rect simulatorFrame = systemFrame(phone(mac).windowPosition, phone(mac).windowSize);
    const Rect inspectorFrame = systemFrame(mac.inspectorWindows.first().position, mac.inspectorWindows.first().size);
    EXPECT_EQ(controls.x, screen.visibleFrame.x);
    // Strictly less, since the columns must neither overlap nor touch. With space left between
    // them, the ratios are measured against the sum of the three widths and not the screen's: a
    // sum of 1000 asks for 250, 300 and 450, each within 10.
    EXPECT_LT(controls.maxX(), simulatorFrame.x);
    EXPECT_LT(simulatorFrame.maxX(), inspectorFrame.x);
    EXPECT_NEAR(inspectorFrame.maxX(), screen.visibleFrame.maxX(), 1);
    const double total = controls.width + simulatorFrame.width + inspectorFrame.width;
    EXPECT_NEAR(controls.width / total, 0.25, 0.01);
    EXPECT_NEAR(simulatorFrame.width / total, 0.30, 0.01);
    EXPECT_NEAR(inspectorFrame.width / total, 0.45, 0.01);
    for (const Rect& column : {controls, simulatorFrame, inspectorFrame}) {
        EXPECT_EQ(column.y, screen.visibleFrame.y);
        EXPECT_EQ(column.height, screen.visibleFrame.height);
    }
    // The inspector window first appears during the start, so there is no earlier position to
    // compare with. Its tiled place is kept instead, to show after the stop that it has left it.
    const Point inspectorPositionTiled = mac.inspectorWindows.first().position;

    // A page opened later in the simulator is picked up by the monitor.
    SimulatedMacUser user(store);
    // The page is opened through the store, behind the coordinator's back, as a user of the
    // simulator would do it. The assertion on the optional guards the dereference inside the wait
    // below.
    const std::optional<qint64> laterPage =
        user.openPage(phoneUdid, QStringLiteral("http://example.com/later"), QStringLiteral("Later page"));
    ASSERT_TRUE(laterPage.has_value());
    // All three conditions are awaited together, because the window may already show the later
    // page while the coordinator is still at work. Waiting for the window alone would make the
    // status check after it depend on timing.
    ASSERT_TRUE(waitUntil([&] {
        const SimulatedMacState now = state();
        return now.inspectorWindows.size() == 1 && now.inspectorWindows.first().pageId == *laterPage &&
               coordinator.phase() == WorkspacePhase::running;
    })) << coordinator.statusMessage().toStdString();
    EXPECT_EQ(coordinator.statusMessage(), "Workspace running");

    // Set and clear a location.
    coordinator.selectLocation({37.7749, -122.4194}, QStringLiteral("San Francisco"), false);
    runOnEventLoop(coordinator.setLocationOnSimulator());
    EXPECT_EQ(coordinator.statusMessage(), "Set location on iPhone 16 Pro");
    // The device stores latitude and longitude as one comma-separated text, latitude first.
    EXPECT_EQ(phone(state()).location, "37.7749,-122.4194");
    ASSERT_EQ(coordinator.recents().size(), 1);
    runOnEventLoop(coordinator.clearLocationOnSimulator());
    EXPECT_EQ(coordinator.statusMessage(), "Cleared location on iPhone 16 Pro");
    // A cleared location is an absent one, not an empty text.
    EXPECT_EQ(phone(state()).location, std::nullopt);

    // Stop puts every moved window back.
    coordinator.stopWorkspace();
    // Phase, message and control window are checked with no wait in between: the stop has settled
    // them by the time it returns, unlike the other applications' windows below.
    EXPECT_EQ(coordinator.phase(), WorkspacePhase::idle);
    EXPECT_EQ(coordinator.statusMessage(), "Stopped; external apps were left running");
    EXPECT_EQ(window->frame(), controlFrameBefore);
    // The other applications' windows follow from the arranger's worker, whose calls take effect in order:
    // once another restore is over, the stop's is too.
    runOnEventLoop(arranger.restore());
    // Read again after the restore, as the earlier snapshot still holds the tiled positions.
    mac = state();
    EXPECT_EQ(phone(mac).windowPosition, simulatorPositionBefore);
    ASSERT_EQ(mac.inspectorWindows.size(), 1) << "the inspector is left open";
    EXPECT_NE(mac.inspectorWindows.first().position, inspectorPositionTiled);
    EXPECT_EQ(phone(mac).state, "Booted") << "the simulator is left running";

    // The profile kept the run's address and device.
    const WorkspaceProfile stored = profiles.load();
    // Loaded back through the repository, which shows that the completed address was saved and not
    // the text as typed.
    EXPECT_EQ(stored.pageURL, "http://example.com/app");
    EXPECT_EQ(stored.selectedDeviceUDID, phoneUdid);
}

// The first start is abandoned halfway and must not come back to life. If it went on after the
// stop, it would show as a second attach, as extra phases in the recorded list or as a second
// inspector window.
TEST_F(WorkspaceCoordinatorEndToEndTest, AStopDuringTheTargetWaitThenAStartRunsWithOneAttach)
{
    const Screen screen = screens.screens().first();
    const Rect controlFrameBefore{100, 100, 640, 480};
    auto window = std::make_shared<FakeHostWindow>(controlFrameBefore, screen);
    coordinator.setControlWindow(window);
    runOnEventLoop(coordinator.checkSetupAndRefreshDevices());
    coordinator.setSelectedDeviceID(phoneUdid);
    coordinator.setUrlInput(QStringLiteral("example.com/app"));
    // The first openurl succeeds without a page showing up, so that the start goes on waiting for one.
    store.update([](SimulatedMacState& mac) { mac.faults.append({QStringLiteral("openurl"), 1, 0, {}, {}}); });

    // Requested without waiting for the end, unlike startWorkspace() under runOnEventLoop, which
    // comes back only when the run has settled. The test needs to step in while the start is still
    // waiting for its page.
    coordinator.requestStartWorkspace();
    ASSERT_TRUE(waitUntil([&] { return coordinator.statusMessage() == "Waiting for Safari Web Inspector"; }))
        << coordinator.statusMessage().toStdString();
    // Confirms that the fault has swallowed the first openurl. It applies to that one call, so the
    // second start gets its page, and exactly one page exists at the end.
    ASSERT_TRUE(phone(state()).pages.isEmpty());
    coordinator.stopWorkspace();
    EXPECT_EQ(coordinator.phase(), WorkspacePhase::idle);
    EXPECT_EQ(window->frame(), controlFrameBefore);

    // Connected only after the stop, so the list holds the second start's changes alone. The phase
    // is read from the coordinator inside the slot, which therefore has to run at the moment of
    // each change.
    QList<WorkspacePhase> phases;
    QObject::connect(&coordinator, &WorkspaceCoordinator::phaseChanged, &coordinator,
                     [&] { phases.append(coordinator.phase()); });
    runOnEventLoop(coordinator.startWorkspace());

    ASSERT_EQ(coordinator.phase(), WorkspacePhase::running) << coordinator.statusMessage().toStdString();
    EXPECT_EQ(coordinator.statusMessage(), "Workspace running");
    // The whole sequence is compared, so a repeated, skipped or leftover phase fails the test even
    // when the run ends as it should. Idle is missing because it was reached before the connection
    // was made.
    EXPECT_EQ(phases, (QList<WorkspacePhase>{WorkspacePhase::preflight, WorkspacePhase::booting,
                                             WorkspacePhase::openingPage, WorkspacePhase::attachingInspector,
                                             WorkspacePhase::running}));
    // The counter has been running since the fixture was built and so covers both starts: the
    // first was stopped before it reached an attach.
    EXPECT_EQ(safari.attaches(), 1);
    const SimulatedMacState mac = state();
    ASSERT_EQ(phone(mac).pages.size(), 1);
    ASSERT_EQ(mac.inspectorWindows.size(), 1);
    EXPECT_EQ(mac.inspectorWindows.first().pageId, phone(mac).pages.first().id);
    EXPECT_EQ(window->frame()->x, screen.visibleFrame.x) << "tiled once more";

    coordinator.stopWorkspace();
    EXPECT_EQ(window->frame(), controlFrameBefore);
}

// Follows the Simulator window's original position through a lost permission. The first stop
// cannot put the window back, so the position has to survive that stop and the next start, until a
// stop with the permission granted can use it.
TEST_F(WorkspaceCoordinatorEndToEndTest, WithdrawnPermissionIsSaidAndTheWindowsGoBackOnceItIsGranted)
{
    const Screen screen = screens.screens().first();
    const Rect controlFrameBefore{100, 100, 640, 480};
    auto window = std::make_shared<FakeHostWindow>(controlFrameBefore, screen);
    coordinator.setControlWindow(window);
    runOnEventLoop(coordinator.checkSetupAndRefreshDevices());
    coordinator.setSelectedDeviceID(phoneUdid);
    coordinator.setUrlInput(QStringLiteral("example.com"));
    const Point simulatorPositionBefore = phone(state()).windowPosition;
    runOnEventLoop(coordinator.startWorkspace());
    ASSERT_EQ(coordinator.phase(), WorkspacePhase::running) << coordinator.statusMessage().toStdString();
    const Point simulatorPositionTiled = phone(state()).windowPosition;
    // The two positions have to differ, or the later checks could not tell a window left in its
    // tile from one that was put back.
    ASSERT_NE(simulatorPositionTiled, simulatorPositionBefore);

    // Only the simulated Mac changes here and nothing is asked of the coordinator, so the failure
    // has to come from its own watching of the running workspace.
    store.update([](SimulatedMacState& mac) { mac.accessibilityTrusted = false; });
    // The expected texts are taken from the error itself, so a new wording does not break this
    // test.
    const WorkspaceAutomationError missing = WorkspaceAutomationError::accessibilityPermissionMissing();
    ASSERT_TRUE(waitUntil([&] { return coordinator.phase() == WorkspacePhase::failed; }))
        << coordinator.statusMessage().toStdString();
    EXPECT_EQ(coordinator.statusMessage(), missing.description());
    EXPECT_EQ(coordinator.recoveryMessage(), missing.recoverySuggestion());
    // The row is read only when no check is under way, since it could otherwise still show the
    // result from before the permission was withdrawn.
    ASSERT_TRUE(waitUntil([&] { return !coordinator.isCheckingSetup(); }));
    const auto row = std::find_if(coordinator.setupChecks().cbegin(), coordinator.setupChecks().cend(),
                                  [](const SetupCheck& check) { return check.id == SetupRequirementID::accessibility; });
    ASSERT_NE(row, coordinator.setupChecks().cend());
    EXPECT_EQ(row->state, SetupCheckState::failed);

    // Without trust only the own window goes back; the Simulator's frame is kept for later.
    coordinator.stopWorkspace();
    EXPECT_EQ(window->frame(), controlFrameBefore);
    // The arranger's calls take effect in order: once another restore is over, the stop's is too.
    runOnEventLoop(arranger.restore());
    EXPECT_EQ(phone(state()).windowPosition, simulatorPositionTiled);

    store.update([](SimulatedMacState& mac) { mac.accessibilityTrusted = true; });
    // The Simulator's window still stands where the first run tiled it. If this start recorded
    // that place as the original, the next stop would return the window there, so the last check
    // compares with the position from before the first start.
    runOnEventLoop(coordinator.startWorkspace());
    ASSERT_EQ(coordinator.phase(), WorkspacePhase::running) << coordinator.statusMessage().toStdString();
    coordinator.stopWorkspace();
    EXPECT_EQ(window->frame(), controlFrameBefore);
    runOnEventLoop(arranger.restore());
    EXPECT_EQ(phone(state()).windowPosition, simulatorPositionBefore);
}

TEST_F(WorkspaceCoordinatorEndToEndTest, ARouteFromAFileTravelsOnTheDeviceThroughAStopUntilCleared)
{
    // The device is marked as booted directly in the store, so a route can be given with no
    // workspace run. The refresh has to follow, for the coordinator to see the new state.
    store.update([](SimulatedMacState& mac) { mac.device(phoneUdid)->state = QStringLiteral("Booted"); });
    runOnEventLoop(coordinator.refreshDevices());
    coordinator.setSelectedDeviceID(phoneUdid);
    const QString path = directory.filePath(QStringLiteral("walk.gpx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\"><rte>"
               "<rtept lat=\"41.3851\" lon=\"2.1734\"/><rtept lat=\"41.39\" lon=\"2.17\"/>"
               "<rtept lat=\"41.395\" lon=\"2.165\"/></rte></gpx>\n");
    // Closing writes out the buffered text, which must be on disk before the coordinator opens the
    // file by its path.
    file.close();

    // The second argument is the speed in metres per second. The legs between the three points are
    // about 0.61 km and 0.70 km long, and their sum of 1.31 km appears as 1.3 km in the message.
    runOnEventLoop(coordinator.startRouteFromFile(path, 6));

    EXPECT_EQ(coordinator.statusMessage(), "Route running on iPhone 16 Pro: 1.3 km at 6 m/s");
    const std::optional<SimulatedRoute> given = phone(state()).route;
    ASSERT_TRUE(given);
    EXPECT_EQ(given->speed, 6);
    // The points keep the file's order, and their coordinates are written without padding: 41.39
    // stays 41.39 beside 41.3851.
    EXPECT_EQ(given->waypoints, (QStringList{"41.3851,2.1734", "41.39,2.17", "41.395,2.165"}));

    // No workspace was started in this test, so this is a stop with nothing running, and the route
    // must survive it too.
    coordinator.stopWorkspace();
    EXPECT_TRUE(phone(state()).route) << "a stop leaves the route to the device";

    runOnEventLoop(coordinator.clearRouteOnSimulator());
    EXPECT_EQ(coordinator.statusMessage(), "Cleared route on iPhone 16 Pro");
    // The route has to go in both places: on the device, and in what the coordinator reports as
    // active.
    EXPECT_FALSE(phone(state()).route);
    EXPECT_FALSE(coordinator.activeRoute());
}

TEST_F(WorkspaceCoordinatorEndToEndTest, AStopWhileTheDeviceBootsThenAStartWaitsForThatBoot)
{
    auto window = std::make_shared<FakeHostWindow>(Rect{100, 100, 640, 480}, screens.screens().first());
    coordinator.setControlWindow(window);
    runOnEventLoop(coordinator.checkSetupAndRefreshDevices());
    coordinator.setSelectedDeviceID(phoneUdid);
    coordinator.setUrlInput(QStringLiteral("example.com"));
    // The delay keeps the device in the Booting state long enough for the stop to fall into it.
    // Without it the wait below could miss that state altogether.
    store.update([](SimulatedMacState& mac) { mac.bootDelayMilliseconds = 1500; });

    coordinator.requestStartWorkspace();
    // Asked of the store and not of the coordinator, whose device list is not refreshed in the
    // meantime.
    ASSERT_TRUE(waitUntil([&] { return phone(state()).state == "Booting"; }));
    coordinator.stopWorkspace();
    ASSERT_EQ(coordinator.selectedDevice()->state, "Shutdown") << "the picker has not seen the boot";

    // This start sets out from a list that still says Shutdown while the device is already
    // booting. It has to join that boot and carry on once it is done, instead of failing over a
    // device that is no longer shut down.
    runOnEventLoop(coordinator.startWorkspace());

    EXPECT_EQ(coordinator.phase(), WorkspacePhase::running) << coordinator.statusMessage().toStdString();
    EXPECT_EQ(coordinator.statusMessage(), "Workspace running");
    EXPECT_EQ(phone(state()).state, "Booted");
    EXPECT_EQ(safari.attaches(), 1);
}

// A choice still on its way when a reload begins must count for nothing, so the test delivers one
// on purpose after the reload was requested.
TEST_F(WorkspaceCoordinatorEndToEndTest, AReloadWithdrawsAPendingChoiceAndAttachesOnlyItsOwnPage)
{
    auto window = std::make_shared<FakeHostWindow>(Rect{100, 100, 640, 480}, screens.screens().first());
    coordinator.setControlWindow(window);
    runOnEventLoop(coordinator.checkSetupAndRefreshDevices());
    coordinator.setSelectedDeviceID(phoneUdid);
    coordinator.setUrlInput(QStringLiteral("example.com"));
    runOnEventLoop(coordinator.startWorkspace());
    ASSERT_EQ(coordinator.phase(), WorkspacePhase::running) << coordinator.statusMessage().toStdString();

    // Two unrelated tabs at once: the monitor asks which one to inspect.
    SimulatedMacUser user(store);
    ASSERT_TRUE(user.openPage(phoneUdid, QStringLiteral("https://one.test/"), QStringLiteral("One")));
    ASSERT_TRUE(user.openPage(phoneUdid, QStringLiteral("https://two.test/"), QStringLiteral("Two")));
    ASSERT_TRUE(waitUntil([&] { return coordinator.candidateTargets().size() == 2; }))
        << coordinator.statusMessage().toStdString();
    // A copy, because the reload empties the list it comes from.
    const SafariTarget stale = coordinator.candidateTargets().first();
    // The start has attached already, so the reload is measured against this count and not against
    // zero.
    const int attaches = safari.attaches();

    // Returns while the reload is still to be done. The empty list is checked straight after it,
    // before the test turns the event loop again, so the chooser has to be withdrawn within the
    // call.
    coordinator.requestReloadPage();
    EXPECT_TRUE(coordinator.candidateTargets().isEmpty()) << "the chooser disappears at once";
    // If the stale choice were honoured, the attach count would rise by two or the inspector would
    // end up on one of the two tabs.
    runOnEventLoop(coordinator.chooseInspectorTarget(stale));
    // Waits for the end of the work and not for the running phase, so a failed reload ends the
    // wait too and is reported with its message by the checks below.
    ASSERT_TRUE(waitUntil([&] { return !isWorking(coordinator.phase()); }));

    EXPECT_EQ(coordinator.phase(), WorkspacePhase::running) << coordinator.statusMessage().toStdString();
    EXPECT_EQ(coordinator.statusMessage(), "Workspace running");
    EXPECT_EQ(safari.attaches(), attaches + 1) << "the reload's attach only";
    const SimulatedMacState mac = state();
    ASSERT_FALSE(mac.inspectorWindows.isEmpty());
    // The last page in the list is the newest, and its address below shows that it came from the
    // reload and not from the two tabs.
    EXPECT_EQ(mac.inspectorWindows.first().pageId, phone(mac).pages.last().id) << "the reloaded page";
    EXPECT_EQ(phone(mac).pages.last().url, "http://example.com");
}

TEST_F(WorkspaceCoordinatorEndToEndTest, APageRulePicksTheNewPageWithNoQuestion)
{
    auto window = std::make_shared<FakeHostWindow>(Rect{100, 100, 640, 480}, screens.screens().first());
    coordinator.setControlWindow(window);
    coordinator.setPageRules({{QStringLiteral("https://two.test/*")}});
    runOnEventLoop(coordinator.checkSetupAndRefreshDevices());
    coordinator.setSelectedDeviceID(phoneUdid);
    coordinator.setUrlInput(QStringLiteral("example.com"));
    runOnEventLoop(coordinator.startWorkspace());
    ASSERT_EQ(coordinator.phase(), WorkspacePhase::running) << coordinator.statusMessage().toStdString();
    const int attaches = safari.attaches();

    // Two tabs at once, shown by host and path: without the rule the monitor would ask.
    // The page the rule names opens first, so that neither a question nor the last page alone passes for it.
    SimulatedMacUser user(store);
    const auto two = user.openPage(phoneUdid, QStringLiteral("https://two.test/cart"));
    ASSERT_TRUE(two);
    ASSERT_TRUE(user.openPage(phoneUdid, QStringLiteral("https://one.test/")));
    // Both conditions are needed: the phase alone would hold at once, because the workspace is
    // running already, and the count alone could rise while the attach is still being finished.
    ASSERT_TRUE(waitUntil([&] { return safari.attaches() > attaches && !isWorking(coordinator.phase()); }))
        << coordinator.statusMessage().toStdString();

    EXPECT_TRUE(coordinator.candidateTargets().isEmpty()) << "no question";
    EXPECT_EQ(coordinator.phase(), WorkspacePhase::running) << coordinator.statusMessage().toStdString();
    const SimulatedMacState mac = state();
    ASSERT_FALSE(mac.inspectorWindows.isEmpty());
    EXPECT_EQ(mac.inspectorWindows.first().pageId, *two);
}

} // namespace
} // namespace sandlark::testing
