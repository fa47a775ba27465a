/*
 * Converts projects to and from versioned JSON and makes a project from a workspace profile.
 * Reading is all or nothing: ProjectFile::decode() hands the object to projectFromJson(), which
 * reads each member through a small reader, and one unreadable member among them refuses the whole
 * project. Optional members may be missing or null. Writing goes through toJson() and gives none
 * when a coordinate is not finite.
 */
#include "core/Project.h"

#include "core/ForgivingJson.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace sandlark {

namespace {

using namespace Qt::StringLiterals;
using namespace ForgivingJson;

// Written by toJson() and the one number readableVersion() accepts. Raising it alone would make
// files that carry 1 unreadable.
constexpr int formatVersion = 1;

// These keys are the file format, shared by reading and writing. Renaming one keeps the two in
// step but no longer finds that member in files already written.
constexpr auto versionKey = "version"_L1;
constexpr auto nameKey = "name"_L1;
constexpr auto addressKey = "address"_L1;
constexpr auto devicesKey = "devices"_L1;
constexpr auto runtimeKey = "runtime"_L1;
constexpr auto udidKey = "udid"_L1;
constexpr auto locationKey = "location"_L1;
constexpr auto latitudeKey = "latitude"_L1;
constexpr auto longitudeKey = "longitude"_L1;
constexpr auto routeKey = "route"_L1;
constexpr auto waypointsKey = "waypoints"_L1;
constexpr auto pageRulesKey = "pageRules"_L1;
constexpr auto patternKey = "pattern"_L1;

// Reads every element of an optional array member; one unreadable element makes the whole member so.
template <typename Item, typename FromJson>
std::optional<QList<Item>> optionalList(const QJsonObject& object, QLatin1StringView key, FromJson itemFromJson)
{
    const QJsonValue value = object.value(key);
    // Missing and null both mean an empty list; only a present value of another kind is an error.
    if (value.isUndefined() || value.isNull())
        return QList<Item>{};
    if (!value.isArray())
        return std::nullopt;
    QList<Item> items;
    for (const QJsonValue& element : value.toArray()) {
        std::optional<Item> item = itemFromJson(element);
        if (!item)
            return std::nullopt;
        items.append(std::move(*item));
    }
    return items;
}

// A present member that cannot be read makes the project unreadable (the outer none).
template <typename Item, typename FromJson>
std::optional<std::optional<Item>> optionalMember(const QJsonObject& object, QLatin1StringView key,
                                                  FromJson itemFromJson)
{
    const QJsonValue value = object.value(key);
    // Two levels of none are told apart: for "location", null gives a filled outer optional with
    // nothing inside, while 5 gives an empty outer one. Returning std::nullopt here would turn
    // absence into failure.
    if (value.isUndefined() || value.isNull())
        return std::optional<Item>();
    std::optional<Item> item = itemFromJson(value);
    if (!item)
        return std::nullopt;
    return item;
}

std::optional<ProjectDevice> deviceFromJson(const QJsonValue& value)
{
    // toObject() gives an empty object for any other kind of value, so the members can be read
    // first and everything checked in one condition.
    const QJsonObject object = value.toObject();
    const auto name = requiredString(object, nameKey);
    const auto runtime = requiredString(object, runtimeKey);
    const auto udid = optionalString(object, udidKey);
    if (!value.isObject() || !name || !runtime || !udid)
        return std::nullopt;
    // A blank name is accepted only with a UDID, since nothing else would identify the device.
    // fromProfile() makes such devices.
    if (name->trimmed().isEmpty() && !*udid)
        return std::nullopt;
    return ProjectDevice{*name, *runtime, *udid};
}

QJsonObject toJson(const ProjectDevice& device)
{
    // Name and runtime are written even when empty because deviceFromJson() requires both; the
    // UDID is left out when there is none.
    QJsonObject object{{nameKey, device.name}, {runtimeKey, device.runtime}};
    if (device.udid)
        object.insert(udidKey, *device.udid);
    return object;
}

std::optional<ProjectPlace> placeFromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const auto name = requiredString(object, nameKey);
    const auto latitude = requiredNumber(object, latitudeKey);
    const auto longitude = requiredNumber(object, longitudeKey);
    if (!value.isObject() || !name || !latitude || !longitude)
        return std::nullopt;
    const Coordinate coordinate{*latitude, *longitude};
    // Two readable numbers are not enough: a coordinate that fails this check makes the place, and
    // so the project, unreadable.
    if (!isValidWaypoint(coordinate))
        return std::nullopt;
    return ProjectPlace{*name, coordinate};
}

