/*
 * Converts a workspace profile to a JSON object and back, with one set of keys for both
 * directions. Writing first refuses values that JSON or the date conversion cannot take, then adds
 * the optional members only where they hold something. Reading gathers the members into optionals
 * and tests them together, so that one bad member rejects the profile; the device list is the
 * exception and falls back to empty.
 */
#include "core/WorkspaceProfile.h"

#include "core/ForgivingJson.h"
#include "core/ReferenceDate.h"

#include <QJsonArray>

namespace sandlark {

namespace {

using namespace Qt::StringLiterals;
using namespace ForgivingJson;

// These texts are the stored format: with a required key renamed, profiles already written no
// longer load, and with an optional one renamed, its value is silently lost.
constexpr auto selectedDeviceUDIDKey = "selectedDeviceUDID"_L1;
constexpr auto pageURLKey = "pageURL"_L1;
constexpr auto coordinateKey = "coordinate"_L1;
constexpr auto locationNameKey = "locationName"_L1;
constexpr auto columnRatiosKey = "columnRatios"_L1;
constexpr auto lastUsedAtKey = "lastUsedAt"_L1;
constexpr auto workspaceDeviceUDIDsKey = "workspaceDeviceUDIDs"_L1;
constexpr auto controlsKey = "controls"_L1;
constexpr auto simulatorKey = "simulator"_L1;
constexpr auto inspectorKey = "inspector"_L1;

// All three widths are needed. None here rejects the whole profile, as no default ratios are put
// in their place.
std::optional<ColumnRatios> columnRatiosFromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto controls = requiredNumber(object, controlsKey);
    const auto simulator = requiredNumber(object, simulatorKey);
    const auto inspector = requiredNumber(object, inspectorKey);
    if (!controls || !simulator || !inspector)
        return std::nullopt;
    return ColumnRatios{*controls, *simulator, *inspector};
}

// A present "coordinate" that is not a coordinate makes the whole profile unreadable.
std::optional<std::optional<Coordinate>> optionalCoordinate(const QJsonObject& object)
{
    const QJsonValue value = object.value(coordinateKey);
    // The outer optional says whether the member could be read, the inner one whether there is a
    // coordinate. A missing member and an explicit null both give a set outer optional around an
    // empty inner one.
    if (value.isUndefined() || value.isNull())
        return std::optional<Coordinate>();
    const auto coordinate = coordinateFromJson(value);
    if (!coordinate)
        return std::nullopt;
    return coordinate;
}

// Added after the first profiles were stored: anything but an array of texts reads as no devices.
QStringList workspaceDeviceUDIDsFromJson(const QJsonValue& value)
{
    QStringList udids;
    for (const QJsonValue entry : value.toArray()) {
        // One wrong entry drops the whole list: ["A", 5, "B"] gives no devices, not A and B. A
        // value that is no array becomes an empty array and skips the loop.
        if (!entry.isString())
            return {};
        udids.append(entry.toString());
    }
    return udids;
}

} // namespace

WorkspaceProfile WorkspaceProfile::makeDefault(const QDateTime& now)
{
    WorkspaceProfile profile;
    profile.lastUsedAt = now;
    return profile;
}

std::optional<QJsonObject> toJson(const WorkspaceProfile& profile)
{
    const ColumnRatios& ratios = profile.columnRatios;
    // Tested before anything is built, since an invalid date has no seconds to store.
    if (!allFinite({ratios.controls, ratios.simulator, ratios.inspector}) || !profile.lastUsedAt.isValid())
        return std::nullopt;
    QJsonObject object{
        {pageURLKey, profile.pageURL},
        {locationNameKey, profile.locationName},
        {columnRatiosKey, QJsonObject{{controlsKey, ratios.controls},
                                      {simulatorKey, ratios.simulator},
                                      {inspectorKey, ratios.inspector}}},
        {lastUsedAtKey, ReferenceDate::secondsSinceReferenceDate(profile.lastUsedAt)},
    };
    // From here on, a member without a value is left out instead of being written as null or as an
    // empty list.
    if (profile.selectedDeviceUDID)
        object.insert(selectedDeviceUDIDKey, *profile.selectedDeviceUDID);
    if (!profile.workspaceDeviceUDIDs.isEmpty())
        object.insert(workspaceDeviceUDIDsKey, QJsonArray::fromStringList(profile.workspaceDeviceUDIDs));
    if (profile.coordinate) {
        if (!allFinite({profile.coordinate->latitude, profile.coordinate->longitude}))
            return std::nullopt;
        object.insert(coordinateKey, toJson(*profile.coordinate));
    }
    return object;
}

std::optional<WorkspaceProfile> workspaceProfileFromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto selectedDeviceUDID = optionalString(object, selectedDeviceUDIDKey);
    const auto pageURL = requiredString(object, pageURLKey);
    const auto coordinate = optionalCoordinate(object);
    const auto locationName = requiredString(object, locationNameKey);
    const auto columnRatios = columnRatiosFromJson(object.value(columnRatiosKey));
    const auto lastUsedAtSeconds = requiredNumber(object, lastUsedAtKey);
    // For the coordinate this tests the outer optional only, so a profile without a coordinate
    // passes.
    if (!selectedDeviceUDID || !pageURL || !coordinate || !locationName || !columnRatios || !lastUsedAtSeconds)
        return std::nullopt;
    const auto lastUsedAt = ReferenceDate::dateFromSecondsSinceReferenceDate(*lastUsedAtSeconds);
    if (!lastUsedAt)
        return std::nullopt;
    // The values follow the order in which the struct declares its members. Swapping two members
    // of the same type there, such as pageURL and locationName, would still compile and exchange
    // their contents.
    return WorkspaceProfile{*selectedDeviceUDID, *pageURL,    *coordinate, *locationName, *columnRatios, *lastUsedAt,
                            workspaceDeviceUDIDsFromJson(object.value(workspaceDeviceUDIDsKey))};
}

} // namespace sandlark
