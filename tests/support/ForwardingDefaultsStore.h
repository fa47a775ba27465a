#pragma once

#include "core/DefaultsStore.h"

namespace sandlark::testing {

// Passes everything to a store the test keeps (so it can be handed over as an owned store), and counts
// the writes.
class ForwardingDefaultsStore final : public DefaultsStore {
public:
    ForwardingDefaultsStore(DefaultsStore& target, int& writes) : m_target(target), m_writes(writes) {}
    std::optional<QVariant> value(const QString& key) const override { return m_target.value(key); }
    void setValue(const QString& key, const QVariant& value) override
    {
        ++m_writes;
        m_target.setValue(key, value);
    }
    void remove(const QString& key) override { m_target.remove(key); }

private:
    DefaultsStore& m_target;
    int& m_writes;
};

} // namespace sandlark::testing
