/*
 * Runs ServerWait against a fake probe on a manual clock, so that waits of many seconds pass in
 * virtual time. The probe keeps the addresses and timeouts it was asked with, and the tests judge
 * the polling by those records and by the elapsed time. The cancellation test spawns the wait in a
 * scope and advances the clock by hand, where the others let runSync drive it to its result.
 */
#include "app/ServerWait.h"

#include "support/FakeServerProbe.h"
#include "support/QtPrinting.h"
#include "support/RunSync.h"

#include <gtest/gtest.h>

using namespace sandlark;
using namespace std::chrono_literals;
using sandlark::testing::FakeServerProbe;
using sandlark::testing::runSync;

namespace {

const QUrl devServer(QStringLiteral("http://localhost:3000/app"));

// Leaves the answer of a spawned task in out, which stays empty until that task has ended and must
// outlive it.
Task<void> store(Task<bool> task, std::optional<bool>* out)
{
    *out = co_await std::move(task);
}

TEST(ServerWait, AsksOneRequestAtATimeUntilTheServerAnswers)
{
    ManualScheduler scheduler;
    FakeServerProbe probe(scheduler);
    probe.answerAfter(3s);
    QList<int> waited;
    ServerWait wait(probe, scheduler, [&waited](int seconds) { waited.append(seconds); });
    EXPECT_TRUE(runSync(scheduler, wait.untilAnswered(devServer, 30s)));
    EXPECT_GE(scheduler.elapsed(), 3s);
    // The wait learns that the server is up at its next request, hence the allowance of one pause
    // and two refusals.
    EXPECT_LT(scheduler.elapsed(), 3s + ServerWait::pause + FakeServerProbe::refusalTime * 2);
    EXPECT_EQ(probe.mostInFlight(), 1);
    EXPECT_EQ(probe.asked().first(), devServer);
    ASSERT_FALSE(waited.isEmpty());
    EXPECT_EQ(waited.first(), 0);
    // The last report comes before the answer, so it still says 2 although 3 s have passed.
    EXPECT_EQ(waited.last(), 2);
}

TEST(ServerWait, GivesUpAtTheLimitWithShorterRequestsNearIt)
{
    ManualScheduler scheduler;
    FakeServerProbe probe(scheduler);
    probe.neverAnswer();
    ServerWait wait(probe, scheduler);
    EXPECT_FALSE(runSync(scheduler, wait.untilAnswered(devServer, 1200ms)));
    EXPECT_GE(scheduler.elapsed(), 1200ms);
    EXPECT_LT(scheduler.elapsed(), 1200ms + FakeServerProbe::refusalTime);
    for (const std::chrono::milliseconds timeout : probe.timeouts())
        EXPECT_LE(timeout, ServerWait::requestTimeout);
    // Two pauses have gone by before the last request, so its timeout must fit into what they
    // leave of the 1200 ms.
    EXPECT_LE(probe.timeouts().last(), 1200ms - ServerWait::pause * 2);
}

TEST(ServerWait, ACancelledWaitEndsAtItsNextPauseWithoutAnAnswer)
{
    ManualScheduler scheduler;
    FakeServerProbe probe(scheduler);
    probe.answerAfter(10s);
    ServerWait wait(probe, scheduler);
    std::optional<bool> answered;
    TaskScope scope;
    TaskHandle handle = scope.spawn(store(wait.untilAnswered(devServer, 30s), &answered));
    scheduler.advance(2s);
    handle.cancel();
    scheduler.advance(1s);
    // A cancelled wait still completes, with false as its answer.
    ASSERT_TRUE(answered.has_value());
    EXPECT_FALSE(*answered);
    const qsizetype asked = probe.asked().size();
    scheduler.advance(20s);
    EXPECT_EQ(probe.asked().size(), asked) << "no request after the cancellation";
}

TEST(ServerWait, NamesTheServerByHostAndPort)
{
    const struct {
        const char* address;
        const char* name;
    } cases[] = {
        {"http://localhost:3000/app", "localhost:3000"},
        {"https://myapp.test/", "myapp.test"},
        {"http://[::1]:8080/", "[::1]:8080"},
        {"http://127.0.0.1:5173", "127.0.0.1:5173"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServerWait::serverName(QUrl(QString::fromLatin1(c.address))), c.name) << c.address;
}

} // namespace
