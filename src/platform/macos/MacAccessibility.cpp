/*
 * Reads, writes and presses interface elements by wrapping each argument in a CoreFoundation
 * object, calling the system and turning the result code into a value or a yes or no. Those calls
 * pass their result through noted(), which keeps a flag that the permission has been withdrawn.
 * The trust checks consult that flag and, while it is set, probe the system-wide element to find
 * out whether access has come back.
 */
#include "platform/macos/MacAccessibility.h"

#include "platform/macos/CFValueConversion.h"

namespace sandlark {

namespace {

// Borrows the handle's reference; the pointer is valid only while the handle keeps the object
// alive.
AXUIElementRef axElement(const AccessibilityElement& element)
{
    return static_cast<AXUIElementRef>(element.object());
}

} // namespace

MacAccessibility::MacAccessibility() : m_systemWide(AXUIElementCreateSystemWide())
{
    if (m_systemWide)
        AXUIElementSetMessagingTimeout(m_systemWide.get(), messagingTimeout);
}

// Passes the code through unchanged so that calls can be wrapped in place. Errors other than "API
// disabled" say nothing about the permission and leave the flag as it was.
AXError MacAccessibility::noted(AXError error) const
{
    if (error == kAXErrorAPIDisabled)
        m_permissionWithdrawn.store(true);
    else if (error == kAXErrorSuccess)
        m_permissionWithdrawn.store(false);
    return error;
}

bool MacAccessibility::isProcessTrusted() const
{
    if (!AXIsProcessTrusted())
        return false;
    // Without a noted withdrawal the system's answer stands, which spares a call to another
    // process on each check.
    if (!m_permissionWithdrawn.load() || !m_systemWide)
        return true;
    // One read answers whether the interface works again: "no value" is an answer too.
    const CFOwned<CFStringRef> attribute = CFValueConversion::createString(QStringLiteral("AXFocusedApplication"));
    CFTypeRef value = nullptr;
    // This call bypasses noted(), which clears the flag only on success. Here any answer except
    // "API disabled" clears it.
    const AXError error = AXUIElementCopyAttributeValue(m_systemWide.get(), attribute.get(), &value);
    // Takes ownership before the error is examined, so each return path releases what was copied.
    const CFOwned<CFTypeRef> owned(value);
    if (error == kAXErrorAPIDisabled)
        return false;
    m_permissionWithdrawn.store(false);
    return true;
}

bool MacAccessibility::isProcessTrustedWithOptions(bool prompt)
{
    // A permission withdrawn under this build is missing, whatever the system's own check answers, so that
    // whoever asked goes on to System Settings.
    return systemTrustCheck(prompt) && isProcessTrusted();
}

bool MacAccessibility::systemTrustCheck(bool prompt) const
{
    // Null options ask for the plain check, with no prompt.
    if (!prompt)
        return AXIsProcessTrustedWithOptions(nullptr);
    const void* keys[] = {kAXTrustedCheckOptionPrompt};
    const void* values[] = {kCFBooleanTrue};
    // The callbacks make the dictionary retain its key and value; the arrays themselves are needed
    // only during this call.
    const CFOwned<CFDictionaryRef> options(
        CFDictionaryCreate(nullptr, keys, values, 1, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    return AXIsProcessTrustedWithOptions(options.get());
}

AccessibilityElement MacAccessibility::applicationElement(qint64 processIdentifier)
{
    // A Create call returns a reference the caller owns, so it is adopted without another retain.
    return CFValueConversion::adoptElement(AXUIElementCreateApplication(static_cast<pid_t>(processIdentifier)));
}

std::optional<AccessibilityValue> MacAccessibility::copyAttributeValue(const AccessibilityElement& element,
                                                                       const QString& attribute)
{
    if (element.isNull())
        return std::nullopt;
    const CFOwned<CFStringRef> name = CFValueConversion::createString(attribute);
    CFTypeRef value = nullptr;
    const AXError error = noted(AXUIElementCopyAttributeValue(axElement(element), name.get(), &value));
    const CFOwned<CFTypeRef> owned(value);
    if (error != kAXErrorSuccess)
        return std::nullopt;
    // The converter retains what it keeps, so the copied object can be released on return.
    return CFValueConversion::toAccessibilityValue(owned.get());
}

bool MacAccessibility::setAttributeValue(const AccessibilityElement& element, const QString& attribute,
                                         const AccessibilityValue& value)
{
    if (element.isNull())
        return false;
    const CFOwned<CFTypeRef> converted = CFValueConversion::createValue(value);
    // A list or a null element has no object to write, so the call fails before the system is
    // asked and the flag stays unchanged.
    if (!converted)
        return false;
    const CFOwned<CFStringRef> name = CFValueConversion::createString(attribute);
    return noted(AXUIElementSetAttributeValue(axElement(element), name.get(), converted.get())) == kAXErrorSuccess;
}

bool MacAccessibility::performAction(const AccessibilityElement& element, const QString& action)
{
    if (element.isNull())
        return false;
    const CFOwned<CFStringRef> name = CFValueConversion::createString(action);
    const AXError error = noted(AXUIElementPerformAction(axElement(element), name.get()));
    if (error == kAXErrorSuccess)
        return true;
    // An AXPress that ends in kAXErrorCannotComplete succeeds if the element then reports the role
    // AXMenuItem, but fails if it reports AXButton. Other actions and other errors fail without
    // the second read.
    return error == kAXErrorCannotComplete && action == QLatin1String("AXPress") &&
           answersAsMenuItem(axElement(element));
}

bool MacAccessibility::answersAsMenuItem(AXUIElementRef element) const
{
    const CFOwned<CFStringRef> name = CFValueConversion::createString(QStringLiteral("AXRole"));
    CFTypeRef value = nullptr;
    const AXError error = noted(AXUIElementCopyAttributeValue(element, name.get(), &value));
    const CFOwned<CFTypeRef> owned(value);
    // The type is tested before the cast, because an attribute read can return an object of any
    // type.
    if (error != kAXErrorSuccess || !owned || CFGetTypeID(owned.get()) != CFStringGetTypeID())
        return false;
    const QString role = CFValueConversion::toQString(static_cast<CFStringRef>(owned.get()));
    return role == QLatin1String("AXMenuItem") || role == QLatin1String("AXMenuBarItem");
}

} // namespace sandlark
