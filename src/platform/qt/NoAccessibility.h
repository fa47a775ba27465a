#pragma once

#include "platform/AccessibilityApi.h"

namespace sandlark {

// The accessibility interface of a desktop that offers none to this program: the process is never
// trusted, no element can be read, written or pressed. The setup checks then report the permission
// as missing, which is the truth on such a system.
class NoAccessibility final : public AccessibilityApi {
public:
    bool isProcessTrusted() const override { return false; }
    bool isProcessTrustedWithOptions(bool) override { return false; }
    AccessibilityElement applicationElement(qint64) override { return {}; }
    std::optional<AccessibilityValue> copyAttributeValue(const AccessibilityElement&, const QString&) override
    {
        return std::nullopt;
    }
    bool setAttributeValue(const AccessibilityElement&, const QString&, const AccessibilityValue&) override
    {
        return false;
    }
    bool performAction(const AccessibilityElement&, const QString&) override { return false; }
};

} // namespace sandlark
