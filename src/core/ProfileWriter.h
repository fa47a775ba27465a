#pragma once

#include "core/DefaultsStore.h"
#include "core/WallClock.h"
#include "core/WorkspaceProfile.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace sandlark {

// Saves profile changes on a thread of its own, one at a time, so the caller never waits for the store
// (a shared settings file syncs to disk under a lock). Each change is a read-change-write of the stored
// profile done exclusively, as ProfileRepository::update does. Changes that arrive while one is being
// written are written together afterwards in one go, in the order they came.
class ProfileWriter {
public:
    using Change = std::function<void(WorkspaceProfile&)>;
    using StoreOpener = std::function<std::unique_ptr<DefaultsStore>()>;
    static constexpr std::chrono::seconds retryPause{1};

    // The thread starts with the first change. `openStore` is called there, and the store it makes is used
    // only there.
    ProfileWriter(StoreOpener openStore, QString key, WallClock clock = systemWallClock);
    // Writes what is still pending, then ends the thread.
    ~ProfileWriter();
    ProfileWriter(const ProfileWriter&) = delete;
    ProfileWriter& operator=(const ProfileWriter&) = delete;

    // Returns at once; the change is written soon after.
    void update(Change change);
    // Blocks until every change handed over so far is written.
    void waitUntilWritten();

private:
    void work();

    const StoreOpener m_openStore;
    const QString m_key;
    const WallClock m_clock;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    Change m_pending;
    bool m_writing = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace sandlark
