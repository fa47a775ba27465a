#pragma once

#include "core/DefaultsStore.h"
#include "core/WallClock.h"
#include "core/WorkspaceProfile.h"

namespace sandlark {

// Keeps the workspace profile as one JSON document under one key of the defaults store. It holds no
// copy: every load reads the store afresh and every save writes the whole profile.
class ProfileRepository {
public:
    ProfileRepository(DefaultsStore& defaults, QString key, WallClock clock = systemWallClock);
    ProfileRepository(const ProfileRepository&) = delete;
    ProfileRepository& operator=(const ProfileRepository&) = delete;

    // The stored profile, or the default profile (made now, not written back) when nothing readable is
    // stored. Never fails and never changes the store.
    WorkspaceProfile load() const;
    // Replaces the stored profile. A profile that cannot be written (a number that is not finite)
    // leaves the stored one in place. A stored value that could not be read is kept aside first.
    void save(const WorkspaceProfile& profile);
    // Reads the stored profile, applies `change` and writes the result, all exclusively, so that what
    // another instance saved meanwhile is the base of the change and is kept where `change` leaves it.
    // Returns the changed profile.
    WorkspaceProfile update(const std::function<void(WorkspaceProfile&)>& change);

    const QString& key() const { return m_key; }

private:
    void write(const WorkspaceProfile& profile);

    DefaultsStore& m_defaults;
    QString m_key;
    WallClock m_clock;
};

} // namespace sandlark
