/*
 * Answers preflight checks from stored facts after a virtual-time delay. Calls and chosen paths
 * are recorded before the first suspension, so a test sees them while the answer is still pending.
 */
#include "support/FakeProbe.h"

namespace sandlark::testing {

SetupFacts FakeProbe::readyMac()
{
    SetupFacts facts;
    facts.isAppleSilicon = true;
    facts.macOSMajorVersion = 15;
    facts.macOSMinorVersion = 3;
    facts.xcodeVersion = QStringLiteral("Xcode 16.2");
    facts.simctlAvailable = true;
    facts.availableIOSRuntimeCount = 2;
    facts.accessibilityTrusted = true;
    facts.safariDeveloperFeatures = true;
    return facts;
}

Task<SetupFacts> FakeProbe::facts(bool accessibilityTrusted, std::optional<bool> safariDeveloperFeatures)
{
    m_calls.append({accessibilityTrusted, safariDeveloperFeatures});
    if (m_onFacts)
        m_onFacts();
    co_await sleepIgnoringCancellation(m_scheduler, m_delay);
    // Copied only after the hook and the delay, so facts changed during either show up in this
    // answer. The stored facts keep their own two values.
    SetupFacts result = m_facts;
    result.accessibilityTrusted = accessibilityTrusted;
    result.safariDeveloperFeatures = safariDeveloperFeatures;
    co_return result;
}

Task<std::optional<QString>> FakeProbe::useXcode(QString xcodePath)
{
    m_xcodeSelections.append(xcodePath);
    co_await sandlark::sleep(m_scheduler, std::chrono::milliseconds(1));
    // Without a hook the answer is an empty optional.
    co_return m_onUseXcode ? m_onUseXcode(xcodePath) : std::nullopt;
}

} // namespace sandlark::testing
