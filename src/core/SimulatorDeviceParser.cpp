#include "core/SimulatorDeviceParser.h"

#include "core/TextComparison.h"

#include <QHash>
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

QJsonValue required(const QJsonObject& object, const QString& path, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        failMissing(path, key);
    return value;
}

QJsonObject readDocument(const QByteArray& data)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError) {
        throw SimulatorDeviceParseError(
            QStringLiteral("The data is not valid JSON: %1 at offset %2.").arg(error.errorString()).arg(error.offset));
    }
    if (!document.isObject())
        failType(QStringLiteral("the top level"), QStringLiteral("an object"), QJsonValue(document.array()));
    return document.object();
}

// Where a record is, named only when a failure needs the name.
struct RecordPlace {
    const QString& runtime;
    qsizetype index;
    QString path() const { return QStringLiteral("devices[\"%1\"][%2]").arg(runtime).arg(index); }
};

QJsonValue required(const QJsonObject& object, const RecordPlace& place, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        failMissing(place.path(), key);
    return value;
}

QString requiredString(const QJsonObject& object, const RecordPlace& place, const QString& key)
{
    const QJsonValue value = required(object, place, key);
    if (!value.isString())
        failType(memberPath(place.path(), key), QStringLiteral("a string"), value);
    return value.toString();
}

std::optional<QString> optionalString(const QJsonObject& object, const RecordPlace& place, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        failType(memberPath(place.path(), key), QStringLiteral("a string"), value);
    return value.toString();
}

std::optional<bool> optionalBool(const QJsonObject& object, const RecordPlace& place, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isBool())
        failType(memberPath(place.path(), key), QStringLiteral("a Boolean"), value);
    return value.toBool();
}

// Reads one record in full (every record is checked, kept or not, so that a bad one fails the whole).
std::optional<SimulatorDevice> readRecord(const QJsonValue& value, const QString& runtime, const RecordPlace& path)
{
    if (!value.isObject())
        failType(path.path(), QStringLiteral("an object"), value);
    const QJsonObject record = value.toObject();
    SimulatorDevice device;
    device.udid = requiredString(record, path, QStringLiteral("udid"));
    device.name = requiredString(record, path, QStringLiteral("name"));
    device.state = requiredString(record, path, QStringLiteral("state"));
    device.deviceTypeIdentifier = optionalString(record, path, QStringLiteral("deviceTypeIdentifier"));
    const std::optional<bool> available = optionalBool(record, path, QStringLiteral("isAvailable"));
    device.runtimeIdentifier = runtime;
    device.isAvailable = true;
    if (available == false || !runtime.contains(iOSRuntimeMarker))
        return std::nullopt;
    return device;
}

// A device's place in the order, as small numbers: devices share few names and fewer runtimes, so these
// are ranked once each, and the sort itself compares integers.
struct SortEntry {
    bool booted;
    int nameRank;
    int runtimeRank;
    qsizetype index;
};

bool entryComesBefore(const SortEntry& left, const SortEntry& right)
{
    if (left.booted != right.booted)
        return left.booted;
    if (left.nameRank != right.nameRank)
        return left.nameRank < right.nameRank;
    return left.runtimeRank > right.runtimeRank;
}

// The rank of each distinct text under `order`, equal texts sharing one.
template <typename Order>
QHash<QString, int> ranks(const QList<SimulatorDevice>& devices, QString SimulatorDevice::*field, Order order)
{
    QHash<QString, int> rank;
    for (const SimulatorDevice& device : devices)
        rank.insert(device.*field, 0);
    std::vector<QString> distinct(rank.keyBegin(), rank.keyEnd());
    std::sort(distinct.begin(), distinct.end(), order);
    for (std::size_t i = 0; i < distinct.size(); ++i)
        rank[distinct[i]] = int(i);
    return rank;
}

QList<SimulatorDevice> sorted(QList<SimulatorDevice> devices)
{
    const QHash<QString, int> nameRanks =
        ranks(devices, &SimulatorDevice::name,
              [](const QString& a, const QString& b) { return localizedStandardCompare(a, b) < 0; });
    const QHash<QString, int> runtimeRanks =
        ranks(devices, &SimulatorDevice::runtimeIdentifier,
              [](const QString& a, const QString& b) { return compareCodePoints(a, b) < 0; });
    std::vector<SortEntry> entries;
    entries.reserve(std::size_t(devices.size()));
    for (qsizetype i = 0; i < devices.size(); ++i) {
        const SimulatorDevice& device = devices.at(i);
        entries.push_back(
            {device.isBooted(), nameRanks.value(device.name), runtimeRanks.value(device.runtimeIdentifier), i});
    }
    std::stable_sort(entries.begin(), entries.end(), entryComesBefore);
    QList<SimulatorDevice> result;
    result.reserve(devices.size());
    for (const SortEntry& entry : entries)
        result.append(std::move(devices[entry.index]));
    return result;
}

} // namespace

bool comesBefore(const SimulatorDevice& left, const SimulatorDevice& right)
{
    if (left.isBooted() != right.isBooted())
        return left.isBooted();
    if (const int order = localizedStandardCompare(left.name, right.name))
        return order < 0;
    return compareCodePoints(left.runtimeIdentifier, right.runtimeIdentifier) > 0;
}

QList<SimulatorDevice> availableIOSDevices(const QByteArray& data)
{
    const QJsonObject top = readDocument(data);
    const QJsonValue devices = required(top, QStringLiteral("the top level"), QStringLiteral("devices"));
    if (!devices.isObject())
        failType(QStringLiteral("devices"), QStringLiteral("an object"), devices);

    QList<SimulatorDevice> found;
    const QJsonObject runtimes = devices.toObject();
    for (auto runtime = runtimes.begin(); runtime != runtimes.end(); ++runtime) {
        const QString runtimeName = runtime.key();
        if (!runtime.value().isArray())
            failType(QStringLiteral("devices[\"%1\"]").arg(runtimeName), QStringLiteral("an array"), runtime.value());
        const QJsonArray records = runtime.value().toArray();
        for (qsizetype index = 0; index < records.size(); ++index) {
            if (std::optional<SimulatorDevice> device =
                    readRecord(records.at(index), runtimeName, {runtimeName, index}))
                found.append(std::move(*device));
        }
    }
    return sorted(std::move(found));
}

} // namespace SimulatorDeviceParser
} // namespace sandlark
