/*
 * Runs jobs on detached threads that share one queue. start() queues a job only when an idle
 * thread is free for it; otherwise it makes a thread that runs the job first and then enters the
 * work() loop. The mutex guards the queue, the idle count and the closed flag. Each thread holds
 * its own reference to this state, which therefore outlives the pool for as long as a thread needs
 * it.
 */
#include "core/DetachedWorkerPool.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

#include <pthread.h>

namespace sandlark {

namespace {

constexpr std::chrono::seconds idleLifetime{30};

} // namespace

struct DetachedWorkerPool::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    std::size_t idle = 0; // threads waiting for a job
    bool closed = false;

    // The life of one thread: jobs while there are any, then a wait for more.
    static void work(const std::shared_ptr<Shared>& shared)
    {
        std::unique_lock lock(shared->mutex);
        for (;;) {
            if (!shared->jobs.empty()) {
                std::function<void()> job = std::move(shared->jobs.front());
                shared->jobs.pop_front();
                lock.unlock();
                // Runs without the lock, so other threads can take jobs and start() is not held up
                // meanwhile.
                job();
                job = nullptr; // what the job holds goes before the next wait
                lock.lock();
                continue;
            }
            if (shared->closed)
                return;
            ++shared->idle;
            shared->wake.wait_for(lock, idleLifetime, [&] { return !shared->jobs.empty() || shared->closed; });
            --shared->idle;
            // The queue decides, not the reason for waking: a job queued just as the wait timed
            // out or the pool closed is still run.
            if (shared->jobs.empty())
                return; // closed, or no work for a while
        }
    }
};

DetachedWorkerPool::DetachedWorkerPool(std::size_t stackSize)
    : m_shared(std::make_shared<Shared>()), m_stackSize(stackSize)
{
}

DetachedWorkerPool::~DetachedWorkerPool()
{
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->closed = true;
    }
    m_shared->wake.notify_all();
}

bool DetachedWorkerPool::start(std::function<void()> job)
{
    {
        const std::lock_guard lock(m_shared->mutex);
        // A woken thread counts as idle until it has the lock again, so queued jobs are set
        // against the count: with one idle thread and one job queued, 1 > 1 fails and a new thread
        // is made.
        if (m_shared->idle > m_shared->jobs.size()) { // an idle thread is free for it
            m_shared->jobs.push_back(std::move(job));
            m_shared->wake.notify_one();
            return true;
        }
    }
    struct Start {
        std::shared_ptr<Shared> shared;
        std::function<void()> firstJob;
    };
    auto* start = new Start{m_shared, std::move(job)};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, m_stackSize);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int failure = ::pthread_create(
        &thread, &attributes,
        [](void* argument) -> void* {
            std::unique_ptr<Start> owned(static_cast<Start*>(argument));
            // The exchange leaves firstJob empty, so what the job holds is released before the
            // thread waits in work().
            std::exchange(owned->firstJob, nullptr)();
            Shared::work(owned->shared);
            return nullptr;
        },
        start);
    pthread_attr_destroy(&attributes);
    if (failure == 0)
        return true;
    // No thread took ownership of the start record, so it is freed here. pthread_create returns
    // its error code, and errno is set last so that the cleanup cannot overwrite it.
    delete start;
    errno = failure;
    return false;
}

} // namespace sandlark
