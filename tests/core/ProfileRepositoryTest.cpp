/*
 * Checks how a workspace profile is stored as JSON bytes under one key of a defaults store and
 * read back. The fixture gives the repository an empty in-memory store and a fixed clock, so a
 * default profile made during a load can be compared exactly. Tests either put bytes into the
 * store and load them, or save a profile and look at the bytes. A value that cannot be read yields
 * the default on load and stays where it is; a later save moves it to a side key before writing.
 */
#include "core/ProfileRepository.h"
#include "core/MemoryDefaultsStore.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <limits>

using namespace sandlark;

namespace {

const QString key = QStringLiteral("workspaceProfile");
// The quarter second is deliberate: it shows that fractions of a second survive the stored number,
// and a double holds .25 exactly.
const QDateTime now = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 250), Qt::UTC);

// Passed to the repository as its clock. With the real time, the lastUsedAt of a default made
// inside load could not be predicted.
QDateTime fixedNow()
{
    return now;
}

// A stored document as the platform's encoder writes it: other member order, escaped slashes.
const QByteArray platformDocument =
    R"({"lastUsedAt":736672089.25,"pageURL":"http:\/\/localhost:8080\/app","locationName":"Ferry Building",)"
    R"("columnRatios":{"simulator":0.3,"controls":0.2,"inspector":0.5},"selectedDeviceUDID":"5A1B-UDID",)"
    R"("coordinate":{"longitude":-122.3937,"latitude":37.7955}})";

// Parsed anew on each call, so a helper can change its copy without affecting other cases.
QJsonObject validObject()
{
    return QJsonDocument::fromJson(platformDocument).object();
}

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Leaves the rest of the document valid, so a refusal can only come from the missing member.
QByteArray without(const QString& member)
{
    QJsonObject object = validObject();
    object.remove(member);
    return compact(object);
}

// Adds the member or replaces it if it is there already, which serves both for spoiling a known
// member and for adding an unknown one.
QByteArray with(const QString& member, const QJsonValue& value)
{
    QJsonObject object = validObject();
    object.insert(member, value);
    return compact(object);
}

QByteArray withRatios(const QJsonObject& ratios)
{
    return with(QStringLiteral("columnRatios"), ratios);
}

// The repository is built from the store, so the store has to be declared first: members are
// initialised in the order of their declaration.
struct ProfileRepositoryTest : testing::Test {
    MemoryDefaultsStore store;
    ProfileRepository repository{store, key, fixedNow};
};

} // namespace

TEST_F(ProfileRepositoryTest, NothingStoredGivesTheDefaultProfileMadeNowAndWritesNothing)
{
    const WorkspaceProfile profile = repository.load();

    EXPECT_EQ(profile.selectedDeviceUDID, std::nullopt);
    EXPECT_EQ(profile.pageURL, "http://localhost:3000");
    EXPECT_EQ(profile.coordinate, std::nullopt);
    EXPECT_EQ(profile.locationName, "Dropped Pin");
    EXPECT_EQ(profile.columnRatios, (ColumnRatios{0.25, 0.3, 0.45}));
    EXPECT_EQ(profile.lastUsedAt, now);
    EXPECT_EQ(profile, WorkspaceProfile::makeDefault(now));
    // Loading must not store the default it makes, or a mere read would create a profile.
    EXPECT_TRUE(store.keys().isEmpty());
}

TEST_F(ProfileRepositoryTest, ReadsWhatThePlatformWrote)
{
    store.setData(key, platformDocument);

    // The stored time counts seconds from the start of 2001 in UTC. 8526 days are 736646400
    // seconds, and 07:08:09.25 adds 25689.25, which gives the 736672089.25 of the document.
    // Coordinate and ratios are matched by member name, since the document lists longitude and
    // simulator first.
    const WorkspaceProfile expected{QStringLiteral("5A1B-UDID"),    QStringLiteral("http://localhost:8080/app"),
                                    Coordinate{37.7955, -122.3937}, QStringLiteral("Ferry Building"),
                                    ColumnRatios{0.2, 0.3, 0.5},    now, {}};
    EXPECT_EQ(repository.load(), expected);
}

