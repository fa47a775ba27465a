/*
 * Checks the saved lists of favourite and recent places. A LocationRepository reads a list from a
 * defaults store, changes it, writes it back as JSON bytes and returns the new list, newest entry
 * first. Favourites may repeat, while recents are limited in number and hold one entry per place.
 * Loading does not write; a change over a value that cannot be read first copies that value to a
 * key ending in ".unreadable". The tests therefore look at both sides: the returned list and the
 * bytes or keys left in the store.
 */
#include "core/LocationRepository.h"
#include "core/MemoryDefaultsStore.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <limits>

using namespace sandlark;

namespace {

const QString favoritesKey = QStringLiteral("favoriteLocations");
const QString recentsKey = QStringLiteral("recentLocations");
const QDateTime start = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC);

// One valid entry from which the damaged ones are made. Its createdAt counts seconds from the
// start of 2001 in UTC, so 10.25 means ten and a quarter seconds after midnight on 1 January.
const QByteArray goodEntry =
    R"({"id":"0F4C6B1E-4C1D-4E8A-9A51-1B2C3D4E5F60","name":"Home",)"
    R"("coordinate":{"latitude":1.5,"longitude":-2},"createdAt":10.25})";

QByteArray listOf(const QByteArray& entry)
{
    return "[" + entry + "]";
}

// An undefined value takes the member out, while any other value, null included, replaces or adds
// it. Only values that Qt's JSON types can hold fit through here; broken bytes are made by editing
// goodEntry as text.
QByteArray entryWith(const char* member, const QJsonValue& value)
{
    QJsonObject object = QJsonDocument::fromJson(goodEntry).object();
    if (value.isUndefined())
        object.remove(QLatin1String(member));
    else
        object.insert(QLatin1String(member), value);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QStringList namesOf(const QList<StoredLocation>& list)
{
    QStringList names;
    for (const StoredLocation& location : list)
        names << location.name;
    return names;
}

// Members are initialised in the order of declaration. The repository is built on the store and
// reads the clock through its lambda, so both have to stay declared before it.
struct LocationRepositoryTest : testing::Test {
    MemoryDefaultsStore store;
    QDateTime clock = start;
    // Each reading of the time moves the clock on by one second, so the first entry is stamped
    // start + 1 s and the second start + 2 s. After a call, clock equals the last stamp given.
    LocationRepository repository{store, favoritesKey, recentsKey, 10, [this] { return clock = clock.addSecs(1); }};

    // Works on the same store as the fixture's repository, so it finds the lists written there.
    // Its clock stands still.
    LocationRepository withLimit(qsizetype limit)
    {
        return LocationRepository(store, favoritesKey, recentsKey, limit, [this] { return clock; });
    }
};

} // namespace

TEST_F(LocationRepositoryTest, NothingStoredGivesEmptyLists)
{
    EXPECT_TRUE(repository.loadFavorites().isEmpty());
    EXPECT_TRUE(repository.loadRecents().isEmpty());
    // The value is a string, not bytes, and the one below is a number. Both kinds read as an empty
    // list instead of failing.
    store.setValue(favoritesKey, QStringLiteral("[]"));
    store.setValue(recentsKey, 42);
    EXPECT_TRUE(repository.loadFavorites().isEmpty());
    EXPECT_TRUE(repository.loadRecents().isEmpty());
}

TEST_F(LocationRepositoryTest, FavoritesAreAddedAtTheFrontAndReadBackEqual)
{
    repository.addFavorite(QStringLiteral("A"), {1, 2});
    const QList<StoredLocation> list = repository.addFavorite(QStringLiteral("B"), {3, 4});

    ASSERT_EQ(namesOf(list), (QStringList{"B", "A"}));
    EXPECT_NE(list[0].id, list[1].id);
    EXPECT_FALSE(list[0].id.isNull());
    EXPECT_EQ(list[0].coordinate, (Coordinate{3, 4}));
    EXPECT_EQ(list[0].createdAt, start.addSecs(2));
    EXPECT_EQ(list[1].createdAt, start.addSecs(1));
    EXPECT_EQ(repository.loadFavorites(), list);
    // Each list lives under its own key, so adding favourites must leave the recents alone.
    EXPECT_TRUE(repository.loadRecents().isEmpty());
}

