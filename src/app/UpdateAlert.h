#pragma once

#include "core/UpdateManifest.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace sandlark {

// What the update alert shows: its title, its message (plain text, shown verbatim) and its buttons.
// The default button opens `defaultButtonOpens` in the default browser when set, then dismisses;
// the cancel button, when there is one, only dismisses.
struct UpdateAlertPresentation {
    QString title;
    QString message;
    QString defaultButton;
    std::optional<QString> cancelButton;
    std::optional<QUrl> defaultButtonOpens;

    bool operator==(const UpdateAlertPresentation&) const = default;
};

// The outcome of an update check that the user is shown.
class UpdateAlert {
public:
    enum class Kind { available, failed, upToDate };

    static UpdateAlert available(UpdateManifest manifest);
    static UpdateAlert failed(QString message);
    static UpdateAlert upToDate();

    Kind kind() const { return m_kind; }
    // The newer build's manifest; set only for `available`.
    const std::optional<UpdateManifest>& manifest() const { return m_manifest; }
    // Why the check failed; empty unless `failed`.
    const QString& message() const { return m_message; }

    // "available-<build>", "failed-<message>" or "up-to-date".
    QString id() const;

    // `versionInformation` is the running build's text ("Sandlark 1.4.0 (27)"), used when up to date.
    UpdateAlertPresentation presentation(const QString& versionInformation) const;

    bool operator==(const UpdateAlert&) const = default;

private:
    UpdateAlert(Kind kind, std::optional<UpdateManifest> manifest, QString message);

    Kind m_kind;
    std::optional<UpdateManifest> m_manifest;
    QString m_message;
};

} // namespace sandlark
