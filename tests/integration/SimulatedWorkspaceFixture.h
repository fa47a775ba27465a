/*
 * Gives each test a temporary directory and builds a workspace's services on top of it, in the
 * order of declaration. Commands reach the simulated Mac through child processes, while windows,
 * applications and screens are answered within the test process, and both work on the same state
 * file. Later members hold on to earlier ones, so the order matters for construction and, in
 * reverse, for destruction.
 */
#pragma once

#include "app/AXWorkspaceArranger.h"
#include "app/SafariAXInspector.h"
#include "app/SystemPreflightProbe.h"
#include "app/WorkspaceCoordinator.h"
#include "core/SimulatorControl.h"
#include "integration/SimulatedMacEnvironment.h"
#include "platform/qt/QSettingsDefaultsStore.h"
#include "platform/simulated/SimulatedAccessibility.h"
#include "platform/simulated/SimulatedApplicationServices.h"
#include "platform/simulated/SimulatedMacStore.h"
#include "platform/simulated/SimulatedScreenList.h"
#include "platform/simulated/SimulatedSystemInfo.h"
#include "support/ScriptedPlaceSearch.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace sandlark::testing {

// What a workspace runs over, the real pieces against a simulated Mac of its own on the Qt event loop: the
// simulator service and process runners, the Safari inspector, window arranger, preflight probe and the
// repositories. The test composes the coordinator over them.
class SimulatedWorkspaceFixture : public ::testing::Test {
protected:
    static inline const QString simulatedBin = QStringLiteral(SANDLARK_SIMULATED_MAC_BIN);

    QTemporaryDir directory;
    SimulatedMacStore store{directory.filePath(QStringLiteral("mac.json"))};
    // Set in the test process itself, where the runners' children inherit it, and put back when
    // the fixture is destroyed.
    SimulatedMacEnvironment environment{store.path()};

    QtScheduler scheduler;
    FoundationProcessRunner simulatorRunner{scheduler};
    FoundationProcessRunner probeRunner{scheduler};
    // Full paths to the simulated tools are passed in, so an installed xcrun or open is not
    // started instead.
    SimctlService simulator{
        simulatorRunner,
        SimctlCommandBuilder(simulatedBin + QStringLiteral("/xcrun"), simulatedBin + QStringLiteral("/open")),
        scheduler};
    SimulatedAccessibility accessibility{store};
    SimulatedApplicationServices applications{store};
    SimulatedScreenList screens{store};
    SimulatedSystemInfo systemInfo{store};
    SafariAXInspector inspector{accessibility, applications, screens, scheduler};
    AXWorkspaceArranger arranger{accessibility, applications, screens, scheduler};
    SystemPreflightProbe probe{
        probeRunner, systemInfo,
        PreflightToolPaths{simulatedBin + QStringLiteral("/xcrun"), simulatedBin + QStringLiteral("/xcodebuild")}};
    // A file of its own keeps profiles and places out of the user's settings and lets each test
    // start with none.
    QSettingsDefaultsStore defaults{
        std::make_unique<QSettings>(directory.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat)};
    ProfileRepository profiles{defaults, QStringLiteral("workspaceProfile")};
    LocationRepository locations{defaults, QStringLiteral("favoriteLocations"), QStringLiteral("recentLocations"), 10};
    ScriptedPlaceSearch places{scheduler};
};

} // namespace sandlark::testing
