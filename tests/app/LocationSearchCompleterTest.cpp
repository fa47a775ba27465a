/*
 * Checks how typed text becomes place suggestions: the completer trims it, waits out a typing
 * pause, searches once and publishes the answer only while that query is still current.
 * ScriptedPlaceSearch answers with prepared delays and results, and it shares one ManualScheduler
 * with the completer, so all times are virtual and exact. A test prepares its answers, calls
 * update() and then moves time on with settle().
 */
#include "app/LocationSearchCompleter.h"
#include "platform/PlaceSearchError.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

#include <QHash>

#include <chrono>

using namespace sandlark;
using namespace std::chrono_literals;

namespace {

PlaceCompletion place(const QString& title, const QString& subtitle = {})
{
    return {title, subtitle, title};
}

// Answers each query after a prepared delay of virtual time, with prepared suggestions or a failure.
class ScriptedPlaceSearch final : public PlaceSearch {
public:
    struct Answer {
        Scheduler::Duration delay = 0ms;
        std::optional<QList<PlaceCompletion>> completions; // none: the search fails
    };

    explicit ScriptedPlaceSearch(ManualScheduler& scheduler) : m_scheduler(scheduler) {}

    // A second answer for the same query replaces the first.
    void answer(const QString& query, Answer answer) { m_answers.insert(query, std::move(answer)); }
    const QStringList& queries() const { return m_queries; }

    // The query is taken by value, because a coroutine keeps its own copy of such a parameter
    // while it is suspended; a reference could dangle by then.
    Task<QList<PlaceCompletion>> completions(QString query) override
    {
        // Recorded before the wait, so that a search whose answer is later dropped still counts.
        m_queries.append(query);
        // A query without a prepared answer gets a default one: no delay and no completions, so
        // its search fails at once.
        const Answer answer = m_answers.value(query);
        // The wait is not cut short when the search is cancelled. A late answer therefore really
        // arrives, and the completer itself has to drop it.
        co_await sleepIgnoringCancellation(m_scheduler, answer.delay);
        if (!answer.completions)
            throw PlaceSearchError::searchFailed(QStringLiteral("offline"));
        co_return *answer.completions;
    }

    // Has no co_await or co_return, so it is a plain function and throws at the call itself, not
    // through a task.
    Task<ResolvedPlace> resolve(PlaceCompletion) override { throw PlaceSearchError::notFound(); }

private:
    ManualScheduler& m_scheduler;
    QHash<QString, Answer> m_answers;
    QStringList m_queries;
};

class LocationSearchCompleterTest : public testing::Test {
protected:
    LocationSearchCompleterTest()
    {
        QObject::connect(&completer, &LocationSearchCompleter::resultsChanged, [this] { ++changes; });
    }

    // Moves the clock first and then runs the work that became due, so a test sees the state after
    // all of it.
    void settle(Scheduler::Duration time)
    {
        scheduler.advance(time);
        scheduler.runUntilIdle();
    }

    // The order of these members matters: the search and the completer are given references to the
    // ones above them, so they have to be made later and destroyed earlier.
    ManualScheduler scheduler;
    ScriptedPlaceSearch search{scheduler};
    LocationSearchCompleter completer{search, scheduler};
    int changes = 0;
};

// Two entries share a title, so a mix-up of subtitles or of the order shows in a comparison.
const QList<PlaceCompletion> barcelonas{place("Barcelona", "Catalonia, Spain"),
                                        place("Barcelona", "Anzoátegui, Venezuela"),
                                        place("Aragua de Barcelona", "Anzoátegui, Venezuela")};
const QList<PlaceCompletion> berlins{place("Berlin", "Berlin, Germany"), place("Bergen", "Vestland, Norway")};

constexpr Scheduler::Duration typingPause = LocationSearchCompleter::typingPause;

} // namespace

TEST_F(LocationSearchCompleterTest, StartsEmpty)
{
    EXPECT_TRUE(completer.results().isEmpty());
    EXPECT_EQ(completer.queryFragment(), QString());
}

TEST_F(LocationSearchCompleterTest, PublishesTheSuggestionsOfEachQueryInTheirOrder)
{
    search.answer("Barcelona", {10ms, barcelonas});
    search.answer("Ber", {10ms, berlins});
    completer.update(" Barcelona\n");
    EXPECT_EQ(completer.queryFragment(), QStringLiteral("Barcelona"));
    EXPECT_TRUE(completer.results().isEmpty()); // nothing until the search answers
    // The full time to an answer: the pause after typing plus the 10 ms that the search takes.
    settle(typingPause + 10ms);
    EXPECT_EQ(completer.results(), barcelonas);

    completer.update("Ber");
    settle(typingPause + 10ms);
    EXPECT_EQ(completer.results(), berlins);
    EXPECT_EQ(search.queries(), (QStringList{"Barcelona", "Ber"}));
    // One change for each answer. The second update() added none, so the old suggestions stay
    // visible until the new ones arrive.
    EXPECT_EQ(changes, 2);
}

