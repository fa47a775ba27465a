#pragma once

#include "core/DefaultsStore.h"
#include "core/Scheduler.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace sandlark {

// Makes changes of the settings (lists of favorites, recents, saved routes) on a thread of its own, one
// at a time in the order they came, so that the UI thread never waits for the store's lock. A change
// that finds the store held by another program (DefaultsStoreBusy) stays first in the queue and is tried
// again every `retryPause` until it goes through: nothing is lost. The first time the store is found held,
// and once it is free again, `told` runs on the scheduler's thread (with true, then false).
class SettingsWriter {
public:
    using StoreOpener = std::function<std::unique_ptr<DefaultsStore>()>;
    // Runs on the writer's thread with its own store; may throw DefaultsStoreBusy. It hands its results
    // back through the scheduler.
    using Change = std::function<void(DefaultsStore&)>;

    SettingsWriter(StoreOpener openStore, Scheduler& scheduler, std::function<void(bool held)> told,
                   std::chrono::milliseconds retryPause = std::chrono::seconds(1));
    // Tries what is still queued once more, then ends the thread.
    ~SettingsWriter();
    SettingsWriter(const SettingsWriter&) = delete;
    SettingsWriter& operator=(const SettingsWriter&) = delete;

    // Returns at once.
    void submit(Change change);
    // Blocks until every change handed over so far is written (tests, and the end of a command run).
    void waitUntilWritten();

private:
    void work();

    const StoreOpener m_openStore;
    Scheduler& m_scheduler;
    const std::function<void(bool)> m_told;
    const std::chrono::milliseconds m_retryPause;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Change> m_queue;
    bool m_writing = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace sandlark
