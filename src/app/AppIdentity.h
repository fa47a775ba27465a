#pragma once

#include "platform/BundleInfo.h"

#include <QProcessEnvironment>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace sandlark {

// Reads one text setting by key (from the user's settings); none when it is not set.
using SettingLookup = std::function<std::optional<QString>(const QString& key)>;

// The three addresses the vendor supplies. Each has a built-in default (a CMake cache variable of the
// environment variable's name) and can be overridden at run time by a settings key or, above that, by
// an environment variable.
struct AppIdentitySettings {
    QString websiteURL;
    QString updateManifestURL;
    QString supportEmailAddress;

    bool operator==(const AppIdentitySettings&) const = default;

    static inline const QString websiteURLKey = QStringLiteral("websiteURL");
    static inline const QString updateManifestURLKey = QStringLiteral("updateManifestURL");
    static inline const QString supportEmailAddressKey = QStringLiteral("supportEmailAddress");

    static inline const QString websiteURLVariable = QStringLiteral("SANDLARK_WEBSITE_URL");
    static inline const QString updateManifestURLVariable = QStringLiteral("SANDLARK_UPDATE_MANIFEST_URL");
    static inline const QString supportEmailAddressVariable = QStringLiteral("SANDLARK_SUPPORT_EMAIL");

    // The values built into the program.
    static AppIdentitySettings builtIn();
    // Each value from its environment variable if set and not empty, else from its settings key if
    // set and not empty, else from `defaults`.
    static AppIdentitySettings resolve(const AppIdentitySettings& defaults, const QProcessEnvironment& environment,
                                       const SettingLookup& settings);
};

// The application's fixed addresses and its version values. The addresses are made once, when the
// identity is composed; the version values are read from the bundle on every access.
class AppIdentity {
public:
    AppIdentity(const BundleInfo& bundle, const AppIdentitySettings& settings);

    const QUrl& websiteURL() const { return m_websiteURL; }
    // Checked by the update checker before use: HTTPS, or plain HTTP on a loopback address only.
    const QUrl& updateManifestURL() const { return m_updateManifestURL; }
    // "mailto:" the support address with the subject "Sandlark Support"; none without a usable address.
    const std::optional<QUrl>& supportEmailURL() const { return m_supportEmailURL; }

    // The bundle's short version, or "Development" when it has none.
    QString version() const;
    // The bundle's build number, or "Local" when it has none.
    QString buildNumber() const;
    // "Sandlark 1.4.0 (27)".
    QString versionInformation() const;

private:
    const BundleInfo& m_bundle;
    QUrl m_websiteURL;
    QUrl m_updateManifestURL;
    std::optional<QUrl> m_supportEmailURL;
};

} // namespace sandlark
