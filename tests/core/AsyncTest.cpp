/*
 * Exercises coroutine tasks, the scopes that own them, cancellation and the schedulers that resume
 * them. The small coroutines at the top report what they see through pointers to a test's locals,
 * so those locals must live as long as the frames can still run. Most tests drive a
 * ManualScheduler, whose clock moves only when the test moves it, and then read the records. The
 * last two use a QtScheduler with a real event loop and real delays.
 */
#include "core/Async.h"
#include "support/RunSync.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>

#include <latch>
#include <stdexcept>
#include <string>

using namespace sandlark;
using namespace std::chrono_literals;
using sandlark::testing::runOnEventLoop;
using sandlark::testing::runSync;

namespace {

Task<int> leaf(std::vector<std::string>* log, int value)
{
    log->push_back("leaf " + std::to_string(value));
    co_return value * 10;
}

// The second leaf starts only after the first has returned, which fixes the order of the log. The
// result is 1 * 10 + 2 * 10 = 30.
Task<int> middle(std::vector<std::string>* log)
{
    log->push_back("middle start");
    const int a = co_await leaf(log, 1);
    const int b = co_await leaf(log, 2);
    log->push_back("middle end");
    co_return a + b;
}

// Each level awaits the next, so failing(5) throws in the sixth frame and the exception passes
// through five awaits before it leaves the outermost one.
Task<int> failing(int depth)
{
    if (depth == 0)
        throw std::runtime_error("deep failure");
    const int value = co_await failing(depth - 1);
    co_return value;
}

// Asks for the flag only after the sleep, so a cancellation that arrives during the sleep is seen.
// The task has no flag of its own and reports that of its root.
Task<bool> childSeesCancellation(Scheduler* scheduler)
{
    co_await sleep(*scheduler, 1s);
    const bool cancelled = co_await isCancelled();
    co_return cancelled;
}

Task<void> recordChildCancellation(Scheduler* scheduler, std::optional<bool>* seen)
{
    const bool cancelled = co_await childSeesCancellation(scheduler);
    *seen = cancelled;
}

// A cancelled sleep returns normally and does not throw, so the wake time is recorded in either
// case and shows whether the sleep was cut short.
Task<void> sleepThenRecord(Scheduler* scheduler, Scheduler::Duration duration, bool cancellable,
                           std::optional<Scheduler::TimePoint>* wokeAt)
{
    if (cancellable)
        co_await sleep(*scheduler, duration);
    else
        co_await sleepIgnoringCancellation(*scheduler, duration);
    *wokeAt = scheduler->now();
}

// Only the inner sleep runs under the own flag. The question after it is answered from the
// caller's flag again, which shows whether a cancellation leaked outwards.
Task<void> sleepUnderOwnFlag(Scheduler* scheduler, std::shared_ptr<CancellationState> own,
                             std::optional<Scheduler::TimePoint>* wokeAt, std::optional<bool>* rootCancelled)
{
    co_await sleepThenRecord(scheduler, 10s, true, wokeAt).withCancellation(own);
    const bool cancelled = co_await isCancelled();
    *rootCancelled = cancelled;
}

// Puts one flag inside another: cancelling outer reaches own for as long as the inner task is
// running.
Task<void> underTwoFlags(Scheduler* scheduler, std::shared_ptr<CancellationState> outer,
                         std::shared_ptr<CancellationState> own, std::optional<Scheduler::TimePoint>* wokeAt,
                         std::optional<bool>* rootCancelled)
{
    co_await sleepUnderOwnFlag(scheduler, std::move(own), wokeAt, rootCancelled).withCancellation(std::move(outer));
}

// As a local of a coroutine it counts the end of that frame, whether the body finished or the
// frame was destroyed while suspended.
struct DestructionCounter {
    int* count;
    ~DestructionCounter() { ++*count; }
};

Task<void> sleepsWithLocal(Scheduler* scheduler, int* destroyed, bool* resumed)
{
    DestructionCounter local{destroyed};
    co_await sleep(*scheduler, 5s);
    *resumed = true;
}

// Two frames with one counter each, so destroying the whole chain adds 2.
Task<void> nestedSleeper(Scheduler* scheduler, int* destroyed, bool* resumed)
{
    DestructionCounter local{destroyed};
    co_await sleepsWithLocal(scheduler, destroyed, resumed);
}

// Hands back two threads: the one the work ran on, through the pointer, and the one the coroutine
// resumed on, as its result.
Task<QThread*> threadAfterBackground(Scheduler* scheduler, QThread** workerThread)
{
    QThread* worker =
        co_await runInBackground(*scheduler, [] { return QThread::currentThread(); }, QThreadPool::globalInstance());
    *workerThread = worker;
    co_return QThread::currentThread();
}

Task<int> backgroundFailure(Scheduler* scheduler)
{
    const int value = co_await runInBackground(*scheduler, []() -> int { throw std::runtime_error("worker"); },
                                           QThreadPool::globalInstance());
    co_return value;
}

} // namespace

