/*
 * Checks that AXWorkspaceArranger puts the control window, the simulator windows and the inspector
 * windows side by side, and that restore() gives them back the frames they had before the first
 * tiling. Tilings and restores are tasks on a manual scheduler, so a test decides what happens
 * between their steps, while accessibility writes run on a worker. One arranger lives through a
 * whole test, because the saved frames pass from tile() to restore() inside it. A second fixture
 * repeats the main checks for several devices at once. Control window frames count from the bottom
 * left, AXPosition from the top left of the first screen.
 */
#include "app/AXWorkspaceArranger.h"
#include "app/WorkspaceAutomationError.h"
#include "core/DeviceRowLayout.h"
#include "support/AccessibilityBackend.h"
#include "support/FakeAccessibility.h"
#include "support/FakeApplicationServices.h"
#include "support/FakeHostWindow.h"
#include "support/FakeScreenList.h"
#include "support/FrameChecks.h"
#include "support/QtPrinting.h"
#include "support/RunSync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <future>
#include <utility>

namespace sandlark {
namespace {

using testing::AccessibilityBackend;
using testing::AccessibilityBackendKind;
using testing::FakeAccessibility;
using testing::FakeApplicationServices;
using testing::FakeHostWindow;
using testing::FakeScreenList;
using testing::runSync;
using Kind = WorkspaceAutomationError::Kind;

const QString simulatorBundle = QStringLiteral("com.apple.iphonesimulator");
// The shares of the control, simulator and inspector columns, in this order; they add up to 1.
const ColumnRatios defaultRatios{0.25, 0.3, 0.45};
// The primary screen: 1512 × 982 points, 25 points of menu bar at the top.
const Screen laptop{QStringLiteral("Built-in"), Rect{0, 0, 1512, 982}, Rect{0, 0, 1512, 957}};
// Stands to the right of the laptop and is taller, so both the x of 1512 and the visible height of
// 1415 show that a window was tiled here and not on the laptop.
const Screen external{QStringLiteral("External"), Rect{1512, 0, 2560, 1440}, Rect{1512, 0, 2560, 1415}};

// Another backend's calls, except that the first write first runs `beforeFirstWrite` (on the calling thread).
class PausingAccessibility final : public AccessibilityApi {
public:
    // Keeps a reference, so the backend has to outlive this object and any arranger that uses it.
    explicit PausingAccessibility(AccessibilityApi& backend) : m_backend(backend) {}

    std::function<void()> beforeFirstWrite;

    bool isProcessTrusted() const override { return m_backend.isProcessTrusted(); }
    bool isProcessTrustedWithOptions(bool prompt) override { return m_backend.isProcessTrustedWithOptions(prompt); }
    AccessibilityElement applicationElement(qint64 processIdentifier) override
    {
        return m_backend.applicationElement(processIdentifier);
    }
    std::optional<AccessibilityValue> copyAttributeValue(const AccessibilityElement& element,
                                                         const QString& attribute) override
    {
        return m_backend.copyAttributeValue(element, attribute);
    }
    bool setAttributeValue(const AccessibilityElement& element, const QString& attribute,
                           const AccessibilityValue& value) override
    {
        // The hook is taken out before it is run, so later writes go straight through and a write
        // made by the hook itself would not run it again.
        if (const std::function<void()> pause = std::exchange(beforeFirstWrite, {}))
            pause();
        return m_backend.setAttributeValue(element, attribute, value);
    }
    bool performAction(const AccessibilityElement& element, const QString& action) override
    {
        return m_backend.performAction(element, action);
    }
    // Passed on so that handles of the same element hash alike, with or without this wrapper.
    quint64 elementHash(const AccessibilityElement& element) const override { return m_backend.elementHash(element); }

private:
    AccessibilityApi& m_backend;
};

class AXWorkspaceArrangerTest : public ::testing::TestWithParam<AccessibilityBackendKind> {
protected:
    // The iPad is listed first, so it is the one a fallback to the first window picks. The
    // iPhone's title is in capitals and ends in the system's version, so finding "iPhone 16 Pro"
    // takes a match that ignores case and allows more text. The inspector is not among the
    // simulator's windows; tests hand it to tile() themselves.
    void SetUp() override
    {
        screens.setScreens({laptop, external});
        simulatorApp = accessibility.createElement(QStringLiteral("Simulator"));
        accessibility.registerApplication(7, simulatorApp);
        applications.addRunningApplication({7, simulatorBundle});
        ipadWindow = accessibility.createWindow(QStringLiteral("iPad Air 13-inch (M2)"), {40, 60}, {820, 1180});
        iphoneWindow = accessibility.createWindow(QStringLiteral("IPHONE 16 Pro – iOS 18.2"), {500, 80}, {400, 870});
        accessibility.setAttribute(simulatorApp, QStringLiteral("AXWindows"),
                                   QList<AccessibilityElement>{ipadWindow, iphoneWindow});
        inspector = accessibility.createWindow(QStringLiteral("Web Inspector — localhost"), {900, 100}, {600, 500});
    }

    // Screens and running applications are asked on the UI thread only, as the real ones must be.
    void TearDown() override
    {
        EXPECT_FALSE(screens.readOffItsThread());
        EXPECT_FALSE(applications.readOffItsThread());
    }

