#pragma once

#include "platform/AccessibilityApi.h"
#include "platform/ApplicationServices.h"

namespace sandlark {

// Checks and asks for this application's Accessibility permission.
class AccessibilityPermission {
public:
    AccessibilityPermission(AccessibilityApi& accessibility, ApplicationServices& applications);

    bool isTrusted() const;
    // Whether the process is trusted, asking with the system's prompt when it is not yet; when still
    // not trusted, opens the Accessibility pane of System Settings.
    bool requestIfNeeded();
    void openSystemSettings();

private:
    AccessibilityApi& m_accessibility;
    ApplicationServices& m_applications;
};

} // namespace sandlark