std::optional<Route> routeFromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const auto waypoints = optionalList<Coordinate>(value.toObject(), waypointsKey, waypointFromJson);
    // A route object without waypoints reads as an empty list above and is refused here, as is a
    // route with a single point.
    if (!waypoints || waypoints->size() < 2)
        return std::nullopt;
    return Route{*waypoints};
}

std::optional<PageRule> pageRuleFromJson(const QJsonValue& value)
{
    const auto pattern = requiredString(value.toObject(), patternKey);
    // A blank pattern would never match a page, because matches() trims it and refuses an empty
    // one. The text itself is kept untrimmed.
    if (!value.isObject() || !pattern || pattern->trimmed().isEmpty())
        return std::nullopt;
    return PageRule{*pattern};
}

bool readableVersion(const QJsonObject& object)
{
    const QJsonValue value = object.value(versionKey);
    // A file without a version is accepted. The number 1 or 1.0 passes; the string "1" and the
    // number 2 do not.
    return value.isUndefined() || (value.isDouble() && value.toDouble() == formatVersion);
}

} // namespace

Project Project::fromProfile(const QString& name, const WorkspaceProfile& profile,
                             const std::optional<ProjectDevice>& device)
{
    Project project;
    project.name = name;
    project.address = profile.pageURL;
    // A device given by the caller wins over the profile's selection, of which only the UDID is
    // known. With neither, the list stays empty.
    if (device)
        project.devices.append(*device);
    else if (profile.selectedDeviceUDID)
        project.devices.append(ProjectDevice{QString(), QString(), profile.selectedDeviceUDID});
    if (profile.coordinate)
        project.location = ProjectPlace{profile.locationName, *profile.coordinate};
    return project;
}

QString defaultProjectName() { return QStringLiteral("Default"); }

std::optional<QJsonObject> toJson(const Project& project)
{
    QJsonArray devices;
    for (const ProjectDevice& device : project.devices)
        devices.append(toJson(device));
    QJsonArray rules;
    for (const PageRule& rule : project.pageRules)
        rules.append(QJsonObject{{patternKey, rule.pattern}});
    QJsonObject object{
        {versionKey, formatVersion}, {nameKey, project.name},   {addressKey, project.address},
        {devicesKey, devices},       {pageRulesKey, rules},
    };
    if (project.location) {
        const Coordinate& coordinate = project.location->coordinate;
        // JSON has no form for NaN or infinity, so the whole project is refused rather than
        // written with a damaged coordinate.
        if (!allFinite({coordinate.latitude, coordinate.longitude}))
            return std::nullopt;
        object.insert(locationKey, QJsonObject{{nameKey, project.location->name},
                                               {latitudeKey, coordinate.latitude},
                                               {longitudeKey, coordinate.longitude}});
    }
    if (project.route) {
        QJsonArray waypoints;
        for (const Coordinate& waypoint : project.route->waypoints) {
            if (!allFinite({waypoint.latitude, waypoint.longitude}))
                return std::nullopt;
            // Waypoints are stored as pairs with latitude first, unlike the location with its
            // named members; swapping the two would change the format.
            waypoints.append(QJsonArray{waypoint.latitude, waypoint.longitude});
        }
        object.insert(routeKey, QJsonObject{{waypointsKey, waypoints}});
    }
    return object;
}

std::optional<Project> projectFromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto name = requiredString(object, nameKey);
    const auto address = requiredString(object, addressKey);
    const auto devices = optionalList<ProjectDevice>(object, devicesKey, deviceFromJson);
    const auto location = optionalMember<ProjectPlace>(object, locationKey, placeFromJson);
    const auto route = optionalMember<Route>(object, routeKey, routeFromJson);
    const auto rules = optionalList<PageRule>(object, pageRulesKey, pageRuleFromJson);
    // The order matters: location and route are known to be readable before the last test looks
    // inside them. A project may have a location or a route, but not both.
    if (!readableVersion(object) || !name || name->trimmed().isEmpty() || !address || !devices || !location ||
        !route || !rules || (*location && *route))
        return std::nullopt;
    // Filled by position, so the values must follow the order in which Project declares its
    // fields.
    return Project{*name, *address, *devices, *location, *route, *rules};
}

namespace ProjectFile {

std::optional<QByteArray> encode(const Project& project)
{
    const auto object = toJson(project);
    if (!object)
        return std::nullopt;
    return QJsonDocument(*object).toJson(QJsonDocument::Indented);
}

std::optional<Project> decode(const QByteArray& bytes)
{
    const auto document = parseDocument(bytes);
    // Valid JSON whose top level is an array is refused too.
    if (!document || !document->isObject())
        return std::nullopt;
    return projectFromJson(document->object());
}

} // namespace ProjectFile

} // namespace sandlark