    // Reads through an AXSupport of the test's own, in the coordinates the control window and the
    // screens use. It gives nothing while trust is withdrawn.
    std::optional<Rect> frameOf(const AccessibilityElement& element) const { return support.frame(element); }

    // Runs the task to its end on the scheduler; an error thrown by the tiling comes out of this
    // call, which tileFailure() relies on.
    void tile(std::shared_ptr<HostWindow> window, const QString& deviceName,
              std::optional<AccessibilityElement> inspectorWindow, const ColumnRatios& ratios)
    {
        runSync(scheduler, arranger.tile(std::move(window), deviceName, std::move(inspectorWindow), ratios));
    }
    void restore() { runSync(scheduler, arranger.restore()); }

    WorkspaceAutomationError::Kind tileFailure(const QString& deviceName,
                                               std::optional<AccessibilityElement> inspectorWindow)
    {
        try {
            tile(control, deviceName, inspectorWindow, defaultRatios);
        } catch (const WorkspaceAutomationError& error) {
            return error.kind();
        }
        // The kind returned below is one that no test here expects, so the caller's comparison
        // fails too and a tiling that succeeds cannot pass for the right failure.
        ADD_FAILURE() << "tile did not fail";
        return Kind::safariCouldNotLaunch;
    }

    // Counts writes instead of comparing frames, so writing a window's old position again would be
    // noticed. The counts run over the whole test, so this holds only as long as no tiling has
    // succeeded in it.
    void expectNothingMoved()
    {
        EXPECT_TRUE(control->frameChanges().isEmpty());
        EXPECT_EQ(accessibility.setCount(iphoneWindow, QStringLiteral("AXPosition")), 0);
        EXPECT_EQ(accessibility.setCount(ipadWindow, QStringLiteral("AXPosition")), 0);
        EXPECT_EQ(accessibility.setCount(inspector, QStringLiteral("AXPosition")), 0);
    }

