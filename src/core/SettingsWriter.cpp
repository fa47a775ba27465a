#include "core/SettingsWriter.h"

namespace sandlark {

SettingsWriter::SettingsWriter(StoreOpener openStore, Scheduler& scheduler, std::function<void(bool)> told,
                               std::chrono::milliseconds retryPause)
    : m_openStore(std::move(openStore)), m_scheduler(scheduler), m_told(std::move(told)), m_retryPause(retryPause)
{
}

SettingsWriter::~SettingsWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void SettingsWriter::submit(Change change)
{
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(change));
        if (!m_thread.joinable())
            m_thread = std::thread([this] { work(); });
    }
    m_changed.notify_all();
}

void SettingsWriter::waitUntilWritten()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_queue.empty() && !m_writing; });
}

void SettingsWriter::work()
{
    const std::unique_ptr<DefaultsStore> store = m_openStore();
    bool held = false;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_queue.empty() || m_stopping; });
        if (m_queue.empty())
            return;
        const Change change = m_queue.front();
        m_writing = true;
        lock.unlock();
        bool written = true;
        try {
            change(*store);
        } catch (const DefaultsStoreBusy&) {
            written = false;
        }
        if (written != !held) {
            held = !written;
            if (m_told)
                m_scheduler.post([told = m_told, held] { told(held); });
        }
        lock.lock();
        m_writing = false;
        if (written || m_stopping) {
            // Going: what the store still refuses stays unwritten (the other program holds it for good).
            m_queue.pop_front();
            m_changed.notify_all();
            continue;
        }
        m_changed.wait_for(lock, m_retryPause, [this] { return m_stopping; });
    }
}

} // namespace sandlark
