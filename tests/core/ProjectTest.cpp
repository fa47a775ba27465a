/*
 * Checks the JSON form of a project, both as an object and as the bytes of a project file.
 * Projects are encoded and decoded again, and a shared table of spoiled objects must be refused by
 * the reader. The same table is held against the documented schema, so that reader and document
 * cannot drift apart on these cases. The last test builds projects from a workspace profile.
 */
#include "core/Project.h"

#include "support/JsonSchema.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <limits>
#include <vector>

using namespace sandlark;

namespace {

// Fills what one project can hold at once. The route is left out because a project with both a
// location and a route is refused. The second device has no UDID, so that optional member is
// covered too.
Project fullProject()
{
    Project project;
    project.name = QStringLiteral("Shop");
    project.address = QStringLiteral("http://localhost:5173");
    project.devices = {{QStringLiteral("iPhone 16"), QStringLiteral("iOS 18.2"), QStringLiteral("UDID-1")},
                       {QStringLiteral("iPad Air"), QStringLiteral("iOS 17.5"), std::nullopt}};
    project.location = ProjectPlace{QStringLiteral("Harbour"), {53.54, 9.98}};
    project.pageRules = {{QStringLiteral("http://localhost:5173/*")}};
    return project;
}

QJsonObject fullObject()
{
    return *toJson(fullProject());
}

// An undefined value removes the member, whereas null would be stored as a JSON null, which is a
// different case for the reader.
QJsonObject with(const char* member, const QJsonValue& value)
{
    QJsonObject object = fullObject();
    if (value.isUndefined())
        object.remove(QLatin1String(member));
    else
        object.insert(QLatin1String(member), value);
    return object;
}

} // namespace

TEST(ProjectTest, FileRoundTripKeepsEveryMember)
{
    Project withRoute = fullProject();
    // The location has to go before a route is set, or the decoder would refuse the file.
    withRoute.location.reset();
    withRoute.route = Route{{{1, 2}, {3, 4}, {5, 6}}};
    Project bare;
    bare.name = QStringLiteral("Bare");

    for (const Project& project : {fullProject(), withRoute, bare}) {
        const auto bytes = ProjectFile::encode(project);
        ASSERT_TRUE(bytes) << project.name.toStdString();
        // Decoding gives an optional, so a refused file and a changed member both fail this
        // comparison.
        EXPECT_EQ(ProjectFile::decode(*bytes), project) << bytes->constData();
    }
}

TEST(ProjectTest, FileIsReadableJsonWithAVersion)
{
    const auto bytes = ProjectFile::encode(fullProject());
    ASSERT_TRUE(bytes);
    const QJsonObject object = QJsonDocument::fromJson(*bytes).object();
    EXPECT_EQ(object.value(QLatin1String("version")), QJsonValue(1));
    EXPECT_EQ(object.value(QLatin1String("devices")).toArray().first().toObject().value(QLatin1String("runtime")),
              QJsonValue(QStringLiteral("iOS 18.2")));
    EXPECT_TRUE(bytes->contains('\n')) << "a file a person reads in a review";
}

namespace {

// The text names the case in a failure message; the object goes both to the reader and to the
// schema.
struct UnreadableCase {
    const char* what;
    QJsonObject object;
};

// The full project with a route in place of its location.
QJsonObject withRoute(const QJsonArray& waypoints)
{
    // With the location left in, the object would be refused for having both, and a wrong waypoint
    // would never be what the case tests.
    QJsonObject object = with("location", QJsonValue::Undefined);
    object.insert(QLatin1String("route"), QJsonObject{{QStringLiteral("waypoints"), waypoints}});
    return object;
}

// Each case spoils one thing in an otherwise complete project, so a refusal points to one rule. A
// new rule in the reader needs a case here and a matching rule in the schema, as two tests go
// through this table.
std::vector<UnreadableCase> unreadableCases()
{
    // Valid in itself, with two waypoints, so it is refused only because the full project already
    // has a location.
    const QJsonObject route{{QStringLiteral("waypoints"), QJsonArray{QJsonArray{1, 2}, QJsonArray{3, 4}}}};
    // The limits are just crossed where that is possible: latitude 91 where 90 is the largest, one
    // waypoint where two are needed, version 2 where 1 is written. A blank name of two spaces
    // counts as no name.
    return {
        {"no name", with("name", QJsonValue::Undefined)},
        {"blank name", with("name", QStringLiteral("  "))},
        {"no address", with("address", QJsonValue::Undefined)},
        {"devices not a list", with("devices", QStringLiteral("iPhone"))},
        {"device without runtime", with("devices", QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("iPhone")}}})},
        {"device with neither name nor udid",
         with("devices", QJsonArray{QJsonObject{{QStringLiteral("name"), QString()}, {QStringLiteral("runtime"), QString()}}})},
        {"location off the globe",
         with("location", QJsonObject{{QStringLiteral("name"), QStringLiteral("x")},
                                      {QStringLiteral("latitude"), 91},
                                      {QStringLiteral("longitude"), 0}})},
        {"both a location and a route", with("route", route)},
        {"route of one waypoint", with("route", QJsonObject{{QStringLiteral("waypoints"), QJsonArray{QJsonArray{1, 2}}}})},
        {"waypoint off the globe", withRoute(QJsonArray{QJsonArray{95, 0}, QJsonArray{1, 2}})},
        {"blank page rule", with("pageRules", QJsonArray{QJsonObject{{QStringLiteral("pattern"), QString()}}})},
        {"page rule as text", with("pageRules", QJsonArray{QStringLiteral("http://localhost/*")})},
        {"a later version", with("version", 2)},
    };
}

