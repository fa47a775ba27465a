#pragma once

#include "app/SystemPreflightProbing.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace sandlark::testing {

// A preflight probe that answers with set facts, the two arguments copied in, and records its calls.
class FakeProbe final : public SystemPreflightProbing {
public:
    struct Call {
        bool accessibilityTrusted = false;
        std::optional<bool> safariDeveloperFeatures;
        bool operator==(const Call&) const = default;
    };

    // Facts of a Mac that meets every requirement.
    static SetupFacts readyMac();

    explicit FakeProbe(Scheduler& scheduler, SetupFacts facts = readyMac()) : m_scheduler(scheduler), m_facts(facts) {}

    void setFacts(const SetupFacts& facts) { m_facts = facts; }
    void setDelay(Scheduler::Duration delay) { m_delay = delay; }
    // Runs on every call, before the facts are returned (to change the Mac behind the checks' back).
    void setOnFacts(std::function<void()> onFacts) { m_onFacts = std::move(onFacts); }
    const QList<Call>& calls() const { return m_calls; }

    Task<SetupFacts> facts(bool accessibilityTrusted, std::optional<bool> safariDeveloperFeatures) override;
    // Records the path, runs the hook (to repair the facts, say) and answers as set.
    Task<std::optional<QString>> useXcode(QString xcodePath) override;
    void setOnUseXcode(std::function<std::optional<QString>(const QString&)> onUseXcode)
    {
        m_onUseXcode = std::move(onUseXcode);
    }
    const QStringList& xcodeSelections() const { return m_xcodeSelections; }

private:
    Scheduler& m_scheduler;
    SetupFacts m_facts;
    Scheduler::Duration m_delay = Scheduler::Duration::zero();
    std::function<void()> m_onFacts;
    QList<Call> m_calls;
    std::function<std::optional<QString>(const QString&)> m_onUseXcode;
    QStringList m_xcodeSelections;
};

} // namespace sandlark::testing
