#pragma once

#include "core/Error.h"
#include "core/Scheduler.h"
#include "platform/ApplicationServices.h"

namespace sandlark {

// The system could not launch an application; the description is the system's own.
class MacLaunchError final : public Error {
public:
    explicit MacLaunchError(QString reason) : m_reason(std::move(reason)) {}
    QString description() const override { return m_reason; }

private:
    QString m_reason;
};

// The workspace services of macOS (NSWorkspace, NSRunningApplication). Built only on macOS: the
// Objective-C++ stays in MacApplicationServices.mm. A launch resumes its caller on the UI thread through
// the scheduler.
class MacApplicationServices final : public ApplicationServices {
public:
    explicit MacApplicationServices(Scheduler& scheduler) : m_scheduler(scheduler) {}

    QList<RunningApplication> runningApplications(const QString& bundleIdentifier) const override;
    Task<void> openApplication(QString path, bool activates) override;
    bool activate(const RunningApplication& application, bool allWindows) override;
    bool terminate(const RunningApplication& application) override;
    std::optional<QString> applicationPath(const QString& bundleIdentifier) const override;
    bool openAddress(const QUrl& address) override;

private:
    Scheduler& m_scheduler;
};

} // namespace sandlark
