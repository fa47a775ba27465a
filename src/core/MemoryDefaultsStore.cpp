/*
 * Answers reads and writes from a hash, where setting a key again replaces its value and a missing
 * key reads as none.
 */
#include "core/MemoryDefaultsStore.h"

#include <algorithm>

namespace sandlark {

void MemoryDefaultsStore::remove(const QString& key)
{
    m_values.remove(key);
}

void MemoryDefaultsStore::setValue(const QString& key, const QVariant& value)
{
    m_values.insert(key, value);
}

std::optional<QVariant> MemoryDefaultsStore::value(const QString& key) const
{
    const auto found = m_values.constFind(key);
    if (found == m_values.constEnd())
        return std::nullopt;
    return *found;
}

QStringList MemoryDefaultsStore::keys() const
{
    QStringList keys = m_values.keys();
    // QHash has no fixed order; sorting makes the result repeatable.
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace sandlark
