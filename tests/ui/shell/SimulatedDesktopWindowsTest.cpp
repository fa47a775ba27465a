#include "ui/shell/SimulatedDesktopWindows.h"

#include "platform/simulated/SimulatedMacStore.h"
#include "support/QtPrinting.h"
#include "ui/shell/SimulatedWindowStandIn.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>

namespace sandlark {
namespace {

class SimulatedDesktopWindowsTest : public ::testing::Test {
public:
    SimulatedDesktopWindowsTest()
    {
        SimulatedMacState state = SimulatedMacState::defaults();
        state.simulatorRunning = true;
        state.safariRunning = true;
        // The reference points into the local state's list, so what is set through it below is
        // part of what store.write saves.
        SimulatedDevice& device = state.devices.first();
        device.state = QStringLiteral("Booted");
        device.shownInSimulator = true;
        device.windowPosition = Point{30, 40};
        device.windowSize = Size{400, 800};
        // The page is opened before the inspector window is listed, because that entry takes the
        // id of the device's first page.
        state.openPage(device, QStringLiteral("https://example.com/"));
        state.inspectorWindows.append({7,
                                       device.udid,
                                       device.pages.first().id,
                                       QStringLiteral("Web Inspector — example.com"),
                                       {440, 40},
                                       {600, 800}});
        store.write(state);
        udid = device.udid;
    }

    SimulatedWindowStandIn* window(const SimulatedDesktopWindows& windows, SimulatedWindowStandIn::Kind kind) const
    {
        for (SimulatedWindowStandIn* shown : windows.windows()) {
            if (shown->kind() == kind)
                return shown;
        }
        return nullptr;
    }

    // Declared before the store, whose path is made from it; members are destroyed in reverse, so
    // the folder outlives the store.
    QTemporaryDir folder;
    SimulatedMacStore store{folder.filePath(QStringLiteral("state.json"))};
    QString udid;
};

TEST_F(SimulatedDesktopWindowsTest, ShowsTheSimulatedWindowsWhereTheStatePutsThem)
{
    SimulatedDesktopWindows windows(store);
    windows.synchronize();
    ASSERT_EQ(windows.windows().size(), 2);
    // The state counts y from the top of the primary screen, while Qt counts it across the
    // desktop: a y of 40 on a screen whose top is 25 is expected at 65. The x is compared
    // unchanged.
    const int top = QGuiApplication::primaryScreen()->geometry().top();
    SimulatedWindowStandIn* simulator = window(windows, SimulatedWindowStandIn::Kind::simulatorDevice);
    ASSERT_NE(simulator, nullptr);
    EXPECT_TRUE(simulator->isVisible());
    EXPECT_EQ(simulator->frameGeometry(), QRect(30, top + 40, 400, 800));
    EXPECT_TRUE(simulator->windowTitle().startsWith(store.read().devices.first().name));
    SimulatedWindowStandIn* inspector = window(windows, SimulatedWindowStandIn::Kind::webInspector);
    ASSERT_NE(inspector, nullptr);
    EXPECT_EQ(inspector->frameGeometry(), QRect(440, top + 40, 600, 800));
    EXPECT_EQ(inspector->windowTitle(), "Web Inspector — example.com");
}

TEST_F(SimulatedDesktopWindowsTest, FollowsMovesAndClosesOfTheSimulatedWindows)
{
    SimulatedDesktopWindows windows(store);
    windows.synchronize();
    store.update([this](SimulatedMacState& state) {
        state.device(udid)->windowPosition = Point{100, 50};
        state.inspectorWindows.clear();
    });
    windows.synchronize();
    ASSERT_EQ(windows.windows().size(), 1);
    const int top = QGuiApplication::primaryScreen()->geometry().top();
    EXPECT_EQ(windows.windows().first()->frameGeometry().topLeft(), QPoint(100, top + 50));
}

TEST_F(SimulatedDesktopWindowsTest, ClosingAStandInClosesTheSimulatedWindow)
{
    SimulatedDesktopWindows windows(store);
    windows.synchronize();
    SimulatedWindowStandIn* inspector = window(windows, SimulatedWindowStandIn::Kind::webInspector);
    ASSERT_NE(inspector, nullptr);
    inspector->close();
    EXPECT_TRUE(store.read().inspectorWindows.isEmpty());
    windows.synchronize();
    EXPECT_EQ(windows.windows().size(), 1);
}

} // namespace
} // namespace sandlark
