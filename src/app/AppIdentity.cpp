/*
 * Settles three address texts by precedence, then turns them into URLs and combines them with the
 * bundle's version texts. resolve() runs first and its result goes to the constructor, which
 * parses the texts as given and looks up no settings itself. Empty text means "not supplied"
 * throughout, for addresses and version values alike.
 */
#include "app/AppIdentity.h"

#include <QUrlQuery>

namespace sandlark {

namespace {

QString resolveOne(const QString& fallback, const QProcessEnvironment& environment, const QString& variable,
                   const SettingLookup& settings, const QString& key) {
    // An unset variable reads as empty text too, so exporting one as empty falls through to the
    // settings instead of blanking the address.
    const QString fromEnvironment = environment.value(variable);
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    // The lookup may be an empty std::function; calling it would throw, so that case goes directly
    // to the default.
    if (settings) {
        const std::optional<QString> fromSettings = settings(key);
        if (fromSettings && !fromSettings->isEmpty())
            return *fromSettings;
    }
    return fallback;
}

std::optional<QUrl> mailAddress(const QString& emailAddress) {
    if (emailAddress.isEmpty())
        return std::nullopt;
    QUrl address;
    address.setScheme(QStringLiteral("mailto"));
    address.setPath(emailAddress);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QStringLiteral("Sandlark Support"));
    address.setQuery(query);
    if (!address.isValid())
        return std::nullopt;
    return address;
}

} // namespace

AppIdentitySettings AppIdentitySettings::builtIn() {
    return AppIdentitySettings{QStringLiteral(SANDLARK_WEBSITE_URL), QStringLiteral(SANDLARK_UPDATE_MANIFEST_URL),
                               QStringLiteral(SANDLARK_SUPPORT_EMAIL)};
}

AppIdentitySettings AppIdentitySettings::resolve(const AppIdentitySettings& defaults,
                                                 const QProcessEnvironment& environment,
                                                 const SettingLookup& settings) {
    return AppIdentitySettings{
        resolveOne(defaults.websiteURL, environment, websiteURLVariable, settings, websiteURLKey),
        resolveOne(defaults.updateManifestURL, environment, updateManifestURLVariable, settings, updateManifestURLKey),
        resolveOne(defaults.supportEmailAddress, environment, supportEmailAddressVariable, settings,
                   supportEmailAddressKey),
    };
}

// Strict parsing leaves a malformed address as an invalid QUrl instead of repairing it, and
// nothing is reported here. The bundle is held by reference and must outlive this object.
AppIdentity::AppIdentity(const BundleInfo& bundle, const AppIdentitySettings& settings)
    : m_bundle(bundle), m_websiteURL(settings.websiteURL, QUrl::StrictMode),
      m_updateManifestURL(settings.updateManifestURL, QUrl::StrictMode),
      m_supportEmailURL(mailAddress(settings.supportEmailAddress)) {}

QString AppIdentity::version() const {
    const QString version = m_bundle.shortVersionString();
    return version.isEmpty() ? QStringLiteral("Development") : version;
}

QString AppIdentity::buildNumber() const {
    const QString build = m_bundle.buildVersion();
    return build.isEmpty() ? QStringLiteral("Local") : build;
}

QString AppIdentity::versionInformation() const {
    // Both values go into one arg() call, so a "%2" inside the version text is not taken for the
    // build number's place.
    return QStringLiteral("Sandlark %1 (%2)").arg(version(), buildNumber());
}

} // namespace sandlark
