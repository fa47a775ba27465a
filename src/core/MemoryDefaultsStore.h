#pragma once

#include "core/DefaultsStore.h"

#include <QHash>
#include <QStringList>
#include <QVariant>

namespace sandlark {

// A defaults store that lives only in memory, for tests and substitutes. setValue plants values of
// other kinds, which read as none through data(), as they do in the real store.
class MemoryDefaultsStore final : public DefaultsStore {
public:
    std::optional<QVariant> value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;

    QStringList keys() const;

private:
    QHash<QString, QVariant> m_values;
};

} // namespace sandlark