TEST_F(LocationRepositoryTest, TheSameFavoriteTwiceGivesTwoEntries)
{
    repository.addFavorite(QStringLiteral("Pier"), {37.8, -122.4});
    // Same name and place on purpose: unlike recents, favourites are not merged, and only the id
    // tells the two apart.
    const QList<StoredLocation> list = repository.addFavorite(QStringLiteral("Pier"), {37.8, -122.4});
    ASSERT_EQ(list.size(), 2);
    EXPECT_NE(list[0].id, list[1].id);
}

TEST_F(LocationRepositoryTest, DeletingRemovesOnlyThatIdAndKeepsTheOrder)
{
    // Added in reverse, because each new entry goes to the front; the list then reads A, B, C.
    repository.addFavorite(QStringLiteral("C"), {1, 1});
    repository.addFavorite(QStringLiteral("B"), {2, 2});
    const QUuid first = repository.addFavorite(QStringLiteral("A"), {3, 3}).front().id;

    EXPECT_EQ(namesOf(repository.deleteFavorite(first)), (QStringList{"B", "C"}));
    EXPECT_EQ(namesOf(repository.loadFavorites()), (QStringList{"B", "C"}));
    // An id that is not in the list is no error: the list comes back as it was.
    EXPECT_EQ(namesOf(repository.deleteFavorite(QUuid::createUuid())), (QStringList{"B", "C"}));
}

TEST_F(LocationRepositoryTest, DeletingAnUnknownIdStillWritesTheListBack)
{
    // The stored id is in lower case, a form that is accepted on reading but not produced on
    // writing. This makes a rewrite visible in the bytes.
    QByteArray lowerCase = listOf(goodEntry);
    lowerCase.replace("0F4C6B1E-4C1D-4E8A-9A51-1B2C3D4E5F60", "0f4c6b1e-4c1d-4e8a-9a51-1b2c3d4e5f60");
    store.setData(favoritesKey, lowerCase);

    const QList<StoredLocation> list = repository.deleteFavorite(QUuid::createUuid());

    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].id, QUuid::fromString(QStringLiteral("0F4C6B1E-4C1D-4E8A-9A51-1B2C3D4E5F60")));
    // Members in alphabetical order and an upper-case id show that the list was decoded and
    // encoded again, even though nothing was deleted.
    EXPECT_EQ(store.data(favoritesKey),
              QByteArray(R"([{"coordinate":{"latitude":1.5,"longitude":-2},"createdAt":10.25,)"
                         R"("id":"0F4C6B1E-4C1D-4E8A-9A51-1B2C3D4E5F60","name":"Home"}])"));
}

TEST_F(LocationRepositoryTest, WritesCompactJsonWithUpperCaseIdsAndReferenceDateSeconds)
{
    clock = QDateTime(QDate(2001, 1, 1), QTime(0, 0, 0, 500), Qt::UTC); // the next tick is 1.5 s after 2001
    const StoredLocation entry =
        repository.addFavorite(QStringLiteral("Caf\u00e9 \"1\""), {37.7749, -122.4194}).front();

    // The id is newly made in each run, so the expected text has to take it from the returned
    // entry, in the upper-case form without braces that is stored.
    const QString id = entry.id.toString(QUuid::WithoutBraces).toUpper();
    EXPECT_EQ(QString::fromUtf8(*store.data(favoritesKey)),
              QStringLiteral(R"([{"coordinate":{"latitude":37.7749,"longitude":-122.4194},"createdAt":1.5,"id":")") +
                  id + QStringLiteral(R"(","name":"Caf)") + QChar(0xe9) + QStringLiteral(R"( \"1\""}])"));
}

TEST_F(LocationRepositoryTest, RecentsKeepTheNewestUpToTheLimit)
{
    QList<StoredLocation> list;
    // Eleven places against a limit of 10: "1", the oldest, drops off the end. The latitudes lie a
    // whole degree apart, so no entry replaces another as the same place.
    for (int i = 1; i <= 11; ++i)
        list = repository.recordRecent(QString::number(i), {double(i), 0});
    EXPECT_EQ(namesOf(list), (QStringList{"11", "10", "9", "8", "7", "6", "5", "4", "3", "2"}));
    EXPECT_EQ(repository.loadRecents(), list);

    // A negative limit is raised to 0. Recording then still writes, so the ten entries from above
    // are replaced by an empty list.
    for (const qsizetype limit : {0, -5}) {
        LocationRepository limited = withLimit(limit);
        EXPECT_EQ(limited.maxRecents(), 0);
        EXPECT_TRUE(limited.recordRecent(QStringLiteral("x"), {1, 1}).isEmpty());
        EXPECT_EQ(store.data(recentsKey), QByteArray("[]"));
    }
}

