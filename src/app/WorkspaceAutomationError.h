#pragma once

#include "core/Error.h"

#include <QString>

#include <optional>

namespace sandlark {

// The one failure of the Safari and window automation, with its user-facing texts.
class WorkspaceAutomationError : public Error {
public:
    enum class Kind {
        safariCouldNotLaunch,
        simulatorMenuUnavailable,
        targetUnavailable,
        simulatorWindowUnavailable,
        accessibilityPermissionMissing,
        safariDeveloperFeaturesMissing,
        developMenuUnavailable,
        inspectorWindowUnavailable,
    };

    // The payload is the platform's description of why Safari could not start.
    static WorkspaceAutomationError safariCouldNotLaunch(QString reason);
    static WorkspaceAutomationError simulatorMenuUnavailable(QString deviceName);
    static WorkspaceAutomationError targetUnavailable(QString targetTitle);
    static WorkspaceAutomationError simulatorWindowUnavailable(QString deviceName);
    static WorkspaceAutomationError accessibilityPermissionMissing();
    static WorkspaceAutomationError safariDeveloperFeaturesMissing();
    static WorkspaceAutomationError developMenuUnavailable();
    static WorkspaceAutomationError inspectorWindowUnavailable();

    // What a step that read nothing reports: the missing permission when the trust check says no by now (the
    // platform tells of a withdrawn permission only through failing calls), otherwise `error` itself.
    static WorkspaceAutomationError unlessUntrusted(bool trusted, WorkspaceAutomationError error);

    Kind kind() const { return m_kind; }
    // The text carried by the cases that have one; empty otherwise.
    const QString& payload() const { return m_payload; }

    QString description() const override;
    std::optional<QString> recoverySuggestion() const override;

private:
    WorkspaceAutomationError(Kind kind, QString payload = {});

    Kind m_kind;
    QString m_payload;
};

} // namespace sandlark
