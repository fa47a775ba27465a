#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace sandlark {

// Worker threads that nobody joins: a job may outlive the pool, and neither the pool nor its owner
// ever waits for one. Idle threads are reused for the next job (making a thread costs more than a
// short program run) and end after a while without work, or once the pool is gone.
class DetachedWorkerPool {
public:
    explicit DetachedWorkerPool(std::size_t stackSize);
    DetachedWorkerPool(const DetachedWorkerPool&) = delete;
    DetachedWorkerPool& operator=(const DetachedWorkerPool&) = delete;
    // Lets the idle threads go; busy ones end after their job.
    ~DetachedWorkerPool();

    // Runs `job` on an idle thread or a new one. False, with errno set, when no thread could be made.
    bool start(std::function<void()> job);

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
    std::size_t m_stackSize;
};

} // namespace sandlark
