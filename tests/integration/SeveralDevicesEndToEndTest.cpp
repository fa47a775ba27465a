// A workspace of three devices, end to end: the real coordinator, simulator service, Safari inspector and
// window arranger against the simulated Mac, on the Qt event loop.
#include "integration/SimulatedWorkspaceFixture.h"

#include "integration/CountingSafari.h"
#include "platform/simulated/SimulatedMacUser.h"
#include "support/FakeHostWindow.h"
#include "support/FrameChecks.h"
#include "support/QtPrinting.h"
#include "support/RunSync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace sandlark::testing {
namespace {

const QString proUdid = QStringLiteral("A1B2C3D4-0001-4000-8000-000000000001");
const QString plainUdid = QStringLiteral("A1B2C3D4-0002-4000-8000-000000000002");
const QString ipadUdid = QStringLiteral("A1B2C3D4-0003-4000-8000-000000000003");
// The order matters: useScreens pairs sizes with these IDs by index, and the first test expects
// the attachments in this order.
const QStringList threeUdids{proUdid, plainUdid, ipadUdid};

// Each screen has its full frame and then its visible frame, with y growing upwards: here the
// visible area ends at 875 of 900, 25 points below the top. The side display starts at x = 1440,
// where the laptop ends.
const SimulatedScreen laptop{QStringLiteral("Built-in"), {0, 0, 1440, 900}, {0, 0, 1440, 875}};
const SimulatedScreen sideDisplay{QStringLiteral("Side"), {1440, 0, 1920, 1080}, {1440, 0, 1920, 1055}};

// The arranger, noting the Mac as it was just before its first tiling: what a stop must put back.
class NotingArranger final : public WorkspaceArranging {
public:
    NotingArranger(WorkspaceArranging& inner, std::function<void()> beforeFirstTiling)
        : m_inner(inner), m_beforeFirstTiling(std::move(beforeFirstTiling))
    {
    }
    int tilings() const { return m_tilings; }

    Task<void> tile(std::shared_ptr<HostWindow> controlWindow, QString simulatorDeviceName,
                    std::optional<AccessibilityElement> inspectorWindow, ColumnRatios ratios) override
    {
        // This method is no coroutine: it calls note() at once and then hands back the inner
        // arranger's task, so the state is noted before that task can have moved a window.
        note();
        return m_inner.tile(std::move(controlWindow), std::move(simulatorDeviceName), std::move(inspectorWindow),
                            ratios);
    }
    Task<void> tileDevices(std::shared_ptr<HostWindow> controlWindow, QList<DeviceWindows> devices,
                           ColumnRatios ratios) override
    {
        note();
        return m_inner.tileDevices(std::move(controlWindow), std::move(devices), ratios);
    }
    // A restore is passed on uncounted, so the first tiling stays the first even after a stop.
    Task<void> restore() override { return m_inner.restore(); }

private:
    void note()
    {
        // The count is raised on every tiling, but only the call that finds it at 0 runs the
        // callback; later tilings leave the noted state as it is.
        if (m_tilings++ == 0)
            m_beforeFirstTiling();
    }

    WorkspaceArranging& m_inner;
    std::function<void()> m_beforeFirstTiling;
    int m_tilings = 0;
};

// Puts recording wrappers around the inspector and the arranger and hands them to the coordinator.
// A test sets the screens first, then starts the three devices; startThree builds the control
// window from the first screen, so useScreens has to come before it.
class SeveralDevicesEndToEndTest : public SimulatedWorkspaceFixture {
protected:
    SimulatedMacState state() const { return store.read(); }
    // A window's frame in window-system coordinates, from its accessibility (top-left) position and size.
    Rect systemFrame(const SimulatedMacState& mac, Point position, Size size) const
    {
        // Accessibility measures down from the top of the first screen, the window system up from
        // its bottom. With a 900-point screen, a 600-point window at y = 25 gets 900 - 25 - 600 =
        // 275 as its lower edge. The first screen's height serves for windows on the second screen
        // too.
        const double primaryHeight = mac.screens.first().frame.maxY();
        return {position.x, primaryHeight - position.y - size.height, size.width, size.height};
    }
    // The result points into mac, so the caller must keep that state alive while using it. It is
    // null when no inspector is open on the device, and the first one found if there are several.
    const SimulatedInspectorWindow* inspectorOn(const SimulatedMacState& mac, const QString& udid) const
    {
        const auto found = std::find_if(mac.inspectorWindows.cbegin(), mac.inspectorWindows.cend(),
                                        [&udid](const SimulatedInspectorWindow& window) {
                                            return window.deviceUdid == udid;
                                        });
        return found == mac.inspectorWindows.cend() ? nullptr : &*found;
    }

