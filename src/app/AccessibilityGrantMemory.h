#pragma once

#include "core/DefaultsStore.h"

#include <QString>

namespace sandlark {

// Remembers, in the user's settings, that this Mac once allowed Sandlark the Accessibility permission.
// A build that was signed again (every ad-hoc build is) loses the permission while its switch in System
// Settings stays on; knowing that it was allowed before tells that case apart from a first run.
class AccessibilityGrantMemory {
public:
    AccessibilityGrantMemory(DefaultsStore& store, QString key);

    // Records what one trust check found: a grant is remembered, a missing trust changes nothing.
    void note(bool trusted);
    bool grantedBefore() const;

private:
    DefaultsStore& m_store;
    QString m_key;
};

} // namespace sandlark
