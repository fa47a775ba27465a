/*
 * Checks a latch on which coroutines wait until it is opened. Each test spawns waitThenRecord in a
 * TaskScope and moves a ManualScheduler by hand, so the recorded time tells when, and whether, a
 * waiter went on. Opening and cancelling both take effect through the scheduler's queue, which is
 * why runUntilIdle follows them.
 */
#include "core/AsyncLatch.h"

#include <gtest/gtest.h>

#include <optional>

using namespace sandlark;
using namespace std::chrono_literals;

namespace {

// The frame keeps plain pointers, so the latch, scheduler and optional must outlive it. An empty
// optional means that the waiter has not gone on.
Task<void> waitThenRecord(AsyncLatch* latch, Scheduler* scheduler, std::optional<Scheduler::TimePoint>* wentOnAt)
{
    co_await latch->wait();
    *wentOnAt = scheduler->now();
}

TEST(AsyncLatch, OpeningLetsEveryWaiterGoOnAndALateWaiterGoesOnAtOnce)
{
    ManualScheduler scheduler;
    TaskScope scope;
    AsyncLatch latch(scheduler);
    std::optional<Scheduler::TimePoint> first, second, late;
    scope.spawn(waitThenRecord(&latch, &scheduler, &first));
    scope.spawn(waitThenRecord(&latch, &scheduler, &second));
    scheduler.advance(3s);
    EXPECT_FALSE(first.has_value());

    latch.open();
    EXPECT_FALSE(first.has_value()) << "resumed through the scheduler's queue, not inside open()";
    scheduler.runUntilIdle();
    EXPECT_EQ(first, Scheduler::TimePoint{} + 3s);
    EXPECT_EQ(second, Scheduler::TimePoint{} + 3s);

    // The latch is already open, so the wait does not suspend and spawn returns with the coroutine
    // finished, without a scheduler turn.
    scope.spawn(waitThenRecord(&latch, &scheduler, &late));
    EXPECT_EQ(late, Scheduler::TimePoint{} + 3s);
    EXPECT_EQ(scope.activeCount(), 0u);
}

TEST(AsyncLatch, ACancelledWaiterStopsWaitingAndAnOpenLaterFindsNobody)
{
    ManualScheduler scheduler;
    TaskScope scope;
    AsyncLatch latch(scheduler);
    std::optional<Scheduler::TimePoint> wentOnAt;
    TaskHandle handle = scope.spawn(waitThenRecord(&latch, &scheduler, &wentOnAt));
    scheduler.advance(1s);

    handle.cancel();
    scheduler.runUntilIdle();
    EXPECT_TRUE(handle.isDone());
    // A cancelled wait returns rather than throws, so the code after co_await still runs and
    // records 1 s.
    EXPECT_EQ(wentOnAt, Scheduler::TimePoint{} + 1s);

    // Cleared so that a second resumption by open() would show.
    wentOnAt.reset();
    latch.open();
    scheduler.runUntilIdle();
    EXPECT_FALSE(wentOnAt.has_value());
}

TEST(AsyncLatch, AWaitingFrameDestroyedBeforeTheOpenIsNeverResumed)
{
    ManualScheduler scheduler;
    AsyncLatch latch(scheduler);
    std::optional<Scheduler::TimePoint> wentOnAt;
    {
        // Leaving this block destroys the scope and with it the suspended frame, while the latch
        // lives on.
        TaskScope scope;
        scope.spawn(waitThenRecord(&latch, &scheduler, &wentOnAt));
        scheduler.advance(1s);
    }
    latch.open();
    scheduler.runUntilIdle();
    EXPECT_FALSE(wentOnAt.has_value());
}

} // namespace
