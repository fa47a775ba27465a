/*
 * Runs the window arranger against a simulated Mac and checks where the control window, the
 * Simulator's windows and the Safari inspectors end up, and that restore() puts them back. The
 * fixture attaches an inspector to the first device; a test then alters the Mac through change(),
 * tiles, and reads the outcome from state(). Two coordinate systems meet here: the control
 * window's frame is measured from the bottom of the screen, the positions in the state from its
 * top.
 */
#include "app/AXSupport.h"
#include "app/AXWorkspaceArranger.h"
#include "app/SafariAXInspector.h"
#include "app/WorkspaceAutomationError.h"
#include "core/DeviceRowLayout.h"
#include "integration/SimulatedMacFixture.h"
#include "support/FakeHostWindow.h"
#include "support/FrameChecks.h"
#include "support/QtPrinting.h"
#include "support/RunSync.h"

#include <algorithm>

namespace sandlark {
namespace {

using testing::FakeHostWindow;
using testing::runSync;

class AXWorkspaceArrangerIntegrationTest : public testing::SimulatedMacFixture {
protected:
    AXWorkspaceArrangerIntegrationTest()
    {
        // Two device windows are shown, so the arranger has to find the right one, and a test can
        // see that the other stays where it was.
        change([](SimulatedMacState& s) {
            s.simulatorRunning = true;
            s.device(iPhonePro)->shownInSimulator = true;
            s.device(QStringLiteral("A1B2C3D4-0002-4000-8000-000000000002"))->shownInSimulator = true;
        });
        // The call to first() below needs a non-empty list, so the simulated Mac has to start with
        // a page open on this device.
        const QList<SafariTarget> targets =
            runSync(scheduler, inspector.snapshotTargets(QStringLiteral("iPhone 16 Pro")));
        runSync(scheduler, inspector.attach(targets.first(), QStringLiteral("iPhone 16 Pro")));
    }

    // The reference points into m_state, which the next call overwrites. Copy whatever has to last
    // longer, as the tiling test does with the position and size. The device must exist in the
    // state.
    const SimulatedDevice& pro() const
    {
        m_state = state();
        return *m_state.device(iPhonePro);
    }
    // With no inspector open, value(0) gives a default window instead of failing.
    SimulatedInspectorWindow inspectorWindow() const { return state().inspectorWindows.value(0); }

