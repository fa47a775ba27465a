/*
 * Checks a pool that gives each running job a thread of its own and does not wait for jobs when
 * destroyed. Latches and promises make the overlap certain without relying on timing.
 */
#include "core/DetachedWorkerPool.h"

#include <gtest/gtest.h>

#include <future>
#include <latch>

using namespace sandlark;

namespace {

constexpr std::size_t stackSize = 256 * 1024;

} // namespace

TEST(DetachedWorkerPool, JobsInFlightRunAtOnceEachOnAThreadOfItsOwn)
{
    constexpr int jobs = 8;
    std::latch allStarted(jobs); // every job waits here until all have started: one thread each
    std::latch allDone(jobs);
    DetachedWorkerPool pool(stackSize);
    for (int i = 0; i < jobs; ++i)
        ASSERT_TRUE(pool.start([&] {
            allStarted.arrive_and_wait();
            allDone.count_down();
        }));
    // The jobs use both latches by reference, so the test stays here until each job has counted
    // down.
    allDone.wait();
}

TEST(DetachedWorkerPool, GoingAwayWaitsForNoJob)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<int> result;
    {
        // The job cannot finish before release is set, which happens after this block. A
        // destructor that waited would therefore hang here.
        DetachedWorkerPool pool(stackSize);
        ASSERT_TRUE(pool.start([released, &result] {
            released.wait();
            result.set_value(7);
        }));
    } // returns although the job is still waiting
    release.set_value();
    EXPECT_EQ(result.get_future().get(), 7) << "the job still runs to its end";
}
