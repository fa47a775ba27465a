/*
 * Checks the assembled application end to end against a simulated Mac whose state is a file in a
 * temporary folder. Each test builds a Composition from LaunchOptions, calls start, and then looks
 * at it through its window, coordinator or project store. Work begun by start goes on in the Qt
 * event loop, so the tests pump events with waitFor before they read results. Checks made right
 * after start, with no pumping between, pin down what must not wait for the first drawing and what
 * must.
 */
#include "ui/shell/Composition.h"
#include "support/IsolatedSettings.h"
#include "app/WorkspaceCoordinator.h"
#include "core/ProjectRepository.h"
#include "platform/simulated/SimulatedMacStore.h"
#include "support/QtPrinting.h"
#include "ui/location/LocationMapView.h"
#include "ui/location/LocationPanel.h"
#include "ui/workspace/MenuBarContentView.h"
#include "ui/workspace/WorkspaceView.h"
#include "ui/workspace/WorkspaceWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>

namespace sandlark {
namespace {

// The whole application over the simulated Mac: the real composition, tools run as child processes.
class CompositionTest : public ::testing::Test {
public:

    // Processes events until `done` holds or 60 seconds pass.
    static bool waitFor(const std::function<bool()>& done)
    {
        const QDeadlineTimer deadline(std::chrono::seconds(60));
        // The condition is tested before any events are processed, so one that already holds
        // returns at once.
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        // Asked once more, so a condition met by the last batch of events counts even if the
        // deadline has passed. It may run many times and should only look, not change anything.
        return done();
    }

    testing::IsolatedSettings isolatedSettings;
    QTemporaryDir folder;
    // Built from the folder, so it must stay declared after it. GoogleTest makes a new fixture for
    // each test, so no test sees another's simulated Mac.
    QString statePath = folder.filePath(QStringLiteral("mac.json"));
};

TEST_F(CompositionTest, TheSimulatedMacRunsAWorkspaceFromTheWindow)
{
    LaunchOptions options;
    options.platform = LaunchOptions::Platform::simulatedMac;
    options.simulatedMacState = statePath;
    Composition composition(options);
    ASSERT_TRUE(composition.isSimulatedMac());
    // Child processes that inherit this environment can find the same state file as the
    // application.
    EXPECT_EQ(qEnvironmentVariable("SANDLARK_SIMULATED_MAC_STATE"), statePath);
    composition.start(false);

    WorkspaceWindow& window = composition.window();
    // Names the platform and the product once each, the product last (as the platform would add it).
    EXPECT_EQ(window.windowTitle(), "Simulated Mac — Sandlark");
    const QLabel* notice = window.findChild<QLabel*>(QStringLiteral("platformNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), "Simulated Mac");

    WorkspaceCoordinator& coordinator = composition.coordinator();
    const std::optional<TaskHandle>& first = window.view().firstAppearanceTask();
    // The task may not exist yet, so the optional is tested before the task is asked whether it is
    // done.
    ASSERT_TRUE(waitFor([&first] { return first && first->isDone(); }));
    EXPECT_TRUE(allRequirementsSatisfied(coordinator.setupChecks()));
    ASSERT_FALSE(coordinator.devices().isEmpty());
    EXPECT_TRUE(coordinator.controlWindow() != nullptr);

    coordinator.setUrlInput(QStringLiteral("example.com"));
    coordinator.requestStartWorkspace();
    // Stops on failure as well, so a start that fails shows its status message at once instead of
    // using up the 60 seconds.
    ASSERT_TRUE(waitFor([&coordinator] {
        return coordinator.phase() == WorkspacePhase::running || coordinator.phase() == WorkspacePhase::failed;
    }));
    ASSERT_EQ(coordinator.phase(), WorkspacePhase::running) << coordinator.statusMessage().toStdString();
    // A second store on the same path reads the file itself, so this checks what was written there
    // and not what the coordinator remembers.
    const SimulatedMacState running = SimulatedMacStore(statePath).read();
    EXPECT_EQ(running.inspectorWindows.size(), 1);

    QAction* stop = composition.menuBarContent().menu()->findChild<QAction*>(QStringLiteral("menuBarStopItem"));
    ASSERT_NE(stop, nullptr);
    EXPECT_TRUE(stop->isEnabled());
    stop->trigger();
    // No events are processed after the trigger, so the phase must already be idle when the menu
    // action returns.
    EXPECT_EQ(coordinator.phase(), WorkspacePhase::idle);
}

TEST_F(CompositionTest, TheWindowsMapGetsTheBundledBaseMapAfterTheFirstDrawing)
{
    LaunchOptions options;
    options.platform = LaunchOptions::Platform::simulatedMac;
    options.simulatedMacState = statePath;
    Composition composition(options);
    composition.start(false);
    LocationMapView* map = composition.window().locationPanel().map();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->labelLayer().places(), nullptr); // not loaded before the window is drawn
    ASSERT_TRUE(waitFor([map] { return map->labelLayer().places() != nullptr; }));
    EXPECT_FALSE(map->labelLayer().places()->all().isEmpty());
    // Grabbing renders the widget straight away, so the tile count below does not depend on a
    // paint event arriving.
    map->grab();
    EXPECT_GT(map->baseLayer().tilesDrawn(), 0); // water alone is one fill, no tiles
}

TEST_F(CompositionTest, TheWindowShowsTheDefaultProjectAtOnceAndWritesItAfterTheFirstDrawing)
{
    LaunchOptions options;
    options.platform = LaunchOptions::Platform::simulatedMac;
    options.simulatedMacState = statePath;
    Composition composition(options);
    bool drawn = false;
    // Connected before start, so the signal cannot be missed however early it comes.
    QObject::connect(&composition.window(), &WorkspaceWindow::firstDrawn, &composition.window(),
                     [&drawn] { drawn = true; });
    composition.start(false);
    EXPECT_EQ(composition.coordinator().projectName(), defaultProjectName());
    // The coordinator already names the default project while the stored list is still empty: the
    // name shown does not come from a saved project.
    EXPECT_TRUE(composition.projects().load().projects.isEmpty()) << "not written before the first drawing";
    ASSERT_TRUE(waitFor([&drawn] { return drawn; }));
    // Read with no further waiting, so the project must be stored by the time the wait for the
    // first drawing ends.
    const ProjectList saved = composition.projects().load();
    ASSERT_EQ(saved.projects.size(), 1);
    EXPECT_EQ(saved.projects.first().name, defaultProjectName());
}

} // namespace
} // namespace sandlark
