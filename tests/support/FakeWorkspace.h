#pragma once

// The collaborators of a workspace coordinator as fakes in virtual time, for the coordinator's own tests
// and for the views built over it.
#include "app/WorkspaceCoordinator.h"
#include "core/MemoryDefaultsStore.h"
#include "support/FakeAccessibility.h"
#include "support/FakeApplicationServices.h"
#include "support/FakeArranger.h"
#include "support/FakeProbe.h"
#include "support/FakeSafari.h"
#include "support/FakeServerProbe.h"
#include "support/FakeSimulator.h"
#include "support/ScriptedPlaceSearch.h"

#include <QDateTime>
#include <QTimeZone>

#include <memory>
#include <ostream>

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

// Everything a coordinator is built over, and the coordinator itself (last, so that it is destroyed
// before every fake it uses).
struct FakeWorkspace {
    std::unique_ptr<WorkspaceCoordinator> makeCoordinator()
    {
        return std::make_unique<WorkspaceCoordinator>(
            simulator, safari, arranger, probe, profiles, locations,
            WorkspaceCoordinator::Platform{scheduler, accessibility, applications, places, &fixedNow, &routes,
                                           profileWriter, &serverProbe, &localDevelopment, mkcertAuthorityFolder});
    }

    ManualScheduler scheduler;
    FakeSimulator simulator{scheduler};
    FakeSafari safari{scheduler};
    FakeArranger arranger{scheduler};
    FakeProbe probe{scheduler};
    MemoryDefaultsStore defaults;
    ProfileRepository profiles{defaults, QStringLiteral("workspaceProfile"), &fixedNow};
    LocationRepository locations{defaults, QStringLiteral("favoriteLocations"), QStringLiteral("recentLocations"), 10,
                                 &fixedNow};
    RouteRepository routes{defaults, QStringLiteral("savedRoutes"), &fixedNow};
    FakeAccessibility accessibility;
    FakeApplicationServices applications;
    ScriptedPlaceSearch places{scheduler};
    FakeServerProbe serverProbe{scheduler};
    LocalDevelopmentRepository localDevelopment{defaults, QStringLiteral("localDevelopment")};
    // What mkcert -CAROOT names; none by default (mkcert not installed).
    std::function<Task<std::optional<QString>>()> mkcertAuthorityFolder = nullptr;
    // Saves the profile off the test's thread when set; by default it is saved in `profiles` at once.
    ProfileWriter* profileWriter = nullptr;
};

} // namespace sandlark::testing
