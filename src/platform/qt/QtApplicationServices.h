#pragma once

#include "platform/ApplicationServices.h"

#include "core/Error.h"

namespace sandlark {

// What this desktop cannot do for the workspace services (launching or activating another application).
class UnsupportedApplicationServiceError final : public Error {
public:
    explicit UnsupportedApplicationServiceError(QString path) : m_path(std::move(path)) {}
    QString description() const override;

private:
    QString m_path;
};

// The workspace services a Qt desktop offers: opening addresses with the desktop's handler
// (QDesktopServices). Other applications cannot be listed, launched or activated through Qt, so this
// reports none running, none installed, and fails every launch with the reason.
class QtApplicationServices final : public ApplicationServices {
public:
    QList<RunningApplication> runningApplications(const QString& bundleIdentifier) const override;
    Task<void> openApplication(QString path, bool activates) override;
    bool activate(const RunningApplication& application, bool allWindows) override;
    bool terminate(const RunningApplication& application) override;
    std::optional<QString> applicationPath(const QString& bundleIdentifier) const override;
    bool openAddress(const QUrl& address) override;
};

} // namespace sandlark