TEST_F(ProfileRepositoryTest, WritesCompactJsonWithoutAbsentMembers)
{
    // One and a half seconds after the start of 2001, so the expected lastUsedAt is simply 1.5.
    const QDateTime lastUsedAt(QDate(2001, 1, 1), QTime(0, 0, 1, 500), Qt::UTC);
    repository.save({std::nullopt, QStringLiteral("http://localhost:3000"), std::nullopt, QStringLiteral("Dropped Pin"),
                     ColumnRatios{}, lastUsedAt, {}});
    // The comparison is byte for byte: members in alphabetical order, slashes not escaped, and no
    // member at all for the absent device, the absent coordinate and the empty list of workspace
    // devices.
    EXPECT_EQ(store.data(key),
              QByteArray(R"({"columnRatios":{"controls":0.25,"inspector":0.45,"simulator":0.3},"lastUsedAt":1.5,)"
                         R"("locationName":"Dropped Pin","pageURL":"http://localhost:3000"})"));

    // Three seconds earlier than before falls ahead of the start of 2001, so the stored number
    // becomes -1.5. A time before that point has to stay valid.
    repository.save({QStringLiteral("UDID-1"), QStringLiteral("https://example.com/a"), Coordinate{-33.5, 151.25},
                     QStringLiteral("Sydney"), ColumnRatios{1, 2, 3}, lastUsedAt.addSecs(-3), {}});
    EXPECT_EQ(
        store.data(key),
        QByteArray(R"({"columnRatios":{"controls":1,"inspector":3,"simulator":2},)"
                   R"("coordinate":{"latitude":-33.5,"longitude":151.25},"lastUsedAt":-1.5,)"
                   R"("locationName":"Sydney","pageURL":"https://example.com/a","selectedDeviceUDID":"UDID-1"})"));
}

TEST_F(ProfileRepositoryTest, SavedProfilesLoadBackEqual)
{
    // 1 << 20 is 1048576 characters, used for both the address and the place name of one case.
    const QString hugeText(1 << 20, QLatin1Char('x'));
    // The values are picked to strain the encoding: quotes, a backslash, a line break and a
    // character outside the 16-bit range, a ratio of 1e300, a date in 1994, and a time one
    // millisecond past the quarter second that a double cannot hold exactly. The last case has a
    // list of workspace devices, whose order must survive.
    const WorkspaceProfile cases[] = {
        WorkspaceProfile::makeDefault(now),
        {QStringLiteral("UDID"), QStringLiteral("http://localhost:3000"), Coordinate{37.7749, -122.4194},
         QStringLiteral("Caf\u00e9 \u201cQuote\u201d \U0001F600 \"\\/\n"), ColumnRatios{-1, 0, 1e300},
         now.addYears(-30), {}},
        {std::nullopt, hugeText, Coordinate{-0.0, 0.0}, hugeText, ColumnRatios{}, now.addMSecs(1), {}},
        {QStringLiteral("UDID-A"), QStringLiteral("http://localhost:3000"), std::nullopt, QStringLiteral("Dropped Pin"),
         ColumnRatios{}, now, QStringList{"UDID-A", "UDID-B", "UDID-C"}},
    };
    for (const WorkspaceProfile& profile : cases) {
        repository.save(profile);
        // Only the first 200 bytes go into a failure message, because one case stores more than
        // two million characters.
        EXPECT_EQ(repository.load(), profile) << store.data(key)->left(200).toStdString();
    }
}

TEST_F(ProfileRepositoryTest, AcceptsNullOptionalsDuplicateKeysAndUnknownMembers)
{
    // An optional member may be null or missing, and both read as absent. A member the reader does
    // not know is passed over, and of a repeated key the last value wins, also inside
    // columnRatios, where inspector 1 followed by 2 gives 2.
    const struct {
        const char* name;
        QByteArray document;
        WorkspaceProfile expected;
    } cases[] = {
        {"null optionals",
         with(QStringLiteral("selectedDeviceUDID"), QJsonValue::Null),
         {std::nullopt, QStringLiteral("http://localhost:8080/app"), Coordinate{37.7955, -122.3937},
          QStringLiteral("Ferry Building"), ColumnRatios{0.2, 0.3, 0.5}, now, {}}},
        {"no optionals",
         compact(QJsonObject{{"pageURL", "p"},
                             {"locationName", "n"},
                             {"lastUsedAt", 0},
                             {"columnRatios", QJsonObject{{"controls", 1}, {"simulator", 1}, {"inspector", 1}}},
                             {"coordinate", QJsonValue::Null},
                             {"extra", QJsonArray{1, 2}}}),
         {std::nullopt, "p", std::nullopt, "n", ColumnRatios{1, 1, 1},
          QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC), {}}},
        {"duplicate keys: the last counts",
         R"({"pageURL":"a","pageURL":"b","locationName":"n","lastUsedAt":0,)"
         R"("columnRatios":{"controls":1,"simulator":1,"inspector":1,"inspector":2}})",
         {std::nullopt, "b", std::nullopt, "n", ColumnRatios{1, 1, 2},
          QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC), {}}},
    };
    for (const auto& c : cases) {
        store.setData(key, c.document);
        EXPECT_EQ(repository.load(), c.expected) << c.name;
    }
}

TEST_F(ProfileRepositoryTest, TheWorkspaceDevicesAreReadOnTheirOwn)
{
    // Serves as the expected profile for the cases below; only its device list is replaced, so the
    // comparison also shows that the other members are untouched by a bad list.
    const WorkspaceProfile before = workspaceProfileFromJson(validObject()).value();
    ASSERT_TRUE(before.workspaceDeviceUDIDs.isEmpty()) << "a profile stored before the key existed";
    // One wrong element empties the whole list: UDID-A followed by 5 gives no devices, not just
    // UDID-A. Unlike a wrong selectedDeviceUDID, a wrong value here does not make the profile
    // unreadable.
    const struct {
        const char* name;
        QJsonValue value;
        QStringList expected;
    } cases[] = {
        {"a list of texts, in order", QJsonArray{"UDID-B", "UDID-A"}, {"UDID-B", "UDID-A"}},
        {"null", QJsonValue::Null, {}},
        {"a text", "UDID-A", {}},
        {"an object", QJsonObject{{"udid", "UDID-A"}}, {}},
        {"a list with a number", QJsonArray{"UDID-A", 5}, {}},
    };
    for (const auto& c : cases) {
        store.setData(key, with(QStringLiteral("workspaceDeviceUDIDs"), c.value));
        WorkspaceProfile expected = before;
        expected.workspaceDeviceUDIDs = c.expected;
        EXPECT_EQ(repository.load(), expected) << c.name;
    }
}

TEST_F(ProfileRepositoryTest, UnreadableStoredValuesGiveTheDefaultAndStayUntouched)
{
    // Either the bytes do not parse, or a member is missing or of the wrong kind. No partly filled
    // profile may result, so one bad ratio discards the address as well. The number 1e400 exceeds
    // the largest double, about 1.8e308, while 1e300 parses but is no date that can be held. The
    // two bytes that are not UTF-8 stand outside the raw literals because escapes are not
    // translated inside those.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", ""},
        {"not JSON", "not json"},
        {"truncated", platformDocument.chopped(1)},
        {"garbage after the object", platformDocument + "x"},
        {"array", "[]"},
        {"string", R"("text")"},
        {"no pageURL", without("pageURL")},
        {"no locationName", without("locationName")},
        {"no columnRatios", without("columnRatios")},
        {"no lastUsedAt", without("lastUsedAt")},
        {"columnRatios without inspector", withRatios({{"controls", 1}, {"simulator", 1}})},
        {"columnRatios an array", with("columnRatios", QJsonArray{0.25, 0.3, 0.45})},
        {"ratio a string", withRatios({{"controls", "1"}, {"simulator", 1}, {"inspector", 1}})},
        {"pageURL a number", with("pageURL", 3000)},
        {"locationName null", with("locationName", QJsonValue::Null)},
        {"selectedDeviceUDID a number", with("selectedDeviceUDID", 5)},
        {"coordinate a string", with("coordinate", "37,-122")},
        {"coordinate without longitude", with("coordinate", QJsonObject{{"latitude", 1}})},
        {"lastUsedAt a string", with("lastUsedAt", "2024-05-06")},
        {"lastUsedAt out of range", with("lastUsedAt", 1e300)},
        {"number too large for a double", R"({"pageURL":"p","locationName":"n","lastUsedAt":1e400,)"
                                          R"("columnRatios":{"controls":1,"simulator":1,"inspector":1}})"},
        {"not UTF-8", R"({"pageURL":"http://a/)"
                      "\xff\xfe"
                      R"(","locationName":"n","lastUsedAt":0,)"
                      R"("columnRatios":{"controls":1,"simulator":1,"inspector":1}})"},
        {"nested too deep",
         with("extra", QJsonValue())
             .replace("\"extra\":null", "\"extra\":" + QByteArray(5000, '[') + QByteArray(5000, ']'))},
    };
    for (const auto& c : cases) {
        store.setData(key, c.bytes);
        // Three things are checked per case: the default comes back, the stored bytes are the same
        // as before, and no side key has appeared. Keeping a value aside is the work of save, not
        // of load.
        EXPECT_EQ(repository.load(), WorkspaceProfile::makeDefault(now)) << c.name;
        EXPECT_EQ(store.data(key), c.bytes) << c.name;
        EXPECT_EQ(store.keys(), QStringList{key}) << c.name;
    }
}

