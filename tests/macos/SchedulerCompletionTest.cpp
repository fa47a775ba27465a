/*
 * Checks where and how often a coroutine waiting on a SchedulerCompletion resumes. The tests call
 * its handler from another thread, at once, or after the coroutine is gone. The coroutine fills in
 * `Observed` only after resuming, so an empty value means that it never got that far.
 */
#include "platform/macos/SchedulerCompletion.h"
#include "support/RunSync.h"

#include <gtest/gtest.h>

#include <thread>

namespace sandlark {
namespace {

using testing::runSync;
using Handler = SchedulerCompletion<int>::Handler;

struct Observed {
    std::optional<int> value;
    std::thread::id resumedOn;
};

Task<void> awaitCompletion(Scheduler* scheduler, SchedulerCompletion<int>::Start start, Observed* observed)
{
    const int value = co_await SchedulerCompletion<int>(*scheduler, std::move(start));
    observed->value = value;
    observed->resumedOn = std::this_thread::get_id();
}

TEST(SchedulerCompletionTest, AHandlerCalledOnAnotherThreadResumesTheCallerThroughTheScheduler)
{
    ManualScheduler scheduler;
    Observed observed;
    std::thread system;
    runSync(scheduler,
            awaitCompletion(
                &scheduler, [&system](Handler done) { system = std::thread([done] { done(42); }); }, &observed));
    // The coroutine can finish while the thread is still returning from `done`, and destroying a
    // std::thread that was not joined ends the program.
    system.join();
    EXPECT_EQ(observed.value, 42);
    EXPECT_EQ(observed.resumedOn, std::this_thread::get_id());
}

TEST(SchedulerCompletionTest, AHandlerCalledAtOnceStillResumesFromTheQueueAndOnlyOnce)
{
    ManualScheduler scheduler;
    Observed observed;
    TaskScope scope;
    scope.spawn(awaitCompletion(
        &scheduler,
        [](Handler done) {
            done(1);
            // Must be ignored: the value stays 1.
            done(2);
        },
        &observed));
    EXPECT_FALSE(observed.value.has_value()) << "resumed inside the handler";
    scheduler.runUntilIdle();
    EXPECT_EQ(observed.value, 1);
}

TEST(SchedulerCompletionTest, AFrameDestroyedBeforeTheHandlerRunsIsNotResumed)
{
    ManualScheduler scheduler;
    Observed observed;
    Handler kept;
    {
        TaskScope scope;
        scope.spawn(awaitCompletion(
            &scheduler, [&kept](Handler done) { kept = std::move(done); }, &observed));
    }
    // Leaving the block destroyed the scope and the suspended coroutine with it, so this late call
    // has nothing left to resume.
    kept(7);
    scheduler.runUntilIdle();
    EXPECT_FALSE(observed.value.has_value());
}

} // namespace
} // namespace sandlark