TEST(Async, NestedTasksRunInOrderAndReturnTheirValues)
{
    ManualScheduler scheduler;
    std::vector<std::string> log;
    EXPECT_EQ(runSync(scheduler, middle(&log)), 30);
    EXPECT_EQ(log, (std::vector<std::string>{"middle start", "leaf 1", "leaf 2", "middle end"}));
}

TEST(Async, TasksAreLazy)
{
    std::vector<std::string> log;
    {
        // Destroyed without being awaited. Even "middle start", the first thing the body logs,
        // must be missing.
        Task<int> task = middle(&log);
    }
    EXPECT_TRUE(log.empty());
}

TEST(Async, ExceptionsTravelThroughNestedAwaits)
{
    ManualScheduler scheduler;
    EXPECT_THROW(runSync(scheduler, failing(5)), std::runtime_error);
}

TEST(Async, AnExceptionReachingARootGoesToTheReporter)
{
    std::exception_ptr reported;
    TaskScope scope([&reported](std::exception_ptr error) { reported = error; });
    // The depth is a parameter because parameters are copied into the coroutine frame, while a
    // capture would stay in the lambda object.
    auto root = [](int depth) -> Task<void> { (void)co_await failing(depth); };
    const TaskHandle handle = scope.spawn(root(3));
    // Done without any scheduler: spawn runs the task at once up to its first suspension, and this
    // one never suspends.
    EXPECT_TRUE(handle.isDone());
    ASSERT_TRUE(reported);
    EXPECT_THROW(std::rethrow_exception(reported), std::runtime_error);
}

TEST(Async, ChildrenSeeTheirRootsCancellation)
{
    ManualScheduler scheduler;
    TaskScope scope;
    std::optional<bool> seen;
    TaskHandle handle = scope.spawn(recordChildCancellation(&scheduler, &seen));
    scheduler.advance(100ms);
    handle.cancel();
    scheduler.runUntilIdle();
    ASSERT_TRUE(seen.has_value());
    EXPECT_TRUE(*seen);
    EXPECT_TRUE(handle.isDone());
    // The clock still stands at 100ms, so the one-second sleep ended through the cancellation and
    // not by reaching its time.
    EXPECT_EQ(scheduler.elapsed(), 100ms);
}

TEST(Async, ACancelledSleepEndsEarlyAndTheOtherKindDoesNot)
{
    for (const bool cancellable : {true, false}) {
        ManualScheduler scheduler;
        TaskScope scope;
        std::optional<Scheduler::TimePoint> wokeAt;
        TaskHandle handle = scope.spawn(sleepThenRecord(&scheduler, 10s, cancellable, &wokeAt));
        scheduler.advance(1s);
        handle.cancel();
        // Moves the clock as far as needed. The cancelled sleep ends at 1s, where the clock
        // already stands; the other goes on to 10s.
        scheduler.runUntil([&] { return handle.isDone(); });
        ASSERT_TRUE(wokeAt.has_value());
        EXPECT_EQ(*wokeAt - Scheduler::TimePoint{}, cancellable ? Scheduler::Duration(1s) : Scheduler::Duration(10s));
        // A sleep that ended early must take its timer with it.
        EXPECT_EQ(scheduler.pendingTimers(), 0u);
    }
}

