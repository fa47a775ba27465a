/*
 * Turns the JSON text of a simulator listing into a sorted list of devices. The document is walked
 * from the top object through "devices", whose keys are runtime identifiers, down to the array of
 * records under each key. A path text grows along the way, so that a failure can name its place.
 * The small readers throw SimulatorDeviceParseError themselves, which lets their callers use the
 * results unchecked. Kept devices gather in a local vector beside their sort keys, and the result
 * list is filled from it after the last record has been read and the sort is done.
 */
#include "core/SimulatorDeviceParser.h"

#include "core/TextComparison.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <vector>

namespace sandlark {

SimulatorDeviceParseError::SimulatorDeviceParseError(QString readerDescription)
    : m_description(std::move(readerDescription))
{
}

namespace SimulatorDeviceParser {
namespace {

// Looked for anywhere in the runtime key, so the text before it and the version after it may vary:
// "com.apple.CoreSimulator.SimRuntime.iOS-18-2" holds it.
const QLatin1String iOSRuntimeMarker("CoreSimulator.SimRuntime.iOS");

QString typeName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a Boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        // An absent member reads as Undefined and takes the final return.
        break;
    }
    return QStringLiteral("nothing");
}

[[noreturn]] void failMissing(const QString& path, const QString& key)
{
    throw SimulatorDeviceParseError(QStringLiteral("No value for the key \"%1\" at %2.").arg(key, path));
}

[[noreturn]] void failType(const QString& path, const QString& expected, const QJsonValue& found)
{
    throw SimulatorDeviceParseError(
        QStringLiteral("Expected %1 at %2 but found %3 instead.").arg(expected, path, typeName(found)));
}

QString memberPath(const QString& path, const QString& key)
{
    return path + QLatin1Char('.') + key;
}

// Only an absent key fails here. A JSON null passes through and is turned away by the caller's
// type check, which then reports "null" as what was found.
QJsonValue required(const QJsonObject& object, const QString& path, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        failMissing(path, key);
    return value;
}

QString requiredString(const QJsonObject& object, const QString& path, const QString& key)
{
    const QJsonValue value = required(object, path, key);
    if (!value.isString())
        failType(memberPath(path, key), QStringLiteral("a string"), value);
    return value.toString();
}

// An absent key and a JSON null both read as none, but a value of another type still throws.
std::optional<QString> optionalString(const QJsonObject& object, const QString& path, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        failType(memberPath(path, key), QStringLiteral("a string"), value);
    return value.toString();
}

// Follows the same rule as optionalString. None is kept apart from false because readRecord treats
// the two differently.
std::optional<bool> optionalBool(const QJsonObject& object, const QString& path, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isBool())
        failType(memberPath(path, key), QStringLiteral("a Boolean"), value);
    return value.toBool();
}

QJsonObject readDocument(const QByteArray& data)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError) {
        throw SimulatorDeviceParseError(
            QStringLiteral("The data is not valid JSON: %1 at offset %2.").arg(error.errorString()).arg(error.offset));
    }
    // array() yields an array value even if the document holds none, so this message ends in
    // "found an array instead".
    if (!document.isObject())
        failType(QStringLiteral("the top level"), QStringLiteral("an object"), QJsonValue(document.array()));
    return document.object();
}

// Reads one record in full (every record is checked, kept or not, so that a bad one fails the whole).
std::optional<SimulatorDevice> readRecord(const QJsonValue& value, const QString& runtime, const QString& path)
{
    if (!value.isObject())
        failType(path, QStringLiteral("an object"), value);
    const QJsonObject record = value.toObject();
    SimulatorDevice device;
    device.udid = requiredString(record, path, QStringLiteral("udid"));
    device.name = requiredString(record, path, QStringLiteral("name"));
    device.state = requiredString(record, path, QStringLiteral("state"));
    device.deviceTypeIdentifier = optionalString(record, path, QStringLiteral("deviceTypeIdentifier"));
    const std::optional<bool> available = optionalBool(record, path, QStringLiteral("isAvailable"));
    device.runtimeIdentifier = runtime;
    device.isAvailable = true;
    // An empty optional does not equal false, so a record without "isAvailable" is kept and only
    // an explicit false drops it. The test stands after the reads above, because an early return
    // would let a malformed field go unnoticed.
    if (available == false || !runtime.contains(iOSRuntimeMarker))
        return std::nullopt;
    return device;
}

// A device with its name's sort key, made once per device for the sort.
struct SortEntry {
    SimulatorDevice device;
    NameSortKey name;
};

bool entryComesBefore(const SortEntry& left, const SortEntry& right)
{
    // When exactly one of the two is booted, that one goes first and neither name nor runtime is
    // looked at.
    if (left.device.isBooted() != right.device.isBooted())
        return left.device.isBooted();
    // The name comparison gives 0 only for identical names, so the runtime below decides only
    // between devices that are named alike.
    if (const int order = left.name.compare(right.name))
        return order < 0;
    // The "> 0" reverses the order: of two devices with the same name, the one under "iOS-18-2"
    // goes before the one under "iOS-17-5".
    return compareCodePoints(left.device.runtimeIdentifier, right.device.runtimeIdentifier) > 0;
}

} // namespace

bool comesBefore(const SimulatorDevice& left, const SimulatorDevice& right)
{
    // Builds both sort keys anew on each call, whereas availableIOSDevices makes one key per
    // device and reuses it throughout its sort.
    return entryComesBefore({left, NameSortKey(left.name)}, {right, NameSortKey(right.name)});
}

QList<SimulatorDevice> availableIOSDevices(const QByteArray& data)
{
    const QJsonObject top = readDocument(data);
    const QJsonValue devices = required(top, QStringLiteral("the top level"), QStringLiteral("devices"));
    if (!devices.isObject())
        failType(QStringLiteral("devices"), QStringLiteral("an object"), devices);

    std::vector<SortEntry> entries;
    const QJsonObject runtimes = devices.toObject();
    for (auto runtime = runtimes.begin(); runtime != runtimes.end(); ++runtime) {
        const QString runtimePath = QStringLiteral("devices[\"%1\"]").arg(runtime.key());
        if (!runtime.value().isArray())
            failType(runtimePath, QStringLiteral("an array"), runtime.value());
        const QJsonArray records = runtime.value().toArray();
        for (qsizetype index = 0; index < records.size(); ++index) {
            const QString path = runtimePath + QStringLiteral("[%1]").arg(index);
            if (std::optional<SimulatorDevice> device = readRecord(records.at(index), runtime.key(), path)) {
                // The key must be made before the next line moves the device away, since it reads
                // the device's name.
                NameSortKey name(device->name);
                entries.push_back({std::move(*device), std::move(name)});
            }
        }
    }
    // Devices equal in booted state, name and runtime keep the order of their array, because the
    // sort is stable.
    std::stable_sort(entries.begin(), entries.end(), entryComesBefore);
    QList<SimulatorDevice> result;
    result.reserve(qsizetype(entries.size()));
    for (SortEntry& entry : entries)
        result.append(std::move(entry.device));
    return result;
}

} // namespace SimulatorDeviceParser
} // namespace sandlark
