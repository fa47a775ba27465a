/*
 * Merges profile changes into one function and applies it to the stored profile on a background
 * thread. update() adds to m_pending under m_mutex, and work() takes it out and writes it with the
 * mutex released. m_changed serves both sides: it wakes the worker for a change or a stop, and
 * waitUntilWritten() when a write ends.
 */
#include "core/ProfileWriter.h"

#include "core/ProfileRepository.h"

namespace sandlark {

ProfileWriter::ProfileWriter(StoreOpener openStore, QString key, WallClock clock)
    : m_openStore(std::move(openStore)), m_key(std::move(key)), m_clock(std::move(clock))
{
}

ProfileWriter::~ProfileWriter()
{
    {
        // Set under the mutex, so the worker cannot miss it between testing its condition and
        // going to sleep.
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void ProfileWriter::update(Change change)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_pending) {
            m_pending = [first = std::move(m_pending), then = std::move(change)](WorkspaceProfile& profile) {
                first(profile);
                then(profile);
            };
        } else {
            m_pending = std::move(change);
        }
        // Made with the first change: a launch that changes nothing pays for neither the thread nor its store.
        if (!m_thread.joinable())
            m_thread = std::thread([this] { work(); });
    }
    m_changed.notify_all();
}

void ProfileWriter::waitUntilWritten()
{
    std::unique_lock lock(m_mutex);
    // m_writing covers the time when the worker has taken m_pending but not yet stored it.
    m_changed.wait(lock, [this] { return !m_pending && !m_writing; });
}

void ProfileWriter::work()
{
    const std::unique_ptr<DefaultsStore> store = m_openStore();
    ProfileRepository repository(*store, m_key, m_clock);
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_pending || m_stopping; });
        // Testing for work rather than for the stop lets a pending change be written before the
        // thread ends.
        if (!m_pending)
            return;
        const Change change = std::move(m_pending);
        // A moved-from std::function has an unspecified value, so it is emptied explicitly.
        m_pending = nullptr;
        m_writing = true;
        lock.unlock();
        bool written = true;
        try {
            repository.update(change);
        } catch (const DefaultsStoreBusy&) {
            written = false;
        }
        lock.lock();
        m_writing = false;
        if (!written && !m_stopping) {
            // Held by another program: kept, ahead of what came meanwhile, and tried again shortly.
            m_pending = m_pending ? Change([first = change, then = std::move(m_pending)](WorkspaceProfile& profile) {
                first(profile);
                then(profile);
            })
                                  : change;
            // Waits for the stop flag alone, so new changes do not cut the pause short.
            m_changed.wait_for(lock, retryPause, [this] { return m_stopping; });
            continue;
        }
        m_changed.notify_all();
    }
}

} // namespace sandlark