    // Stands before the inspector and the arranger, which are constructed with it: members are
    // built in the order of their declaration.
    ManualScheduler scheduler;
    SafariAXInspector inspector{accessibility, applications, screens, scheduler};
    AXWorkspaceArranger arranger{accessibility, applications, screens, scheduler};
    std::shared_ptr<FakeHostWindow> control =
        std::make_shared<FakeHostWindow>(Rect{200, 300, 640, 480}, SimulatedScreenList(store).screens().first());

private:
    // Mutable so that pro(), which is const, can refresh it.
    mutable SimulatedMacState m_state;
};

TEST_F(AXWorkspaceArrangerIntegrationTest, TilesTheDevicesWindowAndTheInspectorThenPutsThemBack)
{
    const Point simulatorBefore = pro().windowPosition;
    const Size simulatorSizeBefore = pro().windowSize;
    const SimulatedInspectorWindow inspectorBefore = inspectorWindow();
    const Point otherBefore = state().device(QStringLiteral("A1B2C3D4-0002-4000-8000-000000000002"))->windowPosition;

    runSync(scheduler, arranger.tile(control, QStringLiteral("iPhone 16 Pro"), inspector.managedInspectorWindow(),
                                     ColumnRatios{}));

    // Visible frame 1512 × 949 at the bottom of a 982-point screen: 33 points of menu bar above it.
    EXPECT_EQ(control->frame(), (Rect{0, 0, 374, 949}));
    // The three columns fill the width with gaps of 8 points: 374 + 8 = 382, then 382 + 448 + 8 =
    // 838, and 838 + 674 = 1512.
    EXPECT_EQ(pro().windowPosition, (Point{382, 33}));
    EXPECT_EQ(pro().windowSize, (Size{448, 949}));
    EXPECT_EQ(inspectorWindow().position, (Point{838, 33}));
    EXPECT_EQ(inspectorWindow().size, (Size{674, 949}));
    EXPECT_EQ(state().device(QStringLiteral("A1B2C3D4-0002-4000-8000-000000000002"))->windowPosition, otherBefore);

    // A second tiling before restore() shows that the frames kept are those from before the first
    // tiling, not the tiled ones it left behind.
    runSync(scheduler, arranger.tile(control, QStringLiteral("iPhone 16 Pro"), inspector.managedInspectorWindow(),
                                     ColumnRatios{1, 1, 1}));
    runSync(scheduler, arranger.restore());

    EXPECT_EQ(control->frame(), (Rect{200, 300, 640, 480}));
    EXPECT_EQ(pro().windowPosition, simulatorBefore);
    EXPECT_EQ(pro().windowSize, simulatorSizeBefore);
    EXPECT_EQ(inspectorWindow().position, inspectorBefore.position);
    EXPECT_EQ(inspectorWindow().size, inspectorBefore.size);
}

TEST_F(AXWorkspaceArrangerIntegrationTest, ASimulatorThatIsNotRunningIsReported)
{
    // Stopped only now, since the fixture has already attached with the Simulator running.
    change([](SimulatedMacState& s) { s.simulatorRunning = false; });
    try {
        runSync(scheduler, arranger.tile(control, QStringLiteral("iPhone 16 Pro"), inspector.managedInspectorWindow(),
                                         ColumnRatios{}));
        ADD_FAILURE() << "the tiling succeeded";
    } catch (const WorkspaceAutomationError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("The Simulator window for iPhone 16 Pro could not be found."));
    }
    // A tiling that fails must leave the control window alone, so the missing device window has to
    // be noticed before anything is moved.
    EXPECT_TRUE(control->frameChanges().isEmpty());
}

// A 1440 × 900 screen with 25 points of menu bar, and a larger one to its right.
const SimulatedScreen smallLaptop{QStringLiteral("Built-in"), {0, 0, 1440, 900}, {0, 0, 1440, 875}};
// Begins at x 1440, just where the first screen ends, and also loses 25 points at the top (1080 −
// 1055).
const SimulatedScreen sideDisplay{QStringLiteral("Side"), {1440, 0, 1920, 1080}, {1440, 0, 1920, 1055}};
// The second device that the fixture already shows.
const QString iPhone = QStringLiteral("A1B2C3D4-0002-4000-8000-000000000002");
const QString iPad = QStringLiteral("A1B2C3D4-0003-4000-8000-000000000003");

TEST_F(AXWorkspaceArrangerIntegrationTest, ThreeAttachedDevicesAreTiledApartOnOneOrTwoScreensAndPutBack)
{
    // Each of the two further devices gets one page, which the check for exactly one target below
    // relies on.
    change([](SimulatedMacState& s) {
        for (const QString& udid : {iPhone, iPad}) {
            s.device(udid)->state = QStringLiteral("Booted");
            s.device(udid)->shownInSimulator = true;
        }
        s.openPage(*s.device(iPhone), QStringLiteral("https://example.com/phone"));
        s.openPage(*s.device(iPad), QStringLiteral("https://example.com/tablet"));
    });
    // The first device was attached by the fixture.
    const QStringList names{QStringLiteral("iPhone 16 Pro"), QStringLiteral("iPhone 16"),
                            QStringLiteral("iPad Air 11-inch (M2)")};
    for (const QString& name : names.mid(1)) {
        const QList<SafariTarget> targets = runSync(scheduler, inspector.snapshotTargets(name));
        ASSERT_EQ(targets.size(), 1) << name.toStdString();
        runSync(scheduler, inspector.attach(targets.first(), name));
    }
    QList<DeviceWindows> devices;
    for (const QString& name : names) {
        ASSERT_TRUE(inspector.inspectorWindowFor(name)) << name.toStdString();
        // These window handles are taken once and serve every case below, so they have to stay
        // valid through each tiling and restore.
        devices.append({name, inspector.inspectorWindowFor(name)});
    }
    ASSERT_EQ(state().inspectorWindows.size(), 3) << "one inspector per device, none closed";

    struct Case {
        const char* name;
        QList<SimulatedScreen> screens;
        QList<Size> sizes; // the Simulator's windows, in the devices' order
        bool scaledDown;     // too large for any tiling at their size: all made smaller alike
    };
    const QList<Size> halfSize{{201, 437}, {197, 426}, {410, 590}};
    const QList<Size> tall{{300, 650}, {290, 630}, {420, 640}};
    const QList<Size> fullSize{{402, 874}, {402, 874}, {820, 1180}};
    // On the 1440 × 875 visible area, the half-size row leaves 875 − 590 = 285 points of height
    // for inspectors, the tall one only 875 − 650 = 225, before any gaps. The full-size windows
    // cannot fit: 402 + 402 + 820 = 1624 points is too wide and 1180 too high, so their scale can
    // be at most 875 / 1180, about 0.74.
    const QList<Case> cases{
        {"inspectors below the row", {smallLaptop}, halfSize, false},
        {"inspectors below the row, second screen unused", {smallLaptop, sideDisplay}, halfSize, false},
        {"inspectors on the second screen", {smallLaptop, sideDisplay}, tall, false},
        {"full-size windows on one screen", {smallLaptop}, fullSize, true},
    };
    // In the same order as names and each case's sizes, so one index means the same device in all
    // three.
    const QList<QString> udids{iPhonePro, iPhone, iPad};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        change([&c, &udids](SimulatedMacState& s) {
            s.screens = c.screens;
            for (qsizetype i = 0; i < udids.size(); ++i)
                s.device(udids[i])->windowSize = c.sizes[i];
        });
        // The fake window got its screen when the fixture was built and has to be given the case's
        // first screen.
        control->setScreen(SimulatedScreenList(store).screens().first());
        // Taken after the case's sizes are set, so restore() is measured against them and not
        // against the previous case.
        const SimulatedMacState before = state();

        runSync(scheduler, arranger.tileDevices(control, devices, ColumnRatios{}));

        const SimulatedMacState tiled = state();
        const double top = c.screens.first().frame.maxY(); // flips the state's top-left coordinates
        QList<std::pair<QString, Rect>> frames{{QStringLiteral("controls"), *control->frame()}};
        // Measured on the first device only; the loop below holds the width and height of each
        // device to this same factor, which also proves that proportions are kept.
        const double scale = tiled.device(udids[0])->windowSize.width / c.sizes[0].width;
        if (c.scaledDown) {
            EXPECT_LT(scale, 1.0);
            EXPECT_GE(scale, DeviceRowLayout::minimumDeviceScale);
        } else {
            // Exact comparison works because an untouched width is divided by itself.
            EXPECT_EQ(scale, 1.0);
        }
        for (qsizetype i = 0; i < udids.size(); ++i) {
            const SimulatedDevice& device = *tiled.device(udids[i]);
            EXPECT_NEAR(device.windowSize.width, c.sizes[i].width * scale, 1e-9) << names[i].toStdString();
            EXPECT_NEAR(device.windowSize.height, c.sizes[i].height * scale, 1e-9) << names[i].toStdString();
            const Point at = device.windowPosition;
            const Size size = device.windowSize;
            // Turns a top edge into a bottom one to match the control window's frame: on a
            // 900-point screen, a window at y 25 that is 590 high has its lower edge at 900 − 25 −
            // 590 = 285.
            frames.append({names[i], Rect{at.x, top - at.y - size.height, size.width, size.height}});
        }
        for (qsizetype i = 0; i < tiled.inspectorWindows.size(); ++i) {
            const SimulatedInspectorWindow& window = tiled.inspectorWindows[i];
            frames.append({window.title, Rect{window.position.x, top - window.position.y - window.size.height,
                                              window.size.width, window.size.height}});
        }
        for (qsizetype a = 0; a < frames.size(); ++a) {
            // A window has to lie wholly within one screen's visible part; one that straddles two
            // screens or reaches under the menu bar fails.
            const bool onAScreen = std::any_of(c.screens.begin(), c.screens.end(), [&](const SimulatedScreen& screen) {
                return sandlark::testing::frameInside(frames[a].second, screen.visibleFrame);
            });
            EXPECT_TRUE(onAScreen) << frames[a].first.toStdString();
            // Starting at a + 1 compares each pair once and no window with itself: the control
            // window, three devices and three inspectors make 21 pairs.
            for (qsizetype b = a + 1; b < frames.size(); ++b)
                EXPECT_FALSE(sandlark::testing::framesOverlap(frames[a].second, frames[b].second))
                    << frames[a].first.toStdString() << " and " << frames[b].first.toStdString();
        }

        runSync(scheduler, arranger.restore());
        const SimulatedMacState restored = state();
        EXPECT_EQ(control->frame(), (Rect{200, 300, 640, 480}));
        for (const QString& udid : udids) {
            EXPECT_EQ(restored.device(udid)->windowPosition, before.device(udid)->windowPosition);
            EXPECT_EQ(restored.device(udid)->windowSize, before.device(udid)->windowSize);
        }
        EXPECT_EQ(restored.inspectorWindows, before.inspectorWindows);
    }
}

} // namespace
} // namespace sandlark