TEST_F(ProfileRepositoryTest, AStoredValueOfAnotherKindReadsAsNothing)
{
    // The text is a valid document, but it is stored as a string and not as bytes, and the kind
    // alone makes it unreadable.
    store.setValue(key, QString::fromLatin1(platformDocument));
    EXPECT_EQ(repository.load(), WorkspaceProfile::makeDefault(now));
}

TEST_F(ProfileRepositoryTest, SavingOverAnUnreadableValueKeepsItAsideFirst)
{
    // Without its last byte, the closing brace, the document no longer parses.
    const QByteArray damaged = platformDocument.chopped(1);
    store.setData(key, damaged);

    repository.save(WorkspaceProfile::makeDefault(now));

    // The old bytes are kept exactly as they were, so a user's damaged profile can still be
    // recovered after the save.
    EXPECT_EQ(store.data(key + ".unreadable"), damaged);
    EXPECT_EQ(repository.load(), WorkspaceProfile::makeDefault(now));

    repository.save(WorkspaceProfile::makeDefault(now.addSecs(1))); // readable now: nothing more kept aside
    EXPECT_EQ(store.keys(), (QStringList{key, key + ".unreadable"}));
}

TEST_F(ProfileRepositoryTest, AValueOfAnotherKindIsKeptAsideBeforeASave)
{
    // Neither value is bytes: one is a text that would parse, the other a number. Both must be
    // kept in their own kind, so the test compares variants and not converted bytes.
    for (const QVariant& other : {QVariant(QString::fromLatin1(platformDocument)), QVariant(42)}) {
        // A store of its own for each round, since side keys left by the first value would change
        // the name given to the second.
        MemoryDefaultsStore fresh;
        ProfileRepository profiles(fresh, key, fixedNow);
        fresh.setValue(key, other);
        fresh.setValue(key + ".unreadable", QStringLiteral("edited by hand")); // not free: it holds a text
        profiles.save(WorkspaceProfile::makeDefault(now));
        // The first side key is taken, so the value goes to the one ending in .2, and the next
        // line checks that the earlier text was not overwritten.
        EXPECT_EQ(fresh.value(key + ".unreadable.2"), other) << other.typeName();
        EXPECT_EQ(fresh.value(key + ".unreadable"), QVariant(QStringLiteral("edited by hand")));
        EXPECT_EQ(profiles.load(), WorkspaceProfile::makeDefault(now));
    }
}

