/*
 * Runs RouteRepository against an in-memory store and looks at both sides: the lists it returns
 * and the bytes left under the key. Some tests plant hand-written JSON in the store before the
 * repository reads it. A value that cannot be read, or a route that cannot be written, must not
 * cost what was stored before.
 */
#include "core/RouteRepository.h"

#include "core/MemoryDefaultsStore.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

#include <limits>

using namespace sandlark;

namespace {

const QString key = QStringLiteral("savedRoutes");
const Route walk{{{41.3874, 2.1686}, {41.39, 2.17}}};
const Route ride{{{1, 2}, {3, 4}, {5, 6}}};
// The lower-case id, the fraction in createdAt and the unknown "extra" member must all be accepted
// on reading.
const QByteArray goodEntry = R"({"id":"0f4c6b1e-4c1d-4e8a-9a51-1b2c3d4e5f60","name":"Loop",)"
                             R"("waypoints":[[1.5,-2],[3,4]],"createdAt":10.25,"extra":true})";

struct RouteRepositoryTest : testing::Test {
    MemoryDefaultsStore store;
    QDateTime clock = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC);
    // Each call first moves the clock on by a second, so the first add is stamped 3:04:06 and the
    // second 3:04:07. The store has to be declared before the repository that is constructed from
    // it.
    RouteRepository repository{store, key, [this] { return clock = clock.addSecs(1); }};
};

} // namespace

TEST_F(RouteRepositoryTest, AddsNewestFirstAndReadsBackTheSameEntries)
{
    EXPECT_TRUE(repository.load().isEmpty());
    repository.add("Walk", walk);
    const QList<SavedRoute> routes = repository.add("Ride", ride);
    ASSERT_EQ(routes.size(), 2);
    EXPECT_EQ(routes[0].name, "Ride");
    EXPECT_EQ(routes[0].route, ride);
    EXPECT_EQ(routes[1].route, walk);
    EXPECT_NE(routes[0].id, routes[1].id);
    EXPECT_EQ(routes[0].createdAt, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 7), Qt::UTC));
    EXPECT_EQ(RouteRepository(store, key).load(), routes);
}

TEST_F(RouteRepositoryTest, RemovesByIdKeepingTheOthersInOrder)
{
    repository.add("A", walk);
    repository.add("B", walk);
    const QList<SavedRoute> all = repository.add("C", walk);
    // The list runs newest first, C, B, A, so all[1] is B.
    const QList<SavedRoute> left = repository.remove(all[1].id);
    EXPECT_EQ(left, (QList<SavedRoute>{all[0], all[2]}));
    EXPECT_EQ(repository.remove(QUuid::createUuid()), left);
}

TEST_F(RouteRepositoryTest, ReadsTheStoredFormAndWritesIdsInUpperCase)
{
    store.setData(key, "[" + goodEntry + "]");
    const QList<SavedRoute> routes = repository.load();
    ASSERT_EQ(routes.size(), 1);
    EXPECT_EQ(routes[0].name, "Loop");
    EXPECT_EQ(routes[0].route.waypoints, (QList<Coordinate>{{1.5, -2}, {3, 4}}));
    repository.add("New", walk);
    // Adding a route writes the whole list again, which is how the older entry's id changes case.
    EXPECT_TRUE(store.data(key)->contains("\"id\":\"0F4C6B1E-4C1D-4E8A-9A51-1B2C3D4E5F60\""));
}

TEST_F(RouteRepositoryTest, UnreadableValuesReadAsEmptyAndAreKeptAsideBeforeAnyChange)
{
    // One bad entry spoils the whole value: the third holds goodEntry next to a broken one. The
    // last two fail on a latitude of 91 and on a waypoint with a single number.
    const QByteArray unreadable[] = {
        "not json",
        "{}",
        "[" + goodEntry + ",{\"id\":\"x\"}]",
        R"([{"id":"0F4C6B1E-4C1D-4E8A-9A51-1B2C3D4E5F60","name":"Far","waypoints":[[91,0],[0,0]],"createdAt":1}])",
        R"([{"id":"0F4C6B1E-4C1D-4E8A-9A51-1B2C3D4E5F60","name":"Odd","waypoints":[[1]],"createdAt":1}])",
    };
    for (const QByteArray& bytes : unreadable) {
        MemoryDefaultsStore fresh;
        RouteRepository subject(fresh, key);
        fresh.setData(key, bytes);
        EXPECT_TRUE(subject.load().isEmpty()) << bytes.constData();
        EXPECT_EQ(fresh.data(key), bytes) << "reading changes nothing: " << bytes.constData();
        EXPECT_EQ(subject.add("Walk", walk).size(), 1) << bytes.constData();
        // The add has replaced the value under key, so the old bytes are now found under this
        // second key.
        EXPECT_EQ(fresh.data(key + ".unreadable"), bytes) << bytes.constData();
        EXPECT_EQ(subject.load().size(), 1) << bytes.constData();
    }
}

TEST_F(RouteRepositoryTest, ARouteThatCannotBeWrittenLeavesTheStoreAsItWas)
{
    repository.add("Walk", walk);
    const QByteArray before = *store.data(key);
    // NaN has no form in JSON, so nothing is saved. The returned list still holds the new route,
    // while the store keeps its old bytes.
    const QList<SavedRoute> routes =
        repository.add("Broken", Route{{{std::numeric_limits<double>::quiet_NaN(), 0}, {1, 1}}});
    EXPECT_EQ(routes.size(), 2);
    EXPECT_EQ(store.data(key), before);
}
