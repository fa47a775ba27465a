/*
 * Passes each question straight to the system and keeps no answer, so a switch changed in System
 * Settings counts at the next check.
 */
#include "app/AccessibilityPermission.h"

#include <QUrl>

namespace sandlark {

AccessibilityPermission::AccessibilityPermission(AccessibilityApi& accessibility, ApplicationServices& applications)
    : m_accessibility(accessibility), m_applications(applications)
{
}

bool AccessibilityPermission::isTrusted() const
{
    return m_accessibility.isProcessTrusted();
}

bool AccessibilityPermission::requestIfNeeded()
{
    if (m_accessibility.isProcessTrusted())
        return true;
    // The system's prompt does not wait for the user's answer, so a first request can show it and
    // still go on to open the pane.
    if (m_accessibility.isProcessTrustedWithOptions(true))
        return true;
    openSystemSettings();
    return false;
}

void AccessibilityPermission::openSystemSettings()
{
    const QUrl address(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"));
    if (!address.isValid())
        return;
    m_applications.openAddress(address);
}

} // namespace sandlark