TEST_F(LocationRepositoryTest, RecordingTheSamePlaceReplacesItsEntry)
{
    // Both axes must be close for two places to be the same. A difference of 0.0000009 degrees
    // still counts as the same and 0.00001 does not; in the last case the latitude is near enough,
    // but the longitude alone keeps the entries apart.
    const struct {
        Coordinate recorded;
        bool samePlace;
    } cases[] = {
        {{10, 20}, true},        {{10.0000005, 20}, true}, {{9.9999995, 19.9999995}, true}, {{10, 20.0000009}, true},
        {{10.00001, 20}, false}, {{10, 19.99999}, false},  {{10.0000005, 20.00001}, false},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty list, so "old" is the only entry that can be replaced.
        store.remove(recentsKey);
        repository.recordRecent(QStringLiteral("old"), {10, 20});
        const QList<StoredLocation> list = repository.recordRecent(QStringLiteral("new"), c.recorded);
        EXPECT_EQ(namesOf(list), c.samePlace ? QStringList{"new"} : (QStringList{"new", "old"}))
            << c.recorded.latitude << "," << c.recorded.longitude;
        // The replacement keeps the coordinate just recorded, not the slightly different one it
        // replaced.
        EXPECT_EQ(list.front().coordinate, c.recorded);
    }
}

TEST_F(LocationRepositoryTest, RecordingTheThirdRecentMovesItToTheFront)
{
    repository.recordRecent(QStringLiteral("c"), {3, 3});
    // Remembered to show later that the entry is made anew, with a fresh id, and not just moved.
    const QUuid oldId = repository.recordRecent(QStringLiteral("b"), {2, 2}).front().id;
    repository.recordRecent(QStringLiteral("a"), {1, 1});
    const QList<StoredLocation> before = repository.recordRecent(QStringLiteral("z"), {0, 0});
    ASSERT_EQ(namesOf(before), (QStringList{"z", "a", "b", "c"}));

    // The list has z, a, b, c. The third entry goes out and the new one comes in at the front
    // under the new name, while the others keep their order.
    const QList<StoredLocation> after = repository.recordRecent(QStringLiteral("B again"), {2, 2});

    EXPECT_EQ(namesOf(after), (QStringList{"B again", "z", "a", "c"}));
    EXPECT_NE(after.front().id, oldId);
    // This holds because the last call read the clock once and nothing has moved it since.
    EXPECT_EQ(after.front().createdAt, clock);
}

