#include "app/AXWorkspaceArranger.h"
#include "app/SafariAXInspector.h"
#include "app/WorkspaceAutomationError.h"
#include "integration/SimulatedMacFixture.h"
#include "support/FakeHostWindow.h"
#include "support/QtPrinting.h"
#include "support/RunSync.h"

namespace sandlark {
namespace {

using testing::FakeHostWindow;
using testing::runSync;

class AXWorkspaceArrangerIntegrationTest : public testing::SimulatedMacFixture {
protected:
    AXWorkspaceArrangerIntegrationTest()
    {
        change([](SimulatedMacState& s) {
            s.simulatorRunning = true;
            s.device(iPhonePro)->shownInSimulator = true;
            s.device(QStringLiteral("A1B2C3D4-0002-4000-8000-000000000002"))->shownInSimulator = true;
        });
        const QList<SafariTarget> targets =
            runSync(scheduler, inspector.snapshotTargets(QStringLiteral("iPhone 16 Pro")));
        runSync(scheduler, inspector.attach(targets.first(), QStringLiteral("iPhone 16 Pro")));
    }

    const SimulatedDevice& pro() const
    {
        m_state = state();
        return *m_state.device(iPhonePro);
    }
    SimulatedInspectorWindow inspectorWindow() const { return state().inspectorWindows.value(0); }

    ManualScheduler scheduler;
    SafariAXInspector inspector{accessibility, applications, screens, scheduler};
    AXWorkspaceArranger arranger{accessibility, applications, screens, scheduler};
    std::shared_ptr<FakeHostWindow> control =
        std::make_shared<FakeHostWindow>(Rect{200, 300, 640, 480}, SimulatedScreenList(store).screens().first());

private:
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
    EXPECT_EQ(pro().windowPosition, (Point{382, 33}));
    EXPECT_EQ(pro().windowSize, (Size{448, 949}));
    EXPECT_EQ(inspectorWindow().position, (Point{838, 33}));
    EXPECT_EQ(inspectorWindow().size, (Size{674, 949}));
    EXPECT_EQ(state().device(QStringLiteral("A1B2C3D4-0002-4000-8000-000000000002"))->windowPosition, otherBefore);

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
    change([](SimulatedMacState& s) { s.simulatorRunning = false; });
    try {
        runSync(scheduler, arranger.tile(control, QStringLiteral("iPhone 16 Pro"), inspector.managedInspectorWindow(),
                                         ColumnRatios{}));
        ADD_FAILURE() << "the tiling succeeded";
    } catch (const WorkspaceAutomationError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("The Simulator window for iPhone 16 Pro could not be found."));
    }
    EXPECT_TRUE(control->frameChanges().isEmpty());
}

} // namespace
} // namespace sandlark
