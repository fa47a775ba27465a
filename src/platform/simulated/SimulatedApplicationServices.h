#pragma once

#include "platform/ApplicationServices.h"
#include "platform/simulated/SimulatedMacStore.h"

namespace sandlark {

// An application the simulated Mac could not launch; the description is the system's reason.
class SimulatedLaunchError : public Error {
public:
    explicit SimulatedLaunchError(QString reason) : m_reason(std::move(reason)) {}
    QString description() const override { return m_reason; }

private:
    QString m_reason;
};

// The workspace services of the simulated Mac: Safari ("/Applications/Safari.app", "com.apple.Safari") and the
// Simulator ("com.apple.iphonesimulator") run when the state says so, Xcode ("/Applications/Xcode.app",
// "com.apple.dt.Xcode") is found and opens when installed, and terminating Safari quits it; launching Safari
// starts it (failing when it is not installed or the state holds a launch failure); opened addresses are recorded
// in the state.
class SimulatedApplicationServices : public ApplicationServices {
public:
    explicit SimulatedApplicationServices(SimulatedMacStore store);

    QList<RunningApplication> runningApplications(const QString& bundleIdentifier) const override;
    Task<void> openApplication(QString path, bool activates) override;
    bool activate(const RunningApplication& application, bool allWindows) override;
    bool terminate(const RunningApplication& application) override;
    std::optional<QString> applicationPath(const QString& bundleIdentifier) const override;
    bool openAddress(const QUrl& address) override;

private:
    mutable SimulatedMacStore m_store;
};

} // namespace sandlark