TEST_F(LocationRepositoryTest, UnreadableStoredListsReadAsEmptyAndStayUntouched)
{
    const QByteArray hugeName(1 << 20, 'n');
    // One faulty element makes the whole list unreadable, even between good ones. The four members
    // are all required and must have the right type. An id counts only in the hyphenated form
    // without braces, although QUuid itself can read the braced one. A createdAt of 1e300 is a
    // valid number but lies beyond any date that can be held, while 1e999 does not even fit a
    // double.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", ""},
        {"not JSON", "\x01\x02not json"},
        {"an object", goodEntry},
        {"a number in the list", "[1]"},
        {"null in the list", "[null]"},
        {"an empty object", "[{}]"},
        {"no id", listOf(entryWith("id", QJsonValue::Undefined))},
        {"no name", listOf(entryWith("name", QJsonValue::Undefined))},
        {"no coordinate", listOf(entryWith("coordinate", QJsonValue::Undefined))},
        {"no createdAt", listOf(entryWith("createdAt", QJsonValue::Undefined))},
        {"id not a UUID", listOf(entryWith("id", "not-a-uuid"))},
        {"id in braces", listOf(entryWith("id", "{0F4C6B1E-4C1D-4E8A-9A51-1B2C3D4E5F60}"))},
        {"id without hyphens", listOf(entryWith("id", "0F4C6B1E4C1D4E8A9A511B2C3D4E5F60"))},
        {"id with a g", listOf(entryWith("id", "0F4C6B1E-4C1D-4E8A-9A51-1B2C3D4E5F6G"))},
        {"id a number", listOf(entryWith("id", 7))},
        {"name null", listOf(entryWith("name", QJsonValue::Null))},
        {"name a number", listOf(entryWith("name", 1))},
        {"coordinate an array", listOf(entryWith("coordinate", QJsonArray{1, 2}))},
        {"latitude a string", listOf(entryWith("coordinate", QJsonObject{{"latitude", "1"}, {"longitude", 2}}))},
        {"createdAt a string", listOf(entryWith("createdAt", "2024-01-01T00:00:00Z"))},
        {"createdAt out of range", listOf(entryWith("createdAt", 1e300))},
        {"createdAt too large for a double", listOf(QByteArray(goodEntry).replace("10.25", "1e999"))},
        {"one bad element among good ones", "[" + goodEntry + "," + entryWith("name", false) + "]"},
        {"not UTF-8", listOf(QByteArray(goodEntry).replace("Home", "Ho\xc3\x28me"))},
        {"nested too deep", QByteArray(100000, '[') + QByteArray(100000, ']')},
        {"huge name, truncated", listOf(entryWith("name", QString::fromLatin1(hugeName))).chopped(2)},
    };
    for (const auto& c : cases) {
        // The same bytes go under both keys, since the two lists share one format and have to fail
        // alike.
        store.setData(favoritesKey, c.bytes);
        store.setData(recentsKey, c.bytes);
        EXPECT_TRUE(repository.loadFavorites().isEmpty()) << c.name;
        EXPECT_TRUE(repository.loadRecents().isEmpty()) << c.name;
        EXPECT_EQ(store.data(favoritesKey), c.bytes) << c.name;
        // Still just the two keys: loading must not set a copy aside, which is left to the first
        // change.
        EXPECT_EQ(store.keys(), (QStringList{favoritesKey, recentsKey})) << c.name;
    }
}

TEST_F(LocationRepositoryTest, ReadsUnknownMembersDuplicateKeysAndHugeNames)
{
    const QString hugeName(1 << 20, QLatin1Char('n'));
    // Oddities that do not spoil a list: a member nobody asks for is skipped, the later of two
    // equal keys wins, and a name of 1 << 20, or 1048576, characters is read in full.
    const struct {
        const char* name;
        QByteArray bytes;
        QString expectedName;
    } cases[] = {
        {"unknown member", listOf(entryWith("note", QJsonObject{{"x", QJsonArray{}}})), "Home"},
        {"duplicate key: the last counts",
         listOf(QByteArray(goodEntry).replace(R"("name":"Home")", R"("name":"A","name":"B")")), "B"},
        {"huge name", listOf(entryWith("name", hugeName)), hugeName},
    };
    for (const auto& c : cases) {
        store.setData(favoritesKey, c.bytes);
        const QList<StoredLocation> list = repository.loadFavorites();
        ASSERT_EQ(list.size(), 1) << c.name;
        EXPECT_EQ(list[0].name, c.expectedName) << c.name;
        EXPECT_EQ(list[0].coordinate, (Coordinate{1.5, -2})) << c.name;
        // The stored 10.25 seconds from the start of 2001 come back as 10 s and 250 ms, so the
        // fraction must survive the conversion.
        EXPECT_EQ(list[0].createdAt, QDateTime(QDate(2001, 1, 1), QTime(0, 0, 10, 250), Qt::UTC)) << c.name;
    }
}