sandlark::testing::JsonSchema projectSchema()
{
    QFile file(QStringLiteral(SANDLARK_SOURCE_DIR "/docs/project.schema.json"));
    // An expectation and not an assertion, because the asserting macros return without a value and
    // cannot be used in a function that returns one. The path is put together at compile time from
    // the source directory.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return sandlark::testing::JsonSchema(QJsonDocument::fromJson(file.readAll()).object());
}

} // namespace

TEST(ProjectTest, UnreadableObjectsGiveNone)
{
    for (const UnreadableCase& testCase : unreadableCases())
        EXPECT_FALSE(projectFromJson(testCase.object)) << testCase.what;
}

// The schema in docs/ says what the reader takes: what the program writes conforms, what it refuses breaks it.
TEST(ProjectTest, TheDocumentedSchemaAgreesWithTheReader)
{
    const sandlark::testing::JsonSchema schema = projectSchema();
    Project routed = fullProject();
    // Again the location makes way for the route, so that the schema sees both forms a project can
    // take, besides the bare one.
    routed.location.reset();
    routed.route = Route{{{53.54, 9.98}, {53.55, 9.99}, {53.56, 10.0}}};
    Project bare;
    bare.name = QStringLiteral("Bare");
    for (const Project& project : {fullProject(), routed, bare}) {
        const std::optional<QByteArray> bytes = ProjectFile::encode(project);
        ASSERT_TRUE(bytes.has_value()) << project.name.toStdString();
        EXPECT_EQ(schema.violations(QJsonDocument::fromJson(*bytes).object()), QStringList()) << project.name.toStdString();
    }
    // The opposite direction: without it, a schema that accepts anything would pass.
    for (const UnreadableCase& testCase : unreadableCases())
        EXPECT_NE(schema.violations(testCase.object), QStringList()) << testCase.what;
}

TEST(ProjectTest, OptionalMembersMayBeLeftOutAndUnknownOnesAreIgnored)
{
    // Neither the version nor the devices, place, route or rules are given. Name and address are
    // enough, and the unknown comment does no harm.
    QJsonObject object{{QStringLiteral("name"), QStringLiteral("Shop")},
                       {QStringLiteral("address"), QStringLiteral("https://shop.test")},
                       {QStringLiteral("comment"), QStringLiteral("kept by the team")}};
    const auto project = projectFromJson(object);
    ASSERT_TRUE(project);
    EXPECT_TRUE(project->devices.isEmpty());
    EXPECT_FALSE(project->location);
    EXPECT_FALSE(project->route);
    EXPECT_TRUE(project->pageRules.isEmpty());
}

TEST(ProjectTest, NumbersJsonCannotHoldAreNotWritten)
{
    Project project = fullProject();
    // One such number makes the whole project unwritable. Both the object and the file give none,
    // so no file with a gap in it can result.
    project.location->coordinate.latitude = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(toJson(project));
    EXPECT_FALSE(ProjectFile::encode(project));
}

TEST(ProjectTest, FileThatIsNotAProjectGivesNone)
{
    // Covers bytes that do not parse, an array in place of an object, an object without a name,
    // and no bytes at all.
    for (const QByteArray& bytes : {QByteArray("not json"), QByteArray("[]"), QByteArray("{}"), QByteArray()})
        EXPECT_FALSE(ProjectFile::decode(bytes)) << bytes.constData();
}

TEST(ProjectTest, FromProfileCarriesTodaysSettingsOver)
{
    WorkspaceProfile profile = WorkspaceProfile::makeDefault(QDateTime::currentDateTimeUtc());
    profile.pageURL = QStringLiteral("http://localhost:8080/app");
    profile.selectedDeviceUDID = QStringLiteral("UDID-7");
    profile.coordinate = Coordinate{48.85, 2.35};
    profile.locationName = QStringLiteral("Paris");

    const ProjectDevice described{QStringLiteral("iPhone 15"), QStringLiteral("iOS 17.5"), QStringLiteral("UDID-7")};
    // The description found for the device is taken over whole, and the place joins the profile's
    // location name and coordinate.
    const Project known = Project::fromProfile(QStringLiteral("Default"), profile, described);
    EXPECT_EQ(known.name, QStringLiteral("Default"));
    EXPECT_EQ(known.address, profile.pageURL);
    EXPECT_EQ(known.devices, QList<ProjectDevice>{described});
    EXPECT_EQ(known.location, (ProjectPlace{QStringLiteral("Paris"), {48.85, 2.35}}));

    // The device could not be looked up, as when it no longer exists. Its UDID is kept alone,
    // which is enough for the reader: only a device with neither name nor UDID is refused.
    const Project unknown = Project::fromProfile(QStringLiteral("Default"), profile, std::nullopt);
    ASSERT_EQ(unknown.devices.size(), 1);
    EXPECT_EQ(unknown.devices.first().udid, QStringLiteral("UDID-7")) << "the device is not lost";
    EXPECT_TRUE(projectFromJson(*toJson(unknown))) << "and the project stays readable";

    profile.selectedDeviceUDID.reset();
    profile.coordinate.reset();
    // Without a coordinate there is no location, even though the profile still has the location
    // name Paris.
    const Project blank = Project::fromProfile(QStringLiteral("Default"), profile, std::nullopt);
    EXPECT_TRUE(blank.devices.isEmpty());
    EXPECT_FALSE(blank.location);
}