TEST_F(ProfileRepositoryTest, AnUpdateChangesTheStoredProfileAndKeepsWhatItDoesNotTouch)
{
    // The expected profile comes from a second store with the same document, so only the address
    // differs from it. An update that also moved lastUsedAt or dropped the coordinate would fail.
    MemoryDefaultsStore before;
    before.setData(key, platformDocument);
    WorkspaceProfile expected = ProfileRepository(before, key, fixedNow).load();
    expected.pageURL = QStringLiteral("https://example.com");

    store.setData(key, platformDocument);
    // The changed profile is both returned and stored; the load that follows checks the second
    // part.
    EXPECT_EQ(repository.update([](WorkspaceProfile& profile) { profile.pageURL = QStringLiteral("https://example.com"); }),
              expected);
    EXPECT_EQ(repository.load(), expected);
}

TEST_F(ProfileRepositoryTest, AProfileWithANumberJsonCannotHoldIsNotWritten)
{
    // JSON has no notation for NaN or the infinities, so a profile with one of them cannot be
    // written faithfully.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    store.setData(key, platformDocument);
    WorkspaceProfile base = WorkspaceProfile::makeDefault(now);

    const struct {
        const char* name;
        std::optional<Coordinate> coordinate;
        ColumnRatios ratios;
    } cases[] = {
        {"latitude NaN", Coordinate{nan, 0}, {}},
        {"longitude infinite", Coordinate{0, -inf}, {}},
        {"ratio NaN", std::nullopt, {0.2, nan, 0.5}},
        {"ratio infinite", std::nullopt, {inf, 0.3, 0.5}},
    };
    // The save is dropped as a whole: the earlier document stays byte for byte, rather than being
    // replaced by one with a null or a missing number.
    for (const auto& c : cases) {
        WorkspaceProfile profile = base;
        profile.coordinate = c.coordinate;
        profile.columnRatios = c.ratios;
        repository.save(profile);
        EXPECT_EQ(store.data(key), platformDocument) << c.name;
    }
    // The value already stored was readable, so the refused saves must not have made a side key
    // either.
    EXPECT_EQ(store.keys(), QStringList{key});
}
