/*
 * Sets up the accessibility interface for a test in one of two shapes: the scripted in-memory
 * desktop alone, or MacAccessibility over a fake runtime that answers from such a desktop. The
 * constructor connects the parts, api chooses the one that the code under test calls, and the
 * destructor takes them down in order before it checks the runtime for leaks and misuse. On Apple
 * platforms only the first shape is built.
 */
#include "support/AccessibilityBackend.h"

#include "platform/macos/MacAccessibility.h"
#include "support/macos/FakeMacRuntime.h"

// The fake runtime stands in for the system's libraries, so it is built only where those do not exist.
#if !defined(__APPLE__)
#define SANDLARK_HAS_FAKE_MAC_RUNTIME 1
#endif

namespace sandlark::testing {

std::vector<AccessibilityBackendKind> accessibilityBackendKinds()
{
#if SANDLARK_HAS_FAKE_MAC_RUNTIME
    return {AccessibilityBackendKind::inMemory, AccessibilityBackendKind::macOverFakeRuntime};
#else
    return {AccessibilityBackendKind::inMemory};
#endif
}

std::string accessibilityBackendName(const ::testing::TestParamInfo<AccessibilityBackendKind>& info)
{
    // GoogleTest allows only letters, digits and underscores in these names, hence the difference
    // from the text that PrintTo writes.
    return info.param == AccessibilityBackendKind::inMemory ? "InMemory" : "MacOverFakeRuntime";
}

void PrintTo(AccessibilityBackendKind kind, std::ostream* out)
{
    *out << (kind == AccessibilityBackendKind::inMemory ? "in-memory desktop"
                                                        : "MacAccessibility over the fake runtime");
}

#if SANDLARK_HAS_FAKE_MAC_RUNTIME

AccessibilityBackend::AccessibilityBackend(AccessibilityBackendKind kind)
{
    if (kind == AccessibilityBackendKind::inMemory) {
        m_desktop = std::make_unique<FakeAccessibility>();
        return;
    }
    m_runtime = std::make_unique<FakeMacRuntime>();
    FakeMacRuntime* runtime = m_runtime.get();
    // The desktop hands out the runtime's handles and turns them back into its own numbers through
    // these callbacks. They keep a bare pointer, so the runtime must outlive the desktop.
    m_desktop = std::make_unique<FakeAccessibility>(
        [runtime](quint64 identifier) { return runtime->elementHandle(identifier); },
        [runtime](const AccessibilityElement& element) { return runtime->identifierOf(element); });
    m_runtime->answerFrom(m_desktop.get());
    m_mac = std::make_unique<MacAccessibility>();
}

AccessibilityBackend::~AccessibilityBackend()
{
    if (!m_runtime)
        return;
    // Both can hold runtime objects, so they must go before the count; otherwise their own handles
    // would be reported as leaks.
    m_mac.reset();
    m_desktop.reset();
    EXPECT_EQ(m_runtime->liveObjects(), 0) << "still alive: " << m_runtime->liveObjectKinds().join(u' ').toStdString();
    EXPECT_TRUE(m_runtime->faults().isEmpty()) << m_runtime->faults().join(u'\n').toStdString();
}

AccessibilityApi& AccessibilityBackend::api()
{
    if (m_mac)
        return *m_mac;
    return *m_desktop;
}

bool AccessibilityBackend::setApiDisabled(bool disabled)
{
    if (!m_runtime)
        return false;
    m_runtime->setApiDisabled(disabled);
    return true;
}

#else

AccessibilityBackend::AccessibilityBackend(AccessibilityBackendKind) : m_desktop(std::make_unique<FakeAccessibility>())
{
}

AccessibilityBackend::~AccessibilityBackend() = default;

AccessibilityApi& AccessibilityBackend::api()
{
    return *m_desktop;
}

bool AccessibilityBackend::setApiDisabled(bool)
{
    return false;
}

#endif

} // namespace sandlark::testing
