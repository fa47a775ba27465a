#pragma once

#include "app/WorkspaceAutomationError.h"
#include "app/WorkspaceCoordinator.h"
#include "core/MemoryDefaultsStore.h"
#include "support/FakeAccessibility.h"
#include "support/FakeApplicationServices.h"
#include "support/FakeArranger.h"
#include "support/FakeHostWindow.h"
#include "support/FakeProbe.h"
#include "support/FakeSafari.h"
#include "support/FakeSimulator.h"
#include "support/QtPrinting.h"
#include "support/RunSync.h"
#include "support/ScriptedPlaceSearch.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <memory>

namespace sandlark::testing {

inline void PrintTo(WorkspacePhase phase, std::ostream* out)
{
    *out << rawValue(phase).toStdString();
}

// An error with set texts, standing for any failure a collaborator reports.
class TestError : public Error {
public:
    explicit TestError(QString description, std::optional<QString> recovery = std::nullopt)
        : m_description(std::move(description)), m_recovery(std::move(recovery))
    {
    }
    QString description() const override { return m_description; }
    std::optional<QString> recoverySuggestion() const override { return m_recovery; }

private:
    QString m_description;
    std::optional<QString> m_recovery;
};

inline QDateTime fixedNow()
{
    return QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7), Qt::UTC);
}

inline SimulatorDevice simulatorDevice(const QString& udid, const QString& name, const QString& state = "Shutdown")
{
    return SimulatorDevice{udid,         name, state, QStringLiteral("com.apple.CoreSimulator.SimRuntime.iOS-18-2"),
                           std::nullopt, true};
}

// A coordinator over fakes of every collaborator, in virtual time. Records the published phase and
// status line each time they change.
class CoordinatorFixture : public ::testing::Test {
public:
    static inline const SimulatorDevice phone = simulatorDevice("UDID-PHONE", "iPhone 16 Pro");
    static inline const SimulatorDevice tablet = simulatorDevice("UDID-TABLET", "iPad Air", "Booted");
    static inline const SafariTarget examplePage = safariPage("page-1", "Example Domain");

    WorkspaceCoordinator& makeCoordinator()
    {
        coordinator = std::make_unique<WorkspaceCoordinator>(
            simulator, safari, arranger, probe, profiles, locations,
            WorkspaceCoordinator::Platform{scheduler, accessibility, applications, places, &fixedNow});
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
        simulator.setOnOpenURL([this](const QString& udid, const QString&) {
            const QString name = udid == tablet.udid ? tablet.name : phone.name;
            if (!safari.pages(name).contains(nextPage))
                safari.addPage(name, nextPage);
        });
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

    void clearRecords()
    {
        phases.clear();
        statuses.clear();
    }

    // Lets the background monitor run `polls` more polls.
    void runMonitor(int polls = 1) { scheduler.advance(WorkspaceCoordinator::monitorPause * polls); }

    ManualScheduler scheduler;
    FakeSimulator simulator{scheduler};
    FakeSafari safari{scheduler};
    FakeArranger arranger;
    FakeProbe probe{scheduler};
    MemoryDefaultsStore defaults;
    ProfileRepository profiles{defaults, QStringLiteral("workspaceProfile"), &fixedNow};
    LocationRepository locations{defaults, QStringLiteral("favoriteLocations"), QStringLiteral("recentLocations"), 10,
                                 &fixedNow};
    FakeAccessibility accessibility;
    FakeApplicationServices applications;
    ScriptedPlaceSearch places{scheduler};
    std::shared_ptr<FakeHostWindow> window = std::make_shared<FakeHostWindow>(Rect{0, 0, 1200, 800});
    SafariTarget nextPage = examplePage;

    QList<WorkspacePhase> phases;
    QStringList statuses;

    // Last: destroyed before every fake it uses.
    std::unique_ptr<WorkspaceCoordinator> coordinator;
};

} // namespace sandlark::testing