    // The screens, and the sizes the user gave the three devices' Simulator windows.
    void useScreens(const QList<SimulatedScreen>& list, const QList<Size>& sizes)
    {
        // Screens and sizes change in one update. The list of sizes may be shorter than threeUdids
        // but not longer, as its index is used for both.
        store.update([&list, &sizes](SimulatedMacState& mac) {
            mac.screens = list;
            for (qsizetype i = 0; i < sizes.size(); ++i)
                mac.device(threeUdids[i])->windowSize = sizes[i];
        });
    }

    void startThree()
    {
        window = std::make_shared<FakeHostWindow>(controlFrameBefore, screens.screens().first());
        coordinator.setControlWindow(window);
        runOnEventLoop(coordinator.checkSetupAndRefreshDevices());
        coordinator.setWorkspaceDeviceIDs(threeUdids);
        coordinator.setUrlInput(QStringLiteral("example.com"));
        runOnEventLoop(coordinator.startWorkspace());
    }

    // Three devices attached, each to its own page, and every window whole on a screen, none over another.
    void expectThreeTiledApart()
    {
        // A failed ASSERT ends only this helper, not the calling test, so the test's later checks
        // still run.
        ASSERT_EQ(coordinator.phase(), WorkspacePhase::running) << coordinator.statusMessage().toStdString();
        const SimulatedMacState mac = state();
        ASSERT_EQ(mac.inspectorWindows.size(), 3);
        QList<std::pair<QString, Rect>> tiled{{QStringLiteral("controls"), *window->frame()}};
        for (const QString& udid : threeUdids) {
            const SimulatedDevice& device = *mac.device(udid);
            EXPECT_EQ(device.state, "Booted");
            EXPECT_TRUE(device.shownInSimulator);
            ASSERT_EQ(device.pages.size(), 1) << device.name.toStdString();
            const SimulatedInspectorWindow* inspector = inspectorOn(mac, udid);
            ASSERT_NE(inspector, nullptr) << device.name.toStdString();
            EXPECT_EQ(inspector->pageId, device.pages.first().id);
            tiled.append({device.name, systemFrame(mac, device.windowPosition, device.windowSize)});
            tiled.append({device.name + QStringLiteral(" inspector"),
                          systemFrame(mac, inspector->position, inspector->size)});
        }
        // Control window, three devices and three inspectors make 7 frames; starting b at a + 1
        // compares each pair once, 21 in all. A window must fit inside one screen, so one that
        // straddles two fails.
        for (qsizetype a = 0; a < tiled.size(); ++a) {
            const bool onAScreen = std::any_of(mac.screens.cbegin(), mac.screens.cend(),
                                               [&](const SimulatedScreen& screen) {
                                                   return frameInside(tiled[a].second, screen.visibleFrame);
                                               });
            EXPECT_TRUE(onAScreen) << tiled[a].first.toStdString();
            for (qsizetype b = a + 1; b < tiled.size(); ++b)
                EXPECT_FALSE(framesOverlap(tiled[a].second, tiled[b].second))
                    << tiled[a].first.toStdString() << " and " << tiled[b].first.toStdString();
        }
    }

    // After a stop, every window stands where it stood before the first tiling.
    void expectStopRestoresEveryWindow()
    {
        ASSERT_TRUE(beforeTiling);
        coordinator.stopWorkspace();
        EXPECT_EQ(coordinator.phase(), WorkspacePhase::idle);
        EXPECT_EQ(window->frame(), controlFrameBefore);
        // The other applications' windows follow from the arranger's worker, whose calls take effect in order.
        runOnEventLoop(arranger.restore());
        const SimulatedMacState mac = state();
        for (const QString& udid : threeUdids) {
            EXPECT_EQ(mac.device(udid)->windowPosition, beforeTiling->device(udid)->windowPosition);
            EXPECT_EQ(mac.device(udid)->windowSize, beforeTiling->device(udid)->windowSize);
        }
        // The inspectors are attached before the tiling, so the noted state already holds them.
        // Comparing the whole lists means a stop must put them back in place but leave them open
        // on their pages.
        EXPECT_EQ(mac.inspectorWindows, beforeTiling->inspectorWindows);
    }

