#pragma once

#include "platform/macos/MacAccessibilityDeclarations.h"
#include "support/FakeAccessibility.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

namespace sandlark::testing {

// Stands in for the system's CoreFoundation and Accessibility libraries, so that the code over their C
// functions runs in tests. Every object is reference counted and counted while alive; an object released
// for the last time stays behind as a zombie, so that a later use or an extra release is recorded as a
// fault instead of crashing. The Accessibility calls answer from a FakeAccessibility desktop: its elements
// are this runtime's element objects (see elementHandle), which know the desktop's identifiers. Their hashes
// collide on purpose, as CFHash allows: only CFEqual tells two elements apart.
//
// The C functions have no other way to find the runtime than one pointer set while a runtime exists, so
// only one exists at a time.
class FakeMacRuntime {
public:
    // Errors the fake gives besides those the code under test names.
    static constexpr AXError invalidElement = kAXErrorInvalidUIElement;
    static constexpr AXError attributeUnsupported = kAXErrorAttributeUnsupported;
    // The identifier of the system-wide element.
    static constexpr quint64 systemWideHash = ~quint64(0);

    FakeMacRuntime();
    ~FakeMacRuntime();
    FakeMacRuntime(const FakeMacRuntime&) = delete;
    FakeMacRuntime& operator=(const FakeMacRuntime&) = delete;

    // The one runtime that exists now; a test fails without one.
    static FakeMacRuntime& current();

    void answerFrom(FakeAccessibility* desktop) { m_desktop = desktop; }
    // A handle (one reference of a new element object) for the desktop element with that identifier.
    AccessibilityElement elementHandle(quint64 identifier);
    // The desktop's identifier of an element handle of this runtime.
    quint64 identifierOf(const AccessibilityElement& element) const;

    // Objects created and not yet released for the last time (constants not included).
    int liveObjects() const;
    // What is alive, for a failure message: one kind per live object.
    QStringList liveObjectKinds() const;
    // Misuses seen: an extra release, a use after the last release, a null object, a wrong argument.
    QStringList faults() const;

    // The next `times` calls of the attribute or action on the element with that identifier give `error`. With
    // `actionStillHappens`, an action is carried out before its error is reported.
    void failNext(quint64 elementHash, const QString& name, AXError error, int times = 1,
                  bool actionStillHappens = false);
    // Every attribute and action call gives "API disabled" while the trust check answers as before.
    void setApiDisabled(bool disabled) { m_apiDisabled = disabled; }
    // Attributes whose numbers are given as booleans, as the system gives "AXEnabled".
    void setBooleanAttributes(const QSet<QString>& names) { m_booleanAttributes = names; }
    // The element belongs to an application that stopped answering: every call on it fails with "cannot
    // complete" once the messaging timeout has passed. The time is not waited, but added up.
    void setHung(quint64 identifier, bool hung);
    // Seconds that calls on hung elements would have waited, in all.
    double secondsWaited() const;
    // The messaging timeouts set so far: on the system-wide element, and on any other element.
    QList<float> systemWideTimeouts() const { return m_systemWideTimeouts; }
    int elementTimeoutCount() const { return m_elementTimeoutCount; }

    // Implementation of the C functions (FakeMacRuntime.cpp).
    struct Object;
    Object* object(CFTypeRef reference, const char* call);
    CFTypeRef create(std::unique_ptr<Object> created);
    CFTypeRef retain(CFTypeRef reference);
    void release(CFTypeRef reference);
    AXError copyAttribute(AXUIElementRef element, CFStringRef attribute, CFTypeRef* value);
    AXError setAttribute(AXUIElementRef element, CFStringRef attribute, CFTypeRef value);
    AXError performAction(AXUIElementRef element, CFStringRef action);
    void recordTimeout(AXUIElementRef element, float seconds);
    bool isTrusted();
    bool isTrustedWithOptions(CFDictionaryRef options);
    quint64 applicationHash(pid_t processIdentifier);
    void fault(const QString& what);
    static CFHashCode hashOf(const Object& found);
    static bool equal(const Object& first, const Object& second);

private:
    struct Injected {
        AXError error = kAXErrorSuccess;
        int remaining = 0;
        bool actionStillHappens = false;
    };

    // The element, or an error when the call cannot reach one.
    AXError check(AXUIElementRef element, quint64& hash, const char* call);
    std::optional<Injected> takeInjected(quint64 hash, const QString& name);
    AXError waitOutTimeout();
    CFTypeRef cfValue(const AccessibilityValue& value, const QString& attribute);
    std::optional<AccessibilityValue> fromCF(CFTypeRef value);
    AccessibilityElement lookupHandle(quint64 identifier);

    mutable std::recursive_mutex m_mutex;
    std::vector<std::unique_ptr<Object>> m_objects;
    QStringList m_faults;
    FakeAccessibility* m_desktop = nullptr;
    QHash<QPair<quint64, QString>, Injected> m_injected;
    QSet<QString> m_booleanAttributes{QStringLiteral("AXEnabled")};
    QList<float> m_systemWideTimeouts;
    int m_elementTimeoutCount = 0;
    QSet<quint64> m_hung;
    double m_secondsWaited = 0;
    bool m_apiDisabled = false;
};

} // namespace sandlark::testing
