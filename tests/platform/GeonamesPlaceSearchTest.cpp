/*
 * Runs place searches to completion on a manual scheduler and checks the suggestions, their order
 * and the coordinates they resolve to. A suggestion from `completions` is handed back to
 * `resolve`, which goes by its key and not by its title: a suggestion titled Barcelona with an
 * unusable key is not found.
 */
#include "platform/geonames/GeonamesPlaceSearch.h"
#include "platform/PlaceSearchError.h"

#include "support/QtPrinting.h"
#include "support/RunSync.h"

#include <gtest/gtest.h>

using namespace sandlark;
using sandlark::testing::runSync;

namespace {

class GeonamesPlaceSearchTest : public ::testing::Test {
protected:
    ManualScheduler scheduler;
    GeonamesPlaceSearch search{scheduler};
};

} // namespace

TEST_F(GeonamesPlaceSearchTest, FindsCitiesWithRegionAndCountryAndResolvesThem)
{
    struct Case {
        QString query;
        QString subtitle;
        Coordinate coordinate;
    };
    // The last row covers an unfinished word in lower case: "berl" must put Berlin first.
    const Case cases[] = {
        {"Barcelona", "Catalonia, Spain", {41.3888, 2.1590}},
        {"San Francisco", "California, United States of America", {37.7749, -122.4194}},
        {"berl", "Berlin, Germany", {52.5244, 13.4105}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        const QList<PlaceCompletion> found = runSync(scheduler, search.completions(c.query));
        // Fatal, because front() needs a list that is not empty.
        ASSERT_FALSE(found.isEmpty());
        EXPECT_TRUE(found.front().title.startsWith(c.query, Qt::CaseInsensitive)) << found.front().title.toStdString();
        EXPECT_EQ(found.front().subtitle, c.subtitle);

        const ResolvedPlace place = runSync(scheduler, search.resolve(found.front()));
        EXPECT_EQ(place.name, found.front().title);
        // The tolerance is in degrees; 0.05 of latitude is about 5.5 km, enough to tell cities
        // apart without depending on the exact centre.
        EXPECT_NEAR(place.coordinate.latitude, c.coordinate.latitude, 0.05);
        EXPECT_NEAR(place.coordinate.longitude, c.coordinate.longitude, 0.05);
    }
}

TEST_F(GeonamesPlaceSearchTest, KeepsTheLibrarysOrderWithTheBiggestMatchFirst)
{
    const QList<PlaceCompletion> found = runSync(scheduler, search.completions("Barcelona"));
    ASSERT_GE(found.size(), 2);
    EXPECT_EQ(found[0].subtitle, QStringLiteral("Catalonia, Spain"));
    EXPECT_EQ(found[1].title, QStringLiteral("Barcelona"));
    EXPECT_TRUE(found[1].subtitle.endsWith(QStringLiteral("Venezuela")));
}

TEST_F(GeonamesPlaceSearchTest, UnknownPlacesGiveNoSuggestions)
{
    EXPECT_TRUE(runSync(scheduler, search.completions("Zzxqvw")).isEmpty());
    // An empty query gives an empty list and not every place.
    EXPECT_TRUE(runSync(scheduler, search.completions("")).isEmpty());
}

TEST_F(GeonamesPlaceSearchTest, ASuggestionThatNamesNoCityIsNotFound)
{
    // A negative number, a number too large, a text and no value at all: each must end in the same
    // error.
    for (const QVariant& key :
         {QVariant(-1), QVariant(10'000'000), QVariant(QStringLiteral("Barcelona")), QVariant()}) {
        try {
            runSync(scheduler, search.resolve({"Barcelona", "", key}));
            // Reached only if nothing was thrown. It records the failure and lets the remaining
            // keys run.
            ADD_FAILURE() << "resolved " << key.toString().toStdString();
        } catch (const PlaceSearchError& error) {
            EXPECT_EQ(error.kind(), PlaceSearchError::Kind::notFound);
            EXPECT_EQ(error.description(), QStringLiteral("No matching location"));
        }
    }
}