    const Rect controlFrameBefore{100, 100, 640, 480};
    std::shared_ptr<FakeHostWindow> window;
    std::optional<SimulatedMacState> beforeTiling;
    CountingSafari safari{inspector};
    // The lambda writes beforeTiling, so that member has to be declared above to exist for as long
    // as the arranger does.
    NotingArranger notingArranger{arranger, [this] { beforeTiling = state(); }};
    // Gets the two wrappers in place of the objects they wrap and comes last, so it is destroyed
    // before them.
    WorkspaceCoordinator coordinator{simulator,  safari,    notingArranger,
                                     probe,      profiles,  locations,
                                     {scheduler, accessibility, applications, places}};
};

TEST_F(SeveralDevicesEndToEndTest, ThreeDevicesStartTiledApartOnOneScreenAndAStopPutsEveryWindowBack)
{
    useScreens({laptop}, {{280, 600}, {270, 580}, {300, 400}});

    startThree();

    expectThreeTiledApart();
    // The exact list shows one attach for each device, in the order of threeUdids; a retry or a
    // second attach would add a name.
    EXPECT_EQ(safari.attachedOn(), (QStringList{"iPhone 16 Pro", "iPhone 16", "iPad Air 11-inch (M2)"}));
    QStringList lines;
    for (const WorkspaceCoordinator::DeviceRunStatus& status : coordinator.deviceStatuses())
        lines.append(status.deviceName + QStringLiteral(": ") + status.text);
    EXPECT_EQ(lines, (QStringList{"iPhone 16 Pro: running", "iPhone 16: running", "iPad Air 11-inch (M2): running"}));
    expectStopRestoresEveryWindow();
}

TEST_F(SeveralDevicesEndToEndTest, ThreeTallDevicesStartTiledApartOverTwoScreens)
{
    // Even the two shortest windows, 690 and 700 points, need 1390 when stacked, more than either
    // screen shows, so no two devices can stand one above the other.
    useScreens({laptop, sideDisplay}, {{330, 700}, {320, 710}, {340, 690}});

    startThree();

    expectThreeTiledApart();
    const SimulatedMacState mac = state();
    const bool secondScreenUsed = std::any_of(mac.inspectorWindows.cbegin(), mac.inspectorWindows.cend(),
                                              [&](const SimulatedInspectorWindow& inspector) {
                                                  return frameInside(systemFrame(mac, inspector.position, inspector.size),
                                                                sideDisplay.visibleFrame);
                                              });
    EXPECT_TRUE(secondScreenUsed) << "the devices fill the first screen's height";
    expectStopRestoresEveryWindow();
}

TEST_F(SeveralDevicesEndToEndTest, ANewPageOnOneDeviceReattachesThatDeviceOnly)
{
    useScreens({laptop}, {{280, 600}, {270, 580}, {300, 400}});
    startThree();
    ASSERT_EQ(coordinator.phase(), WorkspacePhase::running) << coordinator.statusMessage().toStdString();
    const SimulatedMacState before = state();
    // These counts are baselines: the checks at the end look only at what happened after the new
    // page opened.
    const qsizetype attaches = safari.attachedOn().size();
    const int tilings = notingArranger.tilings();

    SimulatedMacUser user(store);
    const std::optional<qint64> later =
        user.openPage(plainUdid, QStringLiteral("http://example.com/later"), QStringLiteral("Later page"));
    ASSERT_TRUE(later);
    // The test calls nothing on the coordinator to announce the page; it must notice it during
    // this wait. Page and phase are tested together, so the wait does not end midway through the
    // reattachment.
    ASSERT_TRUE(waitUntil([&] {
        const SimulatedMacState now = state();
        const SimulatedInspectorWindow* plain = inspectorOn(now, plainUdid);
        return plain && plain->pageId == *later && coordinator.phase() == WorkspacePhase::running;
    })) << coordinator.statusMessage().toStdString();

    EXPECT_EQ(safari.attachedOn().mid(attaches), QStringList{"iPhone 16"});
    EXPECT_GT(notingArranger.tilings(), tilings) << "tiled again";
    const SimulatedMacState mac = state();
    for (const QString& udid : {proUdid, ipadUdid}) {
        ASSERT_NE(inspectorOn(mac, udid), nullptr);
        // An unchanged window ID rules out an inspector that was closed and opened again on the
        // same page.
        EXPECT_EQ(inspectorOn(mac, udid)->id, inspectorOn(before, udid)->id) << "left alone";
        EXPECT_EQ(inspectorOn(mac, udid)->pageId, inspectorOn(before, udid)->pageId) << "left alone";
    }
    EXPECT_EQ(coordinator.statusMessage(), "Workspace running");
}

TEST_F(SeveralDevicesEndToEndTest, AStartClosesTheInspectorsItOpenedForTheDevicesItLeavesOut)
{
    useScreens({laptop}, {{280, 600}, {270, 580}, {300, 400}});
    startThree();
    ASSERT_EQ(coordinator.phase(), WorkspacePhase::running) << coordinator.statusMessage().toStdString();

    // The cases build on each other: the first goes from three inspectors to two, and the second
    // from those two to the iPad alone, so both must close and a new one must open.
    const struct {
        const char* name;
        QStringList devices;
    } starts[] = {
        {"two of the three", {proUdid, plainUdid}},
        {"the third alone", {ipadUdid}},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.name);
        // A stop leaves the inspectors open, so closing the ones no longer wanted falls to the
        // following start.
        coordinator.stopWorkspace();
        coordinator.setWorkspaceDeviceIDs(start.devices);
        runOnEventLoop(coordinator.startWorkspace());
        ASSERT_EQ(coordinator.phase(), WorkspacePhase::running) << coordinator.statusMessage().toStdString();

        const SimulatedMacState mac = state();
        EXPECT_EQ(mac.inspectorWindows.size(), start.devices.size());
        for (const QString& udid : threeUdids)
            EXPECT_EQ(inspectorOn(mac, udid) != nullptr, start.devices.contains(udid)) << udid.toStdString();
    }
}

