#pragma once

#include "platform/AccessibilityApi.h"
#include "platform/macos/CFOwned.h"

#include <atomic>

namespace sandlark {

// The accessibility interface of macOS (the AX C functions). Safe to call from any thread: it keeps only
// the system-wide element, which never changes after construction, and one atomic flag.
//
// Construction sets the messaging timeout of every element to about a second (through the system-wide
// element), so that an application that stops answering holds a call up for that long, not the system's
// six seconds.
//
// The platform's errors: "no value" is an empty read. "API disabled" means the permission is gone: the
// read is empty and the trust check answers false from then on, even while the system's own trust check
// still says yes (as it does for a re-signed build whose switch in System Settings stays on), until a call
// succeeds again; the check with options answers false then too. A press that "cannot complete" on a menu item may still have opened it: if the item
// answers when read again, the press counts as done.
class MacAccessibility final : public AccessibilityApi {
public:
    // Seconds an element may take to answer.
    static constexpr float messagingTimeout = 1.0f;

    MacAccessibility();

    bool isProcessTrusted() const override;
    bool isProcessTrustedWithOptions(bool prompt) override;
    AccessibilityElement applicationElement(qint64 processIdentifier) override;
    std::optional<AccessibilityValue> copyAttributeValue(const AccessibilityElement& element,
                                                         const QString& attribute) override;
    bool setAttributeValue(const AccessibilityElement& element, const QString& attribute,
                           const AccessibilityValue& value) override;
    bool performAction(const AccessibilityElement& element, const QString& action) override;

private:
    // Remembers a withdrawn permission, and forgets it when a call succeeds.
    AXError noted(AXError error) const;
    bool answersAsMenuItem(AXUIElementRef element) const;
    // AXIsProcessTrustedWithOptions, with the prompt option when asked.
    bool systemTrustCheck(bool prompt) const;

    CFOwned<AXUIElementRef> m_systemWide;
    mutable std::atomic<bool> m_permissionWithdrawn{false};
};

} // namespace sandlark
