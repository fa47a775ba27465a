#pragma once

#include "app/WorkspaceAutomationError.h"
#include "app/WorkspaceCoordinator.h"
#include "support/FakeHostWindow.h"
#include "support/FakeWorkspace.h"
#include "support/QtPrinting.h"
#include "support/RunSync.h"

#include <gtest/gtest.h>

#include <memory>

namespace sandlark::testing {

// A coordinator over fakes of every collaborator, in virtual time. Records the published phase and
// status line each time they change.
class CoordinatorFixture : public ::testing::Test, public FakeWorkspace {
public:
    static inline const SimulatorDevice phone = simulatorDevice("UDID-PHONE", "iPhone 16 Pro");
    static inline const SimulatorDevice tablet = simulatorDevice("UDID-TABLET", "iPad Air", "Booted");
    static inline const SafariTarget examplePage = safariPage("page-1", "Example Domain");

    WorkspaceCoordinator& makeCoordinator()
    {
        coordinator = FakeWorkspace::makeCoordinator();
        QObject::connect(coordinator.get(), &WorkspaceCoordinator::phaseChanged, coordinator.get(),
                         [this] { phases.append(coordinator->phase()); });
        QObject::connect(coordinator.get(), &WorkspaceCoordinator::statusMessageChanged, coordinator.get(),
                         [this] { statuses.append(coordinator->statusMessage()); });
        return *coordinator;
    }

    void run(Task<void> task) { runSync(scheduler, std::move(task)); }

    // A coordinator with both devices listed (the phone selected), the control window set and an address
    // whose page Safari lists as soon as the simulator opens it.
    WorkspaceCoordinator& prepare()
    {
        simulator.setDevices({phone, tablet});
        listNextPageWhenOpened();
        WorkspaceCoordinator& made = makeCoordinator();
        run(made.refreshDevices());
        made.setControlWindow(window);
        made.setUrlInput(QStringLiteral("example.com"));
        clearRecords();
        return made;
    }

    // prepare(), then a start that ends running on examplePage.
    WorkspaceCoordinator& startRunning()
    {
        WorkspaceCoordinator& made = prepare();
        run(made.startWorkspace());
        EXPECT_EQ(made.phase(), WorkspacePhase::running);
        clearRecords();
        safari.clearCalls();
        simulator.clearCalls();
        return made;
    }

    // Safari lists nextPage for a device once the simulator opened an address on it.
    void listNextPageWhenOpened()
    {
        simulator.setOnOpenURL([this](const QString& udid, const QString&) {
            const QString name = udid == tablet.udid ? tablet.name : phone.name;
            if (!safari.pages(name).contains(nextPage))
                safari.addPage(name, nextPage);
        });
    }

    void clearRecords()
    {
        phases.clear();
        statuses.clear();
    }

    // Lets the background monitor run `polls` more polls.
    void runMonitor(int polls = 1) { scheduler.advance(WorkspaceCoordinator::monitorPause * polls); }

    std::shared_ptr<FakeHostWindow> window = std::make_shared<FakeHostWindow>(Rect{0, 0, 1200, 800});
    SafariTarget nextPage = examplePage;

    QList<WorkspacePhase> phases;
    QStringList statuses;

    // Last: destroyed before every fake it uses.
    std::unique_ptr<WorkspaceCoordinator> coordinator;
};

} // namespace sandlark::testing