TEST_F(LocationRepositoryTest, AChangeOverAnUnreadableListKeepsTheOldBytesAside)
{
    // A list cut off in the middle of a string, as JSON that cannot be completed.
    const QByteArray first = "[{\"id\":\"damaged";
    store.setData(favoritesKey, first);
    ASSERT_EQ(namesOf(repository.addFavorite(QStringLiteral("New"), {1, 1})), QStringList{"New"});
    EXPECT_EQ(store.data(favoritesKey + ".unreadable"), first);
    EXPECT_EQ(namesOf(repository.loadFavorites()), QStringList{"New"});

    // A second, different damage goes beside the first; the same damage again is not kept twice.
    const QByteArray second = "[{\"id\":\"damaged again";
    store.setData(favoritesKey, second);
    // The null id matches no entry, but deleting counts as a change: it writes the list, and so
    // has to set the unreadable bytes aside first.
    repository.deleteFavorite(QUuid());
    store.setData(favoritesKey, first);
    repository.deleteFavorite(QUuid());
    // The first copy must not be overwritten by later damage, since it may be all that is left of
    // the user's list. The second goes under the next free name, ending in ".2".
    EXPECT_EQ(store.data(favoritesKey + ".unreadable"), first);
    EXPECT_EQ(store.data(favoritesKey + ".unreadable.2"), second);

    store.setData(recentsKey, "garbage");
    repository.recordRecent(QStringLiteral("r"), {2, 2});
    EXPECT_EQ(store.data(recentsKey + ".unreadable"), QByteArray("garbage"));
    // The complete set of keys shows that the repeated first damage did not produce a third copy.
    EXPECT_EQ(store.keys(), (QStringList{favoritesKey, favoritesKey + ".unreadable", favoritesKey + ".unreadable.2",
                                         recentsKey, recentsKey + ".unreadable"}));
}

TEST_F(LocationRepositoryTest, ValuesOfOtherKindsUnderOurKeysAreKeptAsideBeforeAChange)
{
    // The first value is the text of a perfectly valid list, but stored as a string. Only bytes
    // are read as a list, so it is treated like the number, the flag and the string list.
    const QVariant others[] = {QVariant(QString::fromLatin1(listOf(goodEntry))), QVariant(3), QVariant(true),
                               QVariant(QStringList{"a", "b"})};
    for (const QVariant& other : others) {
        // A new store for each value. In a shared one the copy from the previous round would still
        // hold the ".unreadable" name, and the next value would land under another key.
        MemoryDefaultsStore fresh;
        LocationRepository locations(fresh, favoritesKey, recentsKey, 10);
        fresh.setValue(favoritesKey, other);
        fresh.setValue(recentsKey, other);
        EXPECT_TRUE(locations.loadFavorites().isEmpty()) << other.typeName();
        EXPECT_EQ(fresh.value(favoritesKey), other) << "reading changes nothing";

        locations.addFavorite(QStringLiteral("New"), {1, 1});
        locations.recordRecent(QStringLiteral("Here"), {2, 2});
        // The copy keeps the value with its own type, not a text form of it, so it compares equal
        // to the original variant.
        EXPECT_EQ(fresh.value(favoritesKey + ".unreadable"), other) << other.typeName();
        EXPECT_EQ(fresh.value(recentsKey + ".unreadable"), other) << other.typeName();
        EXPECT_EQ(namesOf(locations.loadFavorites()), QStringList{"New"});
    }
}

TEST_F(LocationRepositoryTest, AListWithACoordinateJsonCannotHoldIsNotStoredButReturned)
{
    // JSON has no notation for NaN or infinity, so an entry holding one cannot be written in a
    // form that reads back.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    repository.addFavorite(QStringLiteral("kept"), {1, 1});
    repository.recordRecent(QStringLiteral("kept"), {1, 1});
    // Each list already holds one good entry, so the bytes can show that a refused write leaves
    // the earlier list in place.
    const auto favoritesBefore = store.data(favoritesKey);
    const auto recentsBefore = store.data(recentsKey);

    // The caller still gets the list with the new entry, although the store keeps the old one. The
    // returned list and a later load therefore differ here.
    EXPECT_EQ(namesOf(repository.addFavorite(QStringLiteral("nan"), {nan, 0})), (QStringList{"nan", "kept"}));
    EXPECT_EQ(namesOf(repository.recordRecent(QStringLiteral("inf"), {0, inf})), (QStringList{"inf", "kept"}));
    // The "inf" entry of the call before is missing because each change starts from the stored
    // list, not from the one last returned.
    EXPECT_EQ(namesOf(repository.recordRecent(QStringLiteral("-inf"), {-inf, 1})), (QStringList{"-inf", "kept"}));

    EXPECT_EQ(store.data(favoritesKey), favoritesBefore);
    EXPECT_EQ(store.data(recentsKey), recentsBefore);
    EXPECT_EQ(namesOf(repository.loadFavorites()), QStringList{"kept"});
}
