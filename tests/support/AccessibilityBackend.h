#pragma once

#include "support/FakeAccessibility.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace sandlark {
class MacAccessibility;
}

namespace sandlark::testing {

class FakeMacRuntime;

enum class AccessibilityBackendKind {
    // The in-memory desktop itself.
    inMemory,
    // MacAccessibility over the fake CoreFoundation and Accessibility runtime, answering from the same
    // in-memory desktop: every value goes through the real conversions and reference counting.
    macOverFakeRuntime,
};

// The kinds this build can run: the fake runtime stands in for the system's libraries, so it exists only
// where those do not.
std::vector<AccessibilityBackendKind> accessibilityBackendKinds();
std::string accessibilityBackendName(const ::testing::TestParamInfo<AccessibilityBackendKind>& info);
void PrintTo(AccessibilityBackendKind kind, std::ostream* out);

// The accessibility interface that code under test uses, with the desktop that a test scripts. Over the
// fake runtime, it fails the running test when it goes while runtime objects are still alive (a leaked
// Copy result) or after the runtime saw a misuse (a missing retain, an extra release). Declare it before
// everything that may hold element handles, so that those are gone first.
class AccessibilityBackend {
public:
    explicit AccessibilityBackend(AccessibilityBackendKind kind);
    ~AccessibilityBackend();
    AccessibilityBackend(const AccessibilityBackend&) = delete;
    AccessibilityBackend& operator=(const AccessibilityBackend&) = delete;

    FakeAccessibility& desktop() { return *m_desktop; }
    AccessibilityApi& api();
    // Null for the in-memory kind.
    FakeMacRuntime* runtime() { return m_runtime.get(); }
    // Over the fake runtime, every accessibility call fails with "API disabled" while the system's trust
    // check still says yes, as it does after the permission went from under a running build. False, and
    // nothing changes, for the in-memory kind, which has no such failure.
    bool setApiDisabled(bool disabled);

private:
    std::unique_ptr<FakeMacRuntime> m_runtime;
    std::unique_ptr<FakeAccessibility> m_desktop;
    std::unique_ptr<MacAccessibility> m_mac;
};

} // namespace sandlark::testing