TEST_F(SeveralDevicesEndToEndTest, APageRulePicksThePageOnOneDeviceWithNoQuestion)
{
    useScreens({laptop}, {{280, 600}, {270, 580}, {300, 400}});
    // The rule does not match the example.com page of the start, so it comes into play only with
    // the iPad's new tabs.
    coordinator.setPageRules({{QStringLiteral("https://two.test/*")}});
    startThree();
    ASSERT_EQ(coordinator.phase(), WorkspacePhase::running) << coordinator.statusMessage().toStdString();
    const qsizetype attaches = safari.attachedOn().size();

    // Two tabs at once on the iPad: without the rule the monitor would ask about it.
    SimulatedMacUser user(store);
    // The matching tab opens first, so a choice of the newest page would pick the other one.
    const auto two = user.openPage(ipadUdid, QStringLiteral("https://two.test/cart"));
    ASSERT_TRUE(two);
    ASSERT_TRUE(user.openPage(ipadUdid, QStringLiteral("https://one.test/")));
    ASSERT_TRUE(waitUntil([&] {
        return safari.attachedOn().size() > attaches && coordinator.phase() == WorkspacePhase::running;
    })) << coordinator.statusMessage().toStdString();

    EXPECT_TRUE(coordinator.candidateTargets().isEmpty()) << "no question";
    EXPECT_EQ(safari.attachedOn().mid(attaches), QStringList{"iPad Air 11-inch (M2)"});
    const SimulatedInspectorWindow* ipad = inspectorOn(state(), ipadUdid);
    ASSERT_NE(ipad, nullptr);
    EXPECT_EQ(ipad->pageId, *two);
}

} // namespace
TEST_F(SeveralDevicesEndToEndTest, APlaceAndARouteGoToEveryRunningDeviceAtOnce)
{
    useScreens({laptop}, {{280, 600}, {270, 580}, {300, 400}});
    startThree();
    ASSERT_EQ(coordinator.phase(), WorkspacePhase::running) << coordinator.statusMessage().toStdString();
    // With this target, one call has to reach all three devices; the state of each is then read
    // separately.
    coordinator.setLocationTarget(WorkspaceLocation::Target::allDevices);

    coordinator.selectLocation({48.8584, 2.2945}, QStringLiteral("Eiffel Tower"), true);
    runOnEventLoop(coordinator.setLocationOnSimulator());
    EXPECT_EQ(coordinator.statusMessage(), "Set location on iPhone 16 Pro, iPhone 16 and iPad Air 11-inch (M2)");
    for (const QString& udid : threeUdids)
        EXPECT_EQ(state().device(udid)->location, "48.8584,2.2945") << udid.toStdString();

    coordinator.setRouteDraft(Route{{{41.3851, 2.1734}, {41.39, 2.17}}});
    runOnEventLoop(coordinator.startRouteOnSimulator());
    ASSERT_TRUE(coordinator.activeRoute()) << coordinator.statusMessage().toStdString();
    EXPECT_EQ(coordinator.activeRoute()->devices.size(), 3);
    for (const QString& udid : threeUdids)
        EXPECT_TRUE(state().device(udid)->route) << udid.toStdString();

    // This device alone: the route ends on it, the others go on.
    coordinator.setLocationTarget(WorkspaceLocation::Target::deviceInUse);
    // Clearing acts on the device in use alone, so the active route survives with 3 - 1 = 2
    // devices, and that device's route is gone from the Mac's state as well.
    runOnEventLoop(coordinator.clearRouteOnSimulator());
    ASSERT_TRUE(coordinator.activeRoute());
    EXPECT_FALSE(coordinator.activeRoute()->runsOn(coordinator.deviceInUse()->udid));
    EXPECT_EQ(coordinator.activeRoute()->devices.size(), 2);
    EXPECT_FALSE(state().device(coordinator.deviceInUse()->udid)->route);
}

} // namespace sandlark::testing
