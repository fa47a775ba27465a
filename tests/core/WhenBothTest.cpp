/*
 * Checks what a waiter gets from tasks that run side by side: their values, their errors, and what
 * happens when the waiter is cancelled or destroyed. timedStep is the task under every test; it
 * notes its start and end in a shared log, and recordBoth and recordAll add a last line once the
 * waiter goes on. The tests compare the whole log, so both the order and the virtual times count.
 * The log and the scheduler are passed as plain pointers and must outlive the tasks.
 */
#include "core/WhenBoth.h"
#include "support/RunSync.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <stdexcept>

using namespace sandlark;
using namespace std::chrono_literals;
using sandlark::testing::runSync;

namespace {

struct Step {
    QString name;
    Scheduler::Duration pause;
    // Left out in most braces, so {"a", 3s} is a step that succeeds.
    bool fails = false;
};

// Notes when it starts and ends (with the virtual time), then gives its pause in seconds or fails.
Task<int> timedStep(Scheduler* scheduler, Step step, QStringList* log)
{
    log->append(step.name + QStringLiteral(" starts"));
    // A zero pause skips the sleep, so the step runs to its end without waiting. That is why "a
    // ends at 0" stands before "b starts" in the cases with a zero first pause.
    if (step.pause > Scheduler::Duration::zero())
        co_await sandlark::sleep(*scheduler, step.pause);
    // Asked after the pause, so that a step woken early by cancellation says so in its end line.
    const bool cancelled = co_await isCancelled();
    // Whole seconds since the clock's epoch. The expected logs count on a new ManualScheduler
    // starting at 0.
    const auto at = std::chrono::duration_cast<std::chrono::seconds>(scheduler->now().time_since_epoch());
    log->append(QStringLiteral("%1 ends at %2%3").arg(step.name).arg(at.count()).arg(cancelled ? " cancelled" : ""));
    // Thrown after the end is logged, so a failing step leaves the same two lines as one that
    // succeeds. The error's text is the step's name, which tells the tests whose error arrived.
    if (step.fails)
        throw std::runtime_error(step.name.toStdString());
    // The pause that was asked for, not the time slept: a 5 s step cancelled at 2 s still gives 5.
    co_return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(step.pause).count());
}

// Gives the pair without logging it, so a test can also run it directly and catch the error that
// comes out.
Task<std::pair<int, int>> bothSteps(Scheduler* scheduler, Step first, Step second, QStringList* log)
{
    const std::pair<int, int> both =
        co_await whenBoth(timedStep(scheduler, first, log), timedStep(scheduler, second, log));
    co_return both;
}

Task<void> recordBoth(Scheduler* scheduler, Step first, Step second, QStringList* log)
{
    const std::pair<int, int> both = co_await bothSteps(scheduler, first, second, log);
    // Marks the moment the waiter goes on. An error from either step leaves bothSteps as an
    // exception, and this line is then missing.
    log->append(QStringLiteral("both %1 %2").arg(both.first).arg(both.second));
}

TEST(WhenBoth, BothRunAtTheSameTimeAndTheWaiterGoesOnWhenTheLaterEnds)
{
    struct Case {
        const char* name;
        Scheduler::Duration first, second;
        QStringList log;
    };
    const QList<Case> cases{
        {"first longer", 5s, 3s,
         {"a starts", "b starts", "b ends at 3", "a ends at 5", "both 5 3"}},
        {"second longer", 2s, 4s,
         {"a starts", "b starts", "a ends at 2", "b ends at 4", "both 2 4"}},
        {"first never suspends", 0s, 4s,
         {"a starts", "a ends at 0", "b starts", "b ends at 4", "both 0 4"}},
        {"neither suspends", 0s, 0s,
         {"a starts", "a ends at 0", "b starts", "b ends at 0", "both 0 0"}},
    };
    for (const Case& c : cases) {
        ManualScheduler scheduler;
        TaskScope scope;
        QStringList log;
        scope.spawn(recordBoth(&scheduler, {"a", c.first}, {"b", c.second}, &log));
        // Well past the longest pause of 5 s, so a task still active afterwards is one that hangs.
        scheduler.advance(10s);
        EXPECT_EQ(log, c.log) << c.name;
        EXPECT_EQ(scope.activeCount(), 0u) << c.name;
    }
}