    // First, so that everything holding element handles goes before it.
    AccessibilityBackend backend{GetParam()};
    FakeAccessibility& accessibility = backend.desktop();
    FakeApplicationServices applications;
    FakeScreenList screens;
    AXSupport support{backend.api(), applications, screens};
    ManualScheduler scheduler;
    // Built on the same fakes as `support`, but the windows' saved frames are its own state.
    AXWorkspaceArranger arranger{backend.api(), applications, screens, scheduler};
    std::shared_ptr<FakeHostWindow> control = std::make_shared<FakeHostWindow>(Rect{100, 200, 700, 500}, laptop);
    AccessibilityElement simulatorApp;
    AccessibilityElement ipadWindow;
    AccessibilityElement iphoneWindow;
    AccessibilityElement inspector;
};

// The usable width is 1512 − 16, which leaves two gaps of 8. The shares are cut to whole points
// and the last column takes the rest: 0.3 × 1496 = 448.8 becomes 448, and 1496 − 374 − 448 = 674.
// So 838 + 674 ends exactly at 1512.
TEST_P(AXWorkspaceArrangerTest, TilesThreeColumnsOnTheVisibleFrameOfTheControlWindowsScreen)
{
    tile(control, QStringLiteral("iPhone 16 Pro"), inspector, defaultRatios);

    // Usable width 1496: columns of 374, 448 and 674 points at x = 0, 382 and 838.
    ASSERT_EQ(control->frameChanges().size(), 1);
    EXPECT_EQ(control->frameChanges().first(), (FakeHostWindow::FrameChange{Rect{0, 0, 374, 957}, true}));
    // In accessibility coordinates the visible frame's top is 982 − 957 = 25 points below the screen's top.
    EXPECT_EQ(accessibility.attribute(iphoneWindow, QStringLiteral("AXPosition")), AccessibilityValue(Point{382, 25}));
    EXPECT_EQ(accessibility.attribute(iphoneWindow, QStringLiteral("AXSize")), AccessibilityValue(Size{448, 957}));
    EXPECT_EQ(accessibility.attribute(inspector, QStringLiteral("AXPosition")), AccessibilityValue(Point{838, 25}));
    EXPECT_EQ(accessibility.attribute(inspector, QStringLiteral("AXSize")), AccessibilityValue(Size{674, 957}));
    // The other device's window must not be touched, although it is first in the list.
    EXPECT_EQ(accessibility.setCount(ipadWindow, QStringLiteral("AXPosition")), 0);
}

TEST_P(AXWorkspaceArrangerTest, APermissionWithdrawnUnderARunningBuildIsReportedAsSuchNotAsAMissingWindow)
{
    // Skipped for a backend that cannot make its calls fail in this way.
    if (!backend.setApiDisabled(true))
        GTEST_SKIP() << "only the platform's own calls fail this way";
    // The simulator window is there and the inspector is given, so the failing calls are the one
    // thing wrong. Their empty answers must not be taken for a missing window.
    EXPECT_EQ(tileFailure(QStringLiteral("iPhone 16 Pro"), inspector), Kind::accessibilityPermissionMissing);
    expectNothingMoved();
    backend.setApiDisabled(false);
    // Leaves the inspector out on purpose: getting to that error shows that the permission check
    // passes again, without any window being moved.
    EXPECT_EQ(tileFailure(QStringLiteral("iPhone 16 Pro"), std::nullopt), Kind::inspectorWindowUnavailable)
        << "the permission is back";
}

TEST_P(AXWorkspaceArrangerTest, FallsBackToTheFirstSimulatorWindowWithoutATitleMatch)
{
    tile(control, QStringLiteral("Apple Vision Pro"), inspector, defaultRatios);
    // The iPad gets the simulator column, y = 982 − 25 − 957 = 0 from the bottom.
    EXPECT_EQ(frameOf(ipadWindow), (Rect{382, 0, 448, 957}));
    EXPECT_EQ(accessibility.setCount(iphoneWindow, QStringLiteral("AXPosition")), 0);
}

TEST_P(AXWorkspaceArrangerTest, ADeviceWhoseNameIsInAnotherOnesGetsItsOwnWindow)
{
    const AccessibilityElement plainWindow =
        accessibility.createWindow(QStringLiteral("iPhone 16 – iOS 18.2"), {200, 80}, {400, 870});
    // "iPhone 16" is also part of the Pro's title, and the Pro comes before the plain phone here.
    // Taking the first title that contains the name would tile the wrong window.
    accessibility.setAttribute(simulatorApp, QStringLiteral("AXWindows"),
                               QList<AccessibilityElement>{ipadWindow, iphoneWindow, plainWindow});
    tile(control, QStringLiteral("iPhone 16"), inspector, defaultRatios);
    EXPECT_EQ(frameOf(plainWindow), (Rect{382, 0, 448, 957}));
    EXPECT_EQ(accessibility.setCount(iphoneWindow, QStringLiteral("AXPosition")), 0);
}

// An absent control screen means the window reports none, and an absent main screen that there is
// none to fall back on.
struct ScreenCase {
    const char* name;
    std::optional<Screen> controlScreen;
    std::optional<Screen> mainScreen;
    QList<Screen> screenList;
    double controlsX;
};

TEST_P(AXWorkspaceArrangerTest, ChoosesTheControlWindowsScreenThenTheMainScreenThenTheFirst)
{
    // Each row expects the external screen and offers the laptop in the next place down: as the
    // main screen in the first row, as the first of the list in the second. A wrong order of
    // choice gives x 0 and height 957.
    const QList<ScreenCase> cases{
        {"control window's screen", external, laptop, {laptop, external}, 1512},
        {"main screen", std::nullopt, external, {laptop, external}, 1512},
        {"first screen", std::nullopt, std::nullopt, {external, laptop}, 1512},
    };
    for (const ScreenCase& c : cases) {
        // A new window for each case, so that its list of frame changes holds this case's tiling
        // alone.
        auto window = std::make_shared<FakeHostWindow>(Rect{0, 0, 10, 10}, c.controlScreen);
        screens.setScreens(c.screenList);
        screens.setMainScreen(c.mainScreen);
        tile(window, QStringLiteral("iPhone 16 Pro"), inspector, defaultRatios);
        ASSERT_EQ(window->frameChanges().size(), 1) << c.name;
        EXPECT_EQ(window->frameChanges().first().frame.x, c.controlsX) << c.name;
        EXPECT_EQ(window->frameChanges().first().frame.height, 1415) << c.name;
        // Puts the windows back and clears the saved frames before the next case. It has to come
        // before the screens change, because the flip of the coordinates depends on the first
        // screen's height.
        restore();
    }
}

TEST_P(AXWorkspaceArrangerTest, FailsWithoutMovingAnything)
{
    // Everything else is in place, so the missing trust is the sole reason to fail. It is given
    // back afterwards, as the later cases would otherwise stop at the same error.
    accessibility.setTrusted(false);
    EXPECT_EQ(tileFailure(QStringLiteral("iPhone 16 Pro"), inspector), Kind::accessibilityPermissionMissing);
    accessibility.setTrusted(true);

    EXPECT_EQ(tileFailure(QStringLiteral("iPhone 16 Pro"), std::nullopt), Kind::inspectorWindowUnavailable);

    // The simulator runs but shows no window; further down it is not running at all. Both give the
    // same kind of error.
    accessibility.setAttribute(simulatorApp, QStringLiteral("AXWindows"), QList<AccessibilityElement>{});
    EXPECT_EQ(tileFailure(QStringLiteral("iPhone 16 Pro"), inspector), Kind::simulatorWindowUnavailable);

    applications.removeRunningApplications(simulatorBundle);
    try {
        tile(control, QStringLiteral("iPhone 16 Pro"), inspector, defaultRatios);
        ADD_FAILURE() << "tile did not fail";
    } catch (const WorkspaceAutomationError& error) {
        EXPECT_EQ(error.kind(), Kind::simulatorWindowUnavailable);
        // The error carries the name of the device that was asked for.
        EXPECT_EQ(error.payload(), QStringLiteral("iPhone 16 Pro"));
    }

    expectNothingMoved();
    // A failed tiling must not leave saved frames behind, or this restore would write to the
    // windows.
    restore();
    expectNothingMoved();
}

TEST_P(AXWorkspaceArrangerTest, WithoutAnyScreenNothingIsMovedOrSaved)
{
    screens.setScreens({});
    // The control window's own screen is taken first, so emptying the screen list alone would
    // still leave a screen to tile on.
    control->setScreen(std::nullopt);
    // Having no screen is not an error: the tiling ends quietly, and an exception here would fail
    // the test.
    tile(control, QStringLiteral("iPhone 16 Pro"), inspector, defaultRatios);
    restore();
    expectNothingMoved();
}

TEST_P(AXWorkspaceArrangerTest, RestoreAfterTwoTilingsReturnsEveryWindowToItsFirstFrame)
{
    const std::optional<Rect> simulatorBefore = frameOf(iphoneWindow);
    const std::optional<Rect> inspectorBefore = frameOf(inspector);

    tile(control, QStringLiteral("iPhone 16 Pro"), inspector, defaultRatios);
    // By now the windows stand in their columns. Saving their frames again would make the restore
    // bring back the first tiling instead of the frames from before it.
    tile(control, QStringLiteral("iPhone 16 Pro"), inspector, ColumnRatios{1, 1, 2});
    restore();

    EXPECT_EQ(control->frame(), (Rect{100, 200, 700, 500}));
    EXPECT_EQ(control->frameChanges().last().animated, true);
    EXPECT_EQ(frameOf(iphoneWindow), simulatorBefore);
    EXPECT_EQ(frameOf(inspector), inspectorBefore);
}

TEST_P(AXWorkspaceArrangerTest, EachInspectorWindowGetsItsOwnFirstFrameBack)
{
    const AccessibilityElement newInspector =
        accessibility.createWindow(QStringLiteral("Web Inspector — second"), {30, 40}, {300, 200});
    const std::optional<Rect> oldBefore = frameOf(inspector);
    const std::optional<Rect> newBefore = frameOf(newInspector);

    tile(control, QStringLiteral("iPhone 16 Pro"), inspector, defaultRatios);
    // The first inspector stays where it was tiled while a second one takes over the column, so
    // the arranger has to remember both and not just the latest.
    tile(control, QStringLiteral("iPhone 16 Pro"), accessibility.duplicateHandle(newInspector), defaultRatios);
    // Another handle of an element already saved keeps the first saved frame.
    tile(control, QStringLiteral("iPhone 16 Pro"), accessibility.duplicateHandle(inspector), defaultRatios);
    restore();

    // This inspector was tiled twice, the second time through another handle. Frames saved per
    // handle would bring it back to its column.
    EXPECT_EQ(frameOf(inspector), oldBefore);
    EXPECT_EQ(frameOf(newInspector), newBefore);
}

TEST_P(AXWorkspaceArrangerTest, RestoreAfterTheControlWindowIsGoneStillRestoresTheOthers)
{
    const std::optional<Rect> simulatorBefore = frameOf(iphoneWindow);
    tile(control, QStringLiteral("iPhone 16 Pro"), inspector, defaultRatios);

    const std::weak_ptr<FakeHostWindow> weak = control;
    // Lets go of the fixture's reference, the last one if the arranger holds the window weakly. A
    // strong reference in the arranger would keep a window alive that its owner has given up.
    control.reset();
    EXPECT_TRUE(weak.expired()) << "the arranger keeps the control window alive";
    restore();
    EXPECT_EQ(frameOf(iphoneWindow), simulatorBefore);

    // Everything was cleared: a later restore moves nothing.
    accessibility.setAttribute(iphoneWindow, QStringLiteral("AXPosition"), Point{1, 1});
    restore();
    EXPECT_EQ(accessibility.attribute(iphoneWindow, QStringLiteral("AXPosition")), AccessibilityValue(Point{1, 1}));
}

// A restore may clear a saved frame once it could be put back. Without trust the other
// applications' windows cannot be moved, so their frames have to stay saved, while the
// application's own window needs no permission.
TEST_P(AXWorkspaceArrangerTest, ARestoreWithoutTrustKeepsTheFramesForTheNextRestore)
{
    const std::optional<Rect> simulatorBefore = frameOf(iphoneWindow);
    const std::optional<Rect> inspectorBefore = frameOf(inspector);
    tile(control, QStringLiteral("iPhone 16 Pro"), inspector, defaultRatios);
    const std::optional<Rect> simulatorTiled = frameOf(iphoneWindow);

    accessibility.setTrusted(false);
    restore();
    EXPECT_EQ(control->frame(), (Rect{100, 200, 700, 500})) << "the own window moves without trust";
    // Trust has to be back before the next line, since reading a frame needs it as well.
    accessibility.setTrusted(true);
    EXPECT_EQ(frameOf(iphoneWindow), simulatorTiled);

    // Tiled again by the next start: the frames from before the first tiling are still the ones put back.
    tile(control, QStringLiteral("iPhone 16 Pro"), inspector, ColumnRatios{1, 1, 2});
    restore();
    EXPECT_EQ(frameOf(iphoneWindow), simulatorBefore);
    EXPECT_EQ(frameOf(inspector), inspectorBefore);
    EXPECT_EQ(control->frame(), (Rect{100, 200, 700, 500}));
}

TEST_P(AXWorkspaceArrangerTest, RestoreSkipsAClosedControlWindowThatIsStillReferenced)
{
    tile(control, QStringLiteral("iPhone 16 Pro"), inspector, defaultRatios);
    // The fixture still holds the window, so a weak reference to it can be locked; that it has
    // been closed must be noticed separately. The one frame change counted below is the tiling's.
    control->close();
    restore();
    EXPECT_EQ(control->frameChanges().size(), 1);
}

TEST_P(AXWorkspaceArrangerTest, AWindowThatRefusesToMoveDoesNotFailTheTiling)
{
    // Both writes fail for the simulator window. The tiling goes on to the inspector, whose column
    // is where it would be anyway: 838 to 1512.
    accessibility.refuseWrites(iphoneWindow, QStringLiteral("AXPosition"));
    accessibility.refuseWrites(iphoneWindow, QStringLiteral("AXSize"));
    EXPECT_NO_THROW(tile(control, QStringLiteral("iPhone 16 Pro"), inspector, defaultRatios));
    EXPECT_EQ(frameOf(inspector), (Rect{838, 0, 674, 957}));
}

TEST_P(AXWorkspaceArrangerTest, AClosedInspectorWindowIsSkippedOnRestore)
{
    const std::optional<Rect> simulatorBefore = frameOf(iphoneWindow);
    tile(control, QStringLiteral("iPhone 16 Pro"), inspector, defaultRatios);
    // The saved frame now belongs to an element that no longer exists. Restoring it must neither
    // throw nor keep the simulator window from getting its frame back.
    accessibility.destroy(inspector);
    EXPECT_NO_THROW(restore());
    EXPECT_EQ(frameOf(iphoneWindow), simulatorBefore);
}

TEST_P(AXWorkspaceArrangerTest, ATilingCancelledOrUndoneWhileItLooksForTheSimulatorWindowMovesNothing)
{
    struct Case {
        const char* name;
        std::function<void(TaskHandle&, TaskScope&)> interrupt;
    };
    // Both interruptions come before the scheduler is run, so the tiling finds out about them when
    // it goes on after its search. The restore has no saved frames to put back, but it must still
    // call off the tiling that was started before it.
    const QList<Case> cases{
        {"cancelled", [](TaskHandle& tiling, TaskScope&) { tiling.cancel(); }},
        {"restored", [this](TaskHandle&, TaskScope& scope) { scope.spawn(arranger.restore()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskScope scope;
        TaskHandle tiling =
            scope.spawn(arranger.tile(control, QStringLiteral("iPhone 16 Pro"), inspector, defaultRatios));
        c.interrupt(tiling, scope);
        scheduler.runUntilIdle();
        // The tiling has to end by itself in both cases, not wait for something that will not
        // come.
        EXPECT_TRUE(tiling.isDone());
        expectNothingMoved();
    }
    // Nothing was saved either: a later tiling and restore put back the frames from before it.
    const std::optional<Rect> simulatorBefore = frameOf(iphoneWindow);
    tile(control, QStringLiteral("iPhone 16 Pro"), inspector, defaultRatios);
    restore();
    EXPECT_EQ(frameOf(iphoneWindow), simulatorBefore);
    EXPECT_EQ(control->frame(), (Rect{100, 200, 700, 500}));
}

// A restore that comes while the writes are under way cannot call them off. It has to wait for the
// last one and then put back the frames, or the remaining writes would move windows it has just
// restored.
TEST_P(AXWorkspaceArrangerTest, ARestoreCalledAfterATilingPutsTheWindowsBackAfterItsWrites)
{
    const AccessibilityElement ipadInspector =
        accessibility.createWindow(QStringLiteral("Web Inspector — iPad"), {30, 40}, {500, 400});
    struct Case {
        const char* name;
        std::function<Task<void>(AXWorkspaceArranger&)> tiling;
    };
    // The second case also takes the iPad and an inspector of its own, as tileDevices() has more
    // windows to write and so more that could arrive late. "iPad Air" is found as a part of the
    // longer window title.
    const QList<Case> cases{
        {"one device",
         [this](AXWorkspaceArranger& by) {
             return by.tile(control, QStringLiteral("iPhone 16 Pro"), inspector, defaultRatios);
         }},
        {"two devices",
         [this, ipadInspector](AXWorkspaceArranger& by) {
             return by.tileDevices(control,
                                   {{QStringLiteral("iPhone 16 Pro"), inspector},
                                    {QStringLiteral("iPad Air"), ipadInspector}},
                                   defaultRatios);
         }},
    };
    const QList<AccessibilityElement> windows{iphoneWindow, ipadWindow, inspector, ipadInspector};
    // Read once for both cases: the first case must leave the windows at these frames, and the
    // second starts from them.
    QList<std::optional<Rect>> before;
    for (const AccessibilityElement& window : windows)
        before.append(frameOf(window));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PausingAccessibility paused(backend.api());
        // An arranger of its own, because the fixture's writes straight to the backend. The scope
        // is declared last and so goes first, before the arranger its tasks use and the wrapper
        // under it.
        AXWorkspaceArranger pausedArranger{paused, applications, screens, scheduler};
        TaskScope scope;
        // The restore is called while the tiling's first write waits on the worker, its other writes still to come.
        std::promise<void> restoreCalled;
        // Blocks the worker inside its first write until the restore has been called on the
        // scheduler's side. This needs the writes to be made off the thread that runs the
        // scheduler: on that thread the wait would keep the posted call from ever running.
        paused.beforeFirstWrite = [&] {
            scheduler.post([&] {
                scope.spawn(pausedArranger.restore());
                // Set after the spawn, so the worker does not go on writing before the restore has
                // been called. A promise can be set once, which is why each case has a new one.
                restoreCalled.set_value();
            });
            restoreCalled.get_future().wait();
        };
        const TaskHandle tiling = scope.spawn(c.tiling(pausedArranger));
        scheduler.runUntilIdle();

        EXPECT_TRUE(tiling.isDone());
        // Without this check a tiling that gave up before writing would pass as well, since the
        // windows would also be at their old frames.
        EXPECT_GT(accessibility.setCount(iphoneWindow, QStringLiteral("AXPosition")), 0) << "the tiling wrote";
        EXPECT_EQ(control->frame(), (Rect{100, 200, 700, 500}));
        for (qsizetype i = 0; i < windows.size(); ++i)
            EXPECT_EQ(frameOf(windows[i]), before[i]) << "window " << i;
    }
}

TEST_P(AXWorkspaceArrangerTest, ANullControlWindowIsLeftOut)
{
    // With no control window to ask, the screen comes from the fallbacks. The simulator window is
    // still at x 382, so the first column is kept free and not shared out among the others.
    tile(nullptr, QStringLiteral("iPhone 16 Pro"), inspector, defaultRatios);
    EXPECT_EQ(frameOf(iphoneWindow), (Rect{382, 0, 448, 957}));
}

// A 1440 × 900 screen with 25 points of menu bar, and a larger one to its right.
const Screen smallLaptop{QStringLiteral("Built-in"), Rect{0, 0, 1440, 900}, Rect{0, 0, 1440, 875}};
// Its visible height of 1055 is 180 points more than the small laptop's 875.
const Screen sideDisplay{QStringLiteral("Side"), Rect{1440, 0, 1920, 1080}, Rect{1440, 0, 1920, 1055}};

// Three devices in the Simulator, listed so that taking the first title holding a name would give "iPhone 16"
// the Pro's window, and three inspectors.
class AXWorkspaceArrangerDevicesTest : public AXWorkspaceArrangerTest {
protected:
    // The base set-up comes first, since its simulator application, windows and inspector are used
    // here. The control window is moved to the small laptop because it was made with the larger
    // one.
    void SetUp() override
    {
        AXWorkspaceArrangerTest::SetUp();
        screens.setScreens({smallLaptop});
        control->setScreen(smallLaptop);
        proWindow = iphoneWindow;
        plainWindow = accessibility.createWindow(QStringLiteral("iPhone 16 – iOS 18.2"), {620, 90}, {300, 640});
        // The simulator lists the Pro before the plain phone, whereas this list follows devices().
        // Checks by index are therefore about the order asked for, not the order in which windows
        // were found.
        deviceWindows = {plainWindow, proWindow, ipadWindow};
        accessibility.setAttribute(simulatorApp, QStringLiteral("AXWindows"),
                                   QList<AccessibilityElement>{proWindow, plainWindow, ipadWindow});
        inspectors = {inspector, accessibility.createWindow(QStringLiteral("Web Inspector — plain"), {50, 50},
                                                            {700, 500}),
                      accessibility.createWindow(QStringLiteral("Web Inspector — iPad"), {60, 70}, {640, 480})};
    }

    // An inspector belongs to a device by its place in this list and not by its title: the one
    // titled "plain" goes to the Pro.
    QList<DeviceWindows> devices() const
    {
        return {{QStringLiteral("iPhone 16"), inspectors[0]},
                {QStringLiteral("iPhone 16 Pro"), inspectors[1]},
                {QStringLiteral("iPad Air 13-inch (M2)"), inspectors[2]}};
    }
    void tileDevices(QList<DeviceWindows> list, const ColumnRatios& ratios = defaultRatios)
    {
        runSync(scheduler, arranger.tileDevices(control, std::move(list), ratios));
    }
    // Keeps an absent frame as an entry, so that the indexes still match those of the windows.
    QList<std::optional<Rect>> framesOf(const QList<AccessibilityElement>& windows) const
    {
        QList<std::optional<Rect>> frames;
        for (const AccessibilityElement& window : windows)
            frames.append(frameOf(window));
        return frames;
    }
    // Changes the sizes alone and leaves the positions. The order is that of `deviceWindows`:
    // plain phone, Pro, iPad.
    void setSizes(const QList<Size>& sizes)
    {
        for (qsizetype i = 0; i < sizes.size(); ++i)
            accessibility.setAttribute(deviceWindows[i], QStringLiteral("AXSize"), sizes[i]);
    }

    AccessibilityElement proWindow;
    AccessibilityElement plainWindow;
    // In the order of devices().
    QList<AccessibilityElement> deviceWindows;
    QList<AccessibilityElement> inspectors;
};

// Used for the sizes after a tiling, where scaling can leave fractions. Restored frames are
// compared without it.
constexpr double tolerance = sandlark::testing::frameTolerance;

TEST_P(AXWorkspaceArrangerDevicesTest, ThreeDevicesAreTiledWholeAndApartAndRestoredExactly)
{
    struct Case {
        const char* name;
        QList<Screen> screens;
        QList<Size> sizes; // of the plain phone, the Pro and the iPad
        bool scaledDown;   // too large for any tiling at their size: all made smaller alike
    };
    // The names say which arrangement the sizes aim at; the checks below are the ones that hold
    // for all of them. The last two cases have the same devices: the tallest, at 710, leaves at
    // most 165 of the laptop's 875 points below the row, so without a second screen they have to
    // shrink.
    const QList<Case> cases{
        {"small devices, inspectors beside the row", {smallLaptop}, {{200, 420}, {210, 440}, {220, 400}}, false},
        {"inspectors below the row", {smallLaptop}, {{280, 600}, {270, 580}, {300, 400}}, false},
        {"inspectors below the row, second screen unused", {smallLaptop, sideDisplay},
         {{280, 600}, {270, 580}, {300, 400}}, false},
        {"tall devices, inspectors on the second screen", {smallLaptop, sideDisplay},
         {{330, 700}, {320, 710}, {340, 690}}, false},
        {"tall devices on one screen, scaled down", {smallLaptop}, {{330, 700}, {320, 710}, {340, 690}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screens.setScreens(c.screens);
        setSizes(c.sizes);
        // Read after the case's sizes are set, so that the restore is measured against this case's
        // frames.
        const QList<std::optional<Rect>> devicesBefore = framesOf(deviceWindows);
        const QList<std::optional<Rect>> inspectorsBefore = framesOf(inspectors);
        const std::optional<Rect> controlBefore = control->frame();

        // A second tiling in other ratios must not change what the restore puts back.
        tileDevices(devices(), ColumnRatios{1, 1, 2});
        tileDevices(devices());

        QList<std::pair<QString, Rect>> tiled{{QStringLiteral("controls"), *control->frame()}};
        // Taken from the first device; the loop below holds the others to the same factor, in
        // width and in height.
        const double scale = frameOf(deviceWindows[0])->width / c.sizes[0].width;
        if (c.scaledDown) {
            EXPECT_LT(scale, 1.0);
            // Scaling has a lower bound: devices may be made smaller to fit, but not below this
            // share of their size.
            EXPECT_GE(scale, DeviceRowLayout::minimumDeviceScale);
        } else {
            EXPECT_EQ(scale, 1.0);
        }
        for (qsizetype i = 0; i < deviceWindows.size(); ++i) {
            const std::optional<Rect> frame = frameOf(deviceWindows[i]);
            ASSERT_TRUE(frame);
            EXPECT_NEAR(frame->width, c.sizes[i].width * scale, tolerance) << "device " << i << " scaled alike";
            EXPECT_NEAR(frame->height, c.sizes[i].height * scale, tolerance) << "device " << i << " scaled alike";
            // The row must follow devices(), with the plain phone to the left of the Pro, although
            // the simulator lists them the other way round.
            if (i > 0) {
                EXPECT_GT(frame->x, frameOf(deviceWindows[i - 1])->x) << "device " << i << " in the row's order";
            }
            tiled.append({QStringLiteral("device %1").arg(i), *frame});
        }
        for (qsizetype i = 0; i < inspectors.size(); ++i) {
            const std::optional<Rect> frame = frameOf(inspectors[i]);
            ASSERT_TRUE(frame);
            tiled.append({QStringLiteral("inspector %1").arg(i), *frame});
        }
        // Compares the control window, three devices and three inspectors, 7 frames and so 21
        // pairs. Each must also lie within the visible frame of a single screen, so a window
        // stretched across two screens fails.
        for (qsizetype a = 0; a < tiled.size(); ++a) {
            const bool onAScreen = std::any_of(c.screens.begin(), c.screens.end(), [&](const Screen& screen) {
                return sandlark::testing::frameInside(tiled[a].second, screen.visibleFrame);
            });
            EXPECT_TRUE(onAScreen) << tiled[a].first.toStdString();
            for (qsizetype b = a + 1; b < tiled.size(); ++b)
                EXPECT_FALSE(sandlark::testing::framesOverlap(tiled[a].second, tiled[b].second))
                    << tiled[a].first.toStdString() << " and " << tiled[b].first.toStdString();
        }

        restore();
        // Exact, also after scaling: the sizes come from the saved frames and not from scaling
        // back.
        EXPECT_EQ(framesOf(deviceWindows), devicesBefore);
        EXPECT_EQ(framesOf(inspectors), inspectorsBefore);
        EXPECT_EQ(control->frame(), controlBefore);
    }
}

TEST_P(AXWorkspaceArrangerDevicesTest, OneDeviceIsTiledExactlyAsTileDoes)
{
    tileDevices({{QStringLiteral("iPhone 16 Pro"), inspector}});
    // The control column is 0.25 × (1440 − 16) = 356 wide, by the same rule as in tile().
    EXPECT_EQ(control->frameChanges(), (QList<FakeHostWindow::FrameChange>{{Rect{0, 0, 356, 875}, true}}));
    const std::optional<Rect> device = frameOf(proWindow);
    const std::optional<Rect> inspectorFrame = frameOf(inspector);
    // Puts the windows back first, so that tile() starts from the same frames as tileDevices()
    // did.
    restore();

    tile(control, QStringLiteral("iPhone 16 Pro"), inspector, defaultRatios);
    EXPECT_EQ(frameOf(proWindow), device);
    EXPECT_EQ(frameOf(inspector), inspectorFrame);
    // Index 0 is the tiling by tileDevices(), 1 the restore and 2 the tiling by tile().
    EXPECT_EQ(control->frameChanges()[2], control->frameChanges()[0]);
}

TEST_P(AXWorkspaceArrangerDevicesTest, FailsWithoutMovingAnythingNamingTheDeviceWithoutAWindow)
{
    struct Case {
        const char* name;
        QList<AccessibilityElement> shown;
        QList<DeviceWindows> devices;
        Kind kind;
        QString payload;
    };
    // Takes the inspector from the last device, so the first two being complete must not let the
    // tiling begin.
    QList<DeviceWindows> withoutInspector = devices();
    withoutInspector[2].inspectorWindow = std::nullopt;
    // A missing simulator window is reported with the device's name, and with no windows at all it
    // is the first device asked for. The error for a missing inspector carries no name.
    const QList<Case> cases{
        // The plain phone's name is in the Pro's title, which the Pro takes: none is left for it.
        {"two windows for three devices", {proWindow, ipadWindow}, devices(), Kind::simulatorWindowUnavailable,
         QStringLiteral("iPhone 16")},
        {"no window", {}, devices(), Kind::simulatorWindowUnavailable, QStringLiteral("iPhone 16")},
        {"an inspector missing", {proWindow, plainWindow, ipadWindow}, withoutInspector,
         Kind::inspectorWindowUnavailable, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        accessibility.setAttribute(simulatorApp, QStringLiteral("AXWindows"), c.shown);
        try {
            tileDevices(c.devices);
            ADD_FAILURE() << "tileDevices did not fail";
        } catch (const WorkspaceAutomationError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            EXPECT_EQ(error.payload(), c.payload);
        }
        expectNothingMoved();
        // The check above knows only the windows of the base fixture; this one adds the plain
        // phone and the other two inspectors.
        for (const AccessibilityElement& window : inspectors + deviceWindows)
            EXPECT_EQ(accessibility.setCount(window, QStringLiteral("AXPosition")), 0);
    }
}

TEST_P(AXWorkspaceArrangerDevicesTest, ADeviceWhoseNameNoTitleHoldsGetsTheFirstWindowNoOtherTook)
{
    QList<DeviceWindows> list = devices();
    // The Pro is the first window the simulator lists, so a device that took its fallback at once
    // would take the Pro's window. Title matches have to be settled for all devices before the
    // rest is handed out.
    list[0].simulatorDeviceName = QStringLiteral("Apple Vision Pro");
    tileDevices(list);
    // The Pro and the iPad take their own windows; the first one left is the plain phone's.
    EXPECT_LT(frameOf(plainWindow)->x, frameOf(proWindow)->x);
    // Places in the row show who got which window: the renamed device is first in the list, so its
    // window stands furthest left.
    EXPECT_LT(frameOf(proWindow)->x, frameOf(ipadWindow)->x);
}

TEST_P(AXWorkspaceArrangerDevicesTest, ATilingOfSeveralDevicesCancelledOrUndoneWhileItLooksMovesNothing)
{
    // Covers all six device and inspector windows, three of which expectNothingMoved() does not
    // look at.
    const QList<std::optional<Rect>> before = framesOf(deviceWindows + inspectors);
    struct Case {
        const char* name;
        std::function<void(TaskHandle&, TaskScope&)> interrupt;
    };
    const QList<Case> cases{
        {"cancelled", [](TaskHandle& tiling, TaskScope&) { tiling.cancel(); }},
        {"restored", [this](TaskHandle&, TaskScope& scope) { scope.spawn(arranger.restore()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskScope scope;
        // Started but not yet run to its end, so the interruption below comes before any window
        // has been written.
        TaskHandle tiling = scope.spawn(arranger.tileDevices(control, devices(), defaultRatios));
        c.interrupt(tiling, scope);
        scheduler.runUntilIdle();
        EXPECT_TRUE(tiling.isDone());
        EXPECT_TRUE(control->frameChanges().isEmpty());
        EXPECT_EQ(framesOf(deviceWindows + inspectors), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, AXWorkspaceArrangerTest, ::testing::ValuesIn(testing::accessibilityBackendKinds()),
                         testing::accessibilityBackendName);
// Deriving from the first fixture brings its set-up and helpers but not its tests, so each suite
// is given the backend kinds separately and runs its own tests.
INSTANTIATE_TEST_SUITE_P(Backends, AXWorkspaceArrangerDevicesTest,
                         ::testing::ValuesIn(testing::accessibilityBackendKinds()), testing::accessibilityBackendName);

} // namespace
} // namespace sandlark
