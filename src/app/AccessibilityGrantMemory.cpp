/*
 * Stores a single marker under one settings key and writes it only while it is absent; no call
 * here removes it, so a later loss of trust leaves it.
 */
#include "app/AccessibilityGrantMemory.h"

namespace sandlark {

namespace {

const QByteArray granted = QByteArrayLiteral("1");

} // namespace

AccessibilityGrantMemory::AccessibilityGrantMemory(DefaultsStore& store, QString key)
    : m_store(store), m_key(std::move(key))
{
}

void AccessibilityGrantMemory::note(bool trusted)
{
    // Written once, not on every check.
    if (trusted && !grantedBefore())
        m_store.setData(m_key, granted);
}

bool AccessibilityGrantMemory::grantedBefore() const
{
    return m_store.data(m_key) == granted;
}

} // namespace sandlark
