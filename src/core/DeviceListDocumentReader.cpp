/*
 * Reads the device list through a complete Qt JSON document and throws a SimulatorDeviceParseError
 * at the first thing that does not fit. Control goes down level by level, from the top object to
 * "devices", to each runtime's array and to each record, and every level checks the JSON type
 * before it converts. The text of a place is put together when an error is thrown, so a good list
 * costs no path strings. The rule for which devices stay, keeps(), is also used by the stream
 * reader, so that both give the same devices.
 */
#include "core/DeviceListReaders.h"

#include "core/SimulatorDeviceParser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace sandlark::DeviceListReaders {
namespace {


// Worded to follow "but found" in failType's message. Undefined, which is what Qt gives for an
// absent member, reads as "nothing".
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
    // The two-argument arg() fills both places in one pass, so a "%2" inside the key is not taken
    // for a placeholder.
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
    // Undefined means that the key is absent. An explicit null passes here and fails later at the
    // caller's type check, with "found null" in the message.
    if (value.isUndefined())
        failMissing(path, key);
    return value;
}

QJsonObject topLevelObject(const QByteArray& data)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError) {
        throw SimulatorDeviceParseError(
            QStringLiteral("The data is not valid JSON: %1 at offset %2.").arg(error.errorString()).arg(error.offset));
    }
    // Valid JSON with an array at the top ends here; passing document.array() makes the message
    // say "found an array instead".
    if (!document.isObject())
        failType(QStringLiteral("the top level"), QStringLiteral("an object"), QJsonValue(document.array()));
    return document.object();
}

// Where a record is, named only when a failure needs the name.
struct RecordPlace {
    // A reference, so the string must outlive the place; readDocument keeps runtimeName alive for
    // the whole loop over its records.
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

// An absent key and an explicit null both read as none, while a value of any other wrong type is
// an error rather than none.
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
    // The order of these reads decides which fault is reported when a record has several: the udid
    // first, isAvailable last.
    device.udid = requiredString(record, path, QStringLiteral("udid"));
    device.name = requiredString(record, path, QStringLiteral("name"));
    device.state = requiredString(record, path, QStringLiteral("state"));
    device.deviceTypeIdentifier = optionalString(record, path, QStringLiteral("deviceTypeIdentifier"));
    const std::optional<bool> available = optionalBool(record, path, QStringLiteral("isAvailable"));
    device.runtimeIdentifier = runtime;
    device.isAvailable = true;
    // Asked after all the reads above, so a malformed record of a runtime that is not listed still
    // throws. A kept record is marked available whether it said true or nothing.
    if (!keeps(runtime, available))
        return std::nullopt;
    return device;
}

} // namespace

bool keeps(const QString& runtime, std::optional<bool> isAvailable)
{
    // An empty optional differs from false, so a record without the flag is kept and an explicit
    // false drops it. The test for "SimRuntime.iOS" passes
    // "com.apple.CoreSimulator.SimRuntime.iOS-18-2" and turns down
    // "com.apple.CoreSimulator.SimRuntime.tvOS-18-2".
    return isAvailable != false && runtime.contains(QLatin1String("CoreSimulator.SimRuntime.iOS"));
}

QList<SimulatorDevice> readDocument(const QByteArray& data)
{
    const QJsonObject top = topLevelObject(data);
    const QJsonValue devices = required(top, QStringLiteral("the top level"), QStringLiteral("devices"));
    if (!devices.isObject())
        failType(QStringLiteral("devices"), QStringLiteral("an object"), devices);

    QList<SimulatorDevice> found;
    const QJsonObject runtimes = devices.toObject();
    // Qt's JSON object goes through its keys in sorted order, so the runtimes come out by name and
    // not as they stand in the text.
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
    return found;
}

} // namespace sandlark::DeviceListReaders