TEST_F(LocationSearchCompleterTest, ABlankQueryEmptiesTheSuggestionsWithoutSearching)
{
    search.answer("Ber", {0ms, berlins});
    completer.update("Ber");
    settle(typingPause);
    ASSERT_EQ(completer.results(), berlins);
    for (const QString& blank : {QString(), QStringLiteral("   "), QStringLiteral(" \t\n ")}) {
        completer.update(blank);
        EXPECT_TRUE(completer.results().isEmpty());
        EXPECT_EQ(completer.queryFragment(), QString());
    }
    // Long enough for a search begun by one of the blank queries to show up in the list.
    settle(1s);
    EXPECT_EQ(search.queries(), QStringList{"Ber"});
}

TEST_F(LocationSearchCompleterTest, AFailingSearchEmptiesTheSuggestions)
{
    search.answer("Ber", {0ms, berlins});
    search.answer("Berx", {5ms, std::nullopt});
    completer.update("Ber");
    settle(typingPause);
    completer.update("Berx");
    settle(typingPause + 5ms);
    // The suggestions for "Ber" must not stay under a query they do not belong to.
    EXPECT_TRUE(completer.results().isEmpty());
    EXPECT_EQ(completer.queryFragment(), QStringLiteral("Berx"));
}

TEST_F(LocationSearchCompleterTest, ASlowAnswerToAnOlderQueryNeverReplacesANewerOne)
{
    search.answer("Ba", {300ms, QList<PlaceCompletion>{place("Bangkok")}});
    search.answer("Barcelona", {100ms, barcelonas});
    completer.update("Ba");
    settle(typingPause); // "Ba" is searched
    completer.update("Barcelona");
    // From here "Ba" still needs 300 ms, while "Barcelona" needs the pause and 100 ms. With a
    // pause below 200 ms the older query is therefore answered last.
    settle(typingPause + 100ms);
    EXPECT_EQ(completer.results(), barcelonas);
    settle(300ms); // the answer for "Ba" arrives now, and is dropped
    EXPECT_EQ(completer.results(), barcelonas);
    EXPECT_EQ(changes, 1);
}

TEST_F(LocationSearchCompleterTest, AnAnswerArrivingAfterTheQueryWasClearedIsDropped)
{
    search.answer("Ber", {100ms, berlins});
    completer.update("Ber");
    completer.update("  ");
    settle(200ms);
    EXPECT_TRUE(completer.results().isEmpty());

    completer.update("Ber");
    // clear() has to have the same effect as the blank update above.
    completer.clear();
    settle(200ms);
    EXPECT_TRUE(completer.results().isEmpty());
    EXPECT_EQ(completer.queryFragment(), QString());
}

TEST_F(LocationSearchCompleterTest, TheSameQueryAgainDoesNotSearchAgain)
{
    search.answer("Ber", {0ms, berlins});
    completer.update("Ber");
    // Trimmed, this is the query already waiting, so it starts nothing new.
    completer.update("Ber ");
    settle(typingPause);
    EXPECT_EQ(search.queries(), QStringList{"Ber"});
    EXPECT_EQ(completer.results(), berlins);
}

TEST_F(LocationSearchCompleterTest, DestroyingTheCompleterWithASearchInFlightIsSafe)
{
    search.answer("Ber", {100ms, berlins});
    {
        LocationSearchCompleter shortLived(search, scheduler);
        shortLived.update("Ber");
        // The pause is over and the search has begun, so the block ends with 100 ms of it still to
        // go.
        settle(typingPause);
    }
    // The answer comes due after the completer is gone, and nothing may touch the destroyed object
    // then.
    settle(200ms);
    EXPECT_EQ(search.queries(), QStringList{"Ber"});
}

TEST_F(LocationSearchCompleterTest, ABurstOfKeysMakesOneSearchAnsweredSoonAfterTheLastKey)
{
    search.answer("Barc", {20ms, barcelonas});
    for (const char* typed : {"B", "Ba", "Bar"}) {
        completer.update(QString::fromLatin1(typed));
        // 60 ms is shorter than the typing pause, so each further key starts the pause again
        // before a search can begin.
        settle(60ms);
    }
    completer.update("Barc");
    // One millisecond before the answer is due; together with the step below it pins the moment
    // exactly.
    settle(typingPause + 20ms - 1ms);
    EXPECT_TRUE(completer.results().isEmpty());
    settle(1ms);
    EXPECT_EQ(completer.results(), barcelonas) << "the typing pause and the search after the last key, nothing more";
    EXPECT_EQ(search.queries(), QStringList{"Barc"}) << "the superseded queries never ran";
}

TEST_F(LocationSearchCompleterTest, AQueryClearedDuringThePauseIsNeverSearched)
{
    completer.update("Ber");
    // Stops halfway through the pause, before a search could have begun; the second half of the
    // test does the same with a blank update.
    settle(typingPause / 2);
    completer.clear();
    settle(1s);
    completer.update("Bar");
    settle(typingPause / 2);
    completer.update("   ");
    settle(1s);
    EXPECT_TRUE(search.queries().isEmpty());
    EXPECT_TRUE(completer.results().isEmpty());
}