TEST(WhenBoth, TheFirstTasksErrorWinsAndTheOtherStillRunsToItsEnd)
{
    struct Case {
        const char* name;
        bool firstFails, secondFails;
        const char* error;
    };
    // The place in the call decides, not the time: in the last case b throws at 1 s and a at 3 s,
    // yet a's error is the one that arrives.
    const QList<Case> cases{
        {"first fails", true, false, "a"},
        {"second fails", false, true, "b"},
        {"both fail, the first one later", true, true, "a"},
    };
    for (const Case& c : cases) {
        ManualScheduler scheduler;
        QStringList log;
        try {
            runSync(scheduler, bothSteps(&scheduler, {"a", 3s, c.firstFails}, {"b", 1s, c.secondFails}, &log));
            ADD_FAILURE() << c.name << ": no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.error) << c.name;
        }
        // The same log in each case: b's failure at 1 s must not cut a short, which still ends at
        // 3 s.
        EXPECT_EQ(log, (QStringList{"a starts", "b starts", "b ends at 1", "a ends at 3"})) << c.name;
    }
}

TEST(WhenBoth, CancellingTheWaiterEndsBothPausesEarly)
{
    ManualScheduler scheduler;
    TaskScope scope;
    QStringList log;
    TaskHandle handle = scope.spawn(recordBoth(&scheduler, {"a", 5s}, {"b", 8s}, &log));
    scheduler.advance(2s);

    handle.cancel();
    // Lets the woken steps finish while the clock stays at 2 s, the time both end lines show.
    scheduler.runUntilIdle();

    EXPECT_TRUE(handle.isDone());
    // The cancelled waiter still gets its pair, and 5 and 8 are the pauses asked for.
    EXPECT_EQ(log, (QStringList{"a starts", "b starts", "a ends at 2 cancelled", "b ends at 2 cancelled", "both 5 8"}));
}

TEST(WhenBoth, AWaitingFrameDestroyedMeanwhileIsNeverResumed)
{
    ManualScheduler scheduler;
    QStringList log;
    {
        // The block destroys the scope at 2 s, when a has ended and b sleeps until 3 s. The log
        // and the scheduler stand outside because they are used afterwards.
        TaskScope scope;
        scope.spawn(recordBoth(&scheduler, {"a", 1s}, {"b", 3s}, &log));
        scheduler.advance(2s);
    }
    // Moves on to 7 s, past the moment b would have woken; nothing may be added to the log.
    scheduler.advance(5s);
    EXPECT_EQ(log, (QStringList{"a starts", "b starts", "a ends at 1"}));
}

Task<void> recordAll(Scheduler* scheduler, QList<Step> steps, QStringList* log)
{
    std::vector<Task<int>> tasks;
    for (const Step& step : steps)
        tasks.push_back(timedStep(scheduler, step, log));
    const QList<int> all = co_await whenAll(std::move(tasks));
    QStringList values;
    for (int value : all)
        values.append(QString::number(value));
    // With no tasks the join is empty and the line is "all " with its trailing space, as the
    // "none" case expects.
    log->append(QStringLiteral("all ") + values.join(QLatin1Char(' ')));
}

TEST(WhenAll, AllRunAtTheSameTimeAndGiveTheirValuesInTheListsOrder)
{
    struct Case {
        const char* name;
        QList<Step> steps;
        QStringList log;
    };
    // In "three" the tasks end in the order b, c, a, but the values 4 1 3 keep the list's order.
    const QList<Case> cases{
        {"none", {}, {"all "}},
        {"one", {{"a", 2s}}, {"a starts", "a ends at 2", "all 2"}},
        {"three", {{"a", 4s}, {"b", 1s}, {"c", 3s}},
         {"a starts", "b starts", "c starts", "b ends at 1", "c ends at 3", "a ends at 4", "all 4 1 3"}},
    };
    for (const Case& c : cases) {
        ManualScheduler scheduler;
        TaskScope scope;
        QStringList log;
        scope.spawn(recordAll(&scheduler, c.steps, &log));
        scheduler.advance(10s);
        EXPECT_EQ(log, c.log) << c.name;
        EXPECT_EQ(scope.activeCount(), 0u) << c.name;
    }
}

TEST(WhenAll, TheEarliestFailureInTheListWinsAndTheOthersRunToTheirEnd)
{
    ManualScheduler scheduler;
    QStringList log;
    std::vector<Task<int>> tasks;
    tasks.push_back(timedStep(&scheduler, {"a", 1s}, &log));
    tasks.push_back(timedStep(&scheduler, {"b", 3s, true}, &log));
    tasks.push_back(timedStep(&scheduler, {"c", 2s, true}, &log));
    try {
        runSync(scheduler, whenAll(std::move(tasks)));
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        // c fails first, at 2 s, but b stands earlier in the list, so its error from 3 s wins.
        EXPECT_STREQ(error.what(), "b");
    }
    EXPECT_EQ(log, (QStringList{"a starts", "b starts", "c starts", "a ends at 1", "c ends at 2", "b ends at 3"}));
}

} // namespace
