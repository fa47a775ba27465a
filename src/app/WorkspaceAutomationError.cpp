/*
 * Builds the errors of the workspace automation and gives each kind its two user-facing texts. The
 * named factories are the way in, since the constructor is private; they decide which kinds carry
 * a payload. description() weaves that payload into its sentence, while recoverySuggestion()
 * depends on the kind alone. A new kind needs a factory and a branch in both switches.
 */
#include "app/WorkspaceAutomationError.h"

namespace sandlark {

namespace {

// Kept in one place because two kinds give the same advice.
QString enableDeveloperFeatures()
{
    return QStringLiteral(
        "In Safari > Settings > Advanced, enable \u201CShow features for web developers\u201D, then retry.");
}

} // namespace

WorkspaceAutomationError::WorkspaceAutomationError(Kind kind, QString payload)
    : m_kind(kind), m_payload(std::move(payload))
{
}

WorkspaceAutomationError WorkspaceAutomationError::safariCouldNotLaunch(QString reason)
{
    // The braces call the private constructor implicitly, so making it explicit would break the
    // four factories that pass a text.
    return {Kind::safariCouldNotLaunch, std::move(reason)};
}

WorkspaceAutomationError WorkspaceAutomationError::simulatorMenuUnavailable(QString deviceName)
{
    return {Kind::simulatorMenuUnavailable, std::move(deviceName)};
}

WorkspaceAutomationError WorkspaceAutomationError::targetUnavailable(QString targetTitle)
{
    return {Kind::targetUnavailable, std::move(targetTitle)};
}

WorkspaceAutomationError WorkspaceAutomationError::simulatorWindowUnavailable(QString deviceName)
{
    return {Kind::simulatorWindowUnavailable, std::move(deviceName)};
}

WorkspaceAutomationError WorkspaceAutomationError::accessibilityPermissionMissing()
{
    return WorkspaceAutomationError(Kind::accessibilityPermissionMissing);
}

// The caller builds `error` before the trust check is weighed, so when trust is missing that error
// is dropped together with its payload. Pass a trust value read after the failed step; an older
// one could hide a permission withdrawn in between.
WorkspaceAutomationError WorkspaceAutomationError::unlessUntrusted(bool trusted, WorkspaceAutomationError error)
{
    return trusted ? std::move(error) : accessibilityPermissionMissing();
}

WorkspaceAutomationError WorkspaceAutomationError::safariDeveloperFeaturesMissing()
{
    return WorkspaceAutomationError(Kind::safariDeveloperFeaturesMissing);
}

WorkspaceAutomationError WorkspaceAutomationError::developMenuUnavailable()
{
    return WorkspaceAutomationError(Kind::developMenuUnavailable);
}

WorkspaceAutomationError WorkspaceAutomationError::inspectorWindowUnavailable()
{
    return WorkspaceAutomationError(Kind::inspectorWindowUnavailable);
}

// The payload is inserted as it stands, without quotes or a check for emptiness: "iPhone 16" gives
// "iPhone 16 is not listed in Safari's Develop menu yet." For a failed launch it follows a
// finished sentence, so the reason should read as a sentence of its own.
QString WorkspaceAutomationError::description() const
{
    switch (m_kind) {
    case Kind::safariCouldNotLaunch:
        return QStringLiteral("Safari could not launch. ") + m_payload;
    case Kind::simulatorMenuUnavailable:
        return m_payload + QStringLiteral(" is not listed in Safari's Develop menu yet.");
    case Kind::targetUnavailable:
        return QStringLiteral("The Safari target ") + m_payload + QStringLiteral(" is no longer available.");
    case Kind::simulatorWindowUnavailable:
        return QStringLiteral("The Simulator window for ") + m_payload + QStringLiteral(" could not be found.");
    case Kind::accessibilityPermissionMissing:
        return QStringLiteral("Accessibility permission is required.");
    case Kind::safariDeveloperFeaturesMissing:
        return QStringLiteral("Safari developer features are not enabled.");
    case Kind::developMenuUnavailable:
        return QStringLiteral("Safari's Develop menu is not accessible.");
    case Kind::inspectorWindowUnavailable:
        return QStringLiteral("Safari opened the target, but its Web Inspector window could not be found.");
    }
    // Each listed kind returns above; this only gives the function a value on the remaining path.
    // With no default branch, a compiler can warn when a new kind is left out.
    return {};
}

std::optional<QString> WorkspaceAutomationError::recoverySuggestion() const
{
    switch (m_kind) {
    case Kind::safariCouldNotLaunch:
        return QStringLiteral("Open Safari manually and retry.");
    case Kind::simulatorMenuUnavailable:
        return QStringLiteral(
            "Wait for the simulator to finish booting and for Safari to display the page, then retry.");
    case Kind::targetUnavailable:
        return QStringLiteral("Open the page again or choose another inspectable page.");
    case Kind::simulatorWindowUnavailable:
        // Both kinds about a window that was not found point to Re-tile instead of a plain retry.
        return QStringLiteral("Bring the selected device window forward in Simulator, then click Re-tile.");
    case Kind::accessibilityPermissionMissing:
        return QStringLiteral("Allow Sandlark in System Settings > Privacy & Security > Accessibility, then retry.");
    // A missing Develop menu and disabled developer features differ in their description but share
    // the remedy, as that Safari setting is what makes the menu appear.
    case Kind::safariDeveloperFeaturesMissing:
    case Kind::developMenuUnavailable:
        return enableDeveloperFeatures();
    case Kind::inspectorWindowUnavailable:
        return QStringLiteral("Open Safari's Develop menu once manually, then click Re-tile.");
    }
    // Every kind has a suggestion at present, so callers get none only if a kind is added without
    // one.
    return std::nullopt;
}

} // namespace sandlark
