#pragma once

#include "core/UpdateManifest.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace sandlark {

// What the update alert shows: its title, its message (plain text) and its buttons.
// The default button opens `defaultButtonOpens` in the default browser when set, then dismisses;
// the cancel button, when there is one, only dismisses.
struct UpdateAlertPresentation {
    QString title;
    QString message;
    QString defaultButton;
    std::optional<QString> cancelButton;
    std::optional<QUrl> defaultButtonOpens;
    // The whole reason behind a short message (a failure's own words), shown on request.
    std::optional<QString> details = std::nullopt;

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

    // Release notes longer than this many characters, or than this many lines, are cut there with "…":
    // an alert is no place to read a book, and laying out megabytes of text blocks the window.
    static constexpr qsizetype maximumReleaseNotesLength = 2000;
    static constexpr qsizetype maximumReleaseNotesLines = 30;

    // `versionInformation` is the running build's text ("Sandlark 1.4.0 (27)"), used when up to date.
    // A failure says in plain words that the server could not be reached, its own message kept for the
    // details; release notes short enough are shown verbatim.
    UpdateAlertPresentation presentation(const QString& versionInformation) const;

    bool operator==(const UpdateAlert&) const = default;

private:
    UpdateAlert(Kind kind, std::optional<UpdateManifest> manifest, QString message);

    Kind m_kind;
    std::optional<UpdateManifest> m_manifest;
    QString m_message;
};

} // namespace sandlark