TEST(Async, ATaskAwaitedUnderItsOwnFlagEndsWhenEitherFlagIsCancelled)
{
    enum class Cancel { none, own, root };
    struct Case {
        const char* name;
        Cancel cancel;
        Scheduler::Duration wokeAfter;
        bool ownCancelled;
        bool rootCancelled;
    };
    // Cancellation goes inwards only: cancelling the root sets the own flag too, while cancelling
    // the own flag leaves the root as it was.
    const Case cases[] = {
        {"nothing cancelled", Cancel::none, 10s, false, false},
        {"the own flag: the caller goes on uncancelled", Cancel::own, 1s, true, false},
        {"the caller: the own flag follows", Cancel::root, 1s, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualScheduler scheduler;
        TaskScope scope;
        auto own = std::make_shared<CancellationState>();
        std::optional<Scheduler::TimePoint> wokeAt;
        std::optional<bool> rootCancelled;
        TaskHandle handle = scope.spawn(sleepUnderOwnFlag(&scheduler, own, &wokeAt, &rootCancelled));
        // Brings the task to 1s into its 10s sleep, so the flags are cancelled while it is
        // suspended.
        scheduler.advance(1s);
        if (c.cancel == Cancel::own)
            own->cancel();
        if (c.cancel == Cancel::root)
            handle.cancel();
        scheduler.runUntil([&] { return handle.isDone(); });
        ASSERT_TRUE(wokeAt.has_value());
        EXPECT_EQ(*wokeAt - Scheduler::TimePoint{}, c.wokeAfter);
        EXPECT_EQ(own->isCancelled(), c.ownCancelled);
        // Compares an optional with a bool, so a task that never got as far as recording its
        // answer fails as well.
        EXPECT_EQ(rootCancelled, c.rootCancelled);
    }
}

TEST(Async, AnOwnFlagIsUnlinkedWhenItsTaskEndsOrItsFrameIsDestroyed)
{
    for (const bool destroyEarly : {false, true}) {
        SCOPED_TRACE(destroyEarly ? "frame destroyed" : "task ended");
        ManualScheduler scheduler;
        auto outer = std::make_shared<CancellationState>();
        auto own = std::make_shared<CancellationState>();
        std::optional<Scheduler::TimePoint> wokeAt;
        std::optional<bool> rootCancelled;
        {
            TaskScope scope;
            TaskHandle handle = scope.spawn(underTwoFlags(&scheduler, outer, own, &wokeAt, &rootCancelled));
            // After 1s the task is still asleep, and the end of the block destroys its frame. In
            // the other round it runs to its end first.
            if (destroyEarly)
                scheduler.advance(1s);
            else
                scheduler.runUntil([&] { return handle.isDone(); });
        }
        // The test still holds both flags, so a link left behind by the finished or destroyed task
        // would now pass the cancellation on to own.
        outer->cancel();
        EXPECT_FALSE(own->isCancelled());
        EXPECT_EQ(wokeAt.has_value(), !destroyEarly);
    }
}

TEST(Async, SleepsFinishInTimeOrder)
{
    ManualScheduler scheduler;
    TaskScope scope;
    std::optional<Scheduler::TimePoint> late, early;
    scope.spawn(sleepThenRecord(&scheduler, 3s, true, &late));
    scope.spawn(sleepThenRecord(&scheduler, 1s, true, &early));
    // Two seconds lie between the two wake times. The shorter sleep was spawned second, so the
    // order of spawning cannot explain the result.
    scheduler.advance(2s);
    EXPECT_TRUE(early.has_value());
    EXPECT_FALSE(late.has_value());
    scheduler.advance(1s);
    EXPECT_TRUE(late.has_value());
}

TEST(Async, ADestroyedScopeDestroysSuspendedFramesAndNothingResumesThem)
{
    ManualScheduler scheduler;
    int destroyed = 0;
    bool resumed = false;
    // Declared outside the block so that it can be asked after its scope is gone.
    TaskHandle handle;
    {
        TaskScope scope;
        handle = scope.spawn(nestedSleeper(&scheduler, &destroyed, &resumed));
        scheduler.advance(1s);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 2);
    EXPECT_TRUE(handle.isDone());
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
    // Well past the 5s at which the sleep would have ended.
    scheduler.advance(10s);
    EXPECT_FALSE(resumed);
}

TEST(Async, BackgroundWorkRunsOnAWorkerAndResumesOnTheUiThread)
{
    ManualScheduler scheduler;
    QThread* worker = nullptr;
    QThread* resumedOn = runSync(scheduler, threadAfterBackground(&scheduler, &worker));
    EXPECT_EQ(resumedOn, QThread::currentThread());
    ASSERT_NE(worker, nullptr);
    EXPECT_NE(worker, QThread::currentThread());
}

TEST(Async, BackgroundExceptionsReachTheCaller)
{
    ManualScheduler scheduler;
    EXPECT_THROW(runSync(scheduler, backgroundFailure(&scheduler)), std::runtime_error);
}

TEST(Async, AFrameDestroyedDuringBackgroundWorkIsNotResumed)
{
    ManualScheduler scheduler;
    // Holds the worker back until the scope is gone, so the frame is always destroyed before the
    // work can finish. The latch must outlive the worker, which the wait below ensures.
    std::latch release(1);
    bool resumed = false;
    auto task = [](Scheduler* s, std::latch* gate, bool* resumedFlag) -> Task<void> {
        co_await runInBackground(*s, [gate] { gate->wait(); }, QThreadPool::globalInstance());
        *resumedFlag = true;
    };
    {
        TaskScope scope;
        scope.spawn(task(&scheduler, &release, &resumed));
    }
    release.count_down();
    scheduler.runUntilIdle(); // waits for the worker, whose resumption must find nothing to resume
    EXPECT_FALSE(resumed);
}

TEST(Async, QtSchedulerRunsPostedWorkAndTimersOnTheEventLoop)
{
    QtScheduler scheduler;
    auto task = [](Scheduler* s) -> Task<QThread*> {
        co_await sleep(*s, 20ms);
        QThread* worker =
            co_await runInBackground(*s, [] { return QThread::currentThread(); }, QThreadPool::globalInstance());
        EXPECT_NE(worker, QThread::currentThread());
        co_return QThread::currentThread();
    };
    // The lambda takes the scheduler as a parameter and the test waits here for the result, so the
    // scheduler outlives the frame.
    EXPECT_EQ(runOnEventLoop(task(&scheduler)), QThread::currentThread());
}

TEST(Async, AQtTimerWhoseRegistrationIsGoneNeverFiresEvenWhenItIsDue)
{
    QtScheduler scheduler;
    bool fired = false;
    {
        // Due at once, and gone before the event loop gets to it.
        const TimerRegistration due = scheduler.after(0ms, [&fired] { fired = true; });
    }
    bool later = false;
    // The later timer proves that the event loop ran past the moment when the first was due.
    // Without it, fired could be false only because no events were handled.
    const TimerRegistration after = scheduler.after(20ms, [&later] { later = true; });
    // Ends the loop with a failed check rather than a hang if the later timer does not fire.
    const QDeadlineTimer deadline(5s);
    while (!later && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    EXPECT_TRUE(later);
    EXPECT_FALSE(fired);
}
