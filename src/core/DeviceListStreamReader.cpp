#include "core/DeviceListReaders.h"

#include "core/JsonPullReader.h"

#include <QSet>

namespace sandlark::DeviceListReaders {
namespace {

using Kind = JsonPullReader::Kind;

// The last value of one of a record's members (the last of repeated keys counts, as in Qt's reader).
struct MemberValue {
    Kind kind = Kind::None; // None: absent
    QString text;
    bool flag = false;
};

bool readMember(JsonPullReader& reader, MemberValue& member)
{
    member.kind = reader.peek();
    switch (member.kind) {
    case Kind::String:
        return reader.readString(member.text);
    case Kind::Bool:
        return reader.readBool(member.flag);
    default:
        return reader.skipValue();
    }
}

struct Record {
    MemberValue udid, name, state, deviceType, isAvailable;

    MemberValue* member(QByteArrayView key)
    {
        if (key == "udid")
            return &udid;
        if (key == "name")
            return &name;
        if (key == "state")
            return &state;
        if (key == "deviceTypeIdentifier")
            return &deviceType;
        if (key == "isAvailable")
            return &isAvailable;
        return nullptr;
    }

    // As the document reader checks a record: three strings, an optional string, an optional Boolean.
    bool isValid() const
    {
        const auto optional = [](const MemberValue& value, Kind kind) {
            return value.kind == Kind::None || value.kind == Kind::Null || value.kind == kind;
        };
        return udid.kind == Kind::String && name.kind == Kind::String && state.kind == Kind::String &&
               optional(deviceType, Kind::String) && optional(isAvailable, Kind::Bool);
    }
};

enum class RecordResult { Kept, Dropped, Invalid };

RecordResult readRecord(JsonPullReader& reader, const QString& runtime, QList<SimulatorDevice>& found)
{
    if (!reader.enterObject())
        return RecordResult::Invalid;
    Record record;
    QByteArrayView key;
    while (reader.nextKey(key)) {
        MemberValue* member = record.member(key);
        if (!(member ? readMember(reader, *member) : reader.skipValue()))
            return RecordResult::Invalid;
    }
    if (reader.failed() || !record.isValid())
        return RecordResult::Invalid;
    const std::optional<bool> available =
        record.isAvailable.kind == Kind::Bool ? std::optional(record.isAvailable.flag) : std::nullopt;
    if (!keeps(runtime, available))
        return RecordResult::Dropped;
    std::optional<QString> deviceType;
    if (record.deviceType.kind == Kind::String)
        deviceType = std::move(record.deviceType.text);
    found.append(SimulatorDevice{std::move(record.udid.text), std::move(record.name.text),
                                 std::move(record.state.text), runtime, std::move(deviceType), true});
    return RecordResult::Kept;
}

bool readRuntime(JsonPullReader& reader, const QString& runtime, QList<SimulatorDevice>& found)
{
    if (!reader.enterArray())
        return false;
    while (reader.nextElement()) {
        if (readRecord(reader, runtime, found) == RecordResult::Invalid)
            return false;
    }
    return !reader.failed();
}

std::optional<QList<SimulatorDevice>> readRuntimes(JsonPullReader& reader)
{
    if (!reader.enterObject())
        return std::nullopt;
    QList<SimulatorDevice> found;
    QSet<QString> seen;
    QByteArrayView key;
    while (reader.nextKey(key)) {
        const QString runtime = QString::fromUtf8(key);
        if (seen.contains(runtime))
            return std::nullopt;
        seen.insert(runtime);
        if (!readRuntime(reader, runtime, found))
            return std::nullopt;
    }
    if (reader.failed())
        return std::nullopt;
    return found;
}

} // namespace

std::optional<QList<SimulatorDevice>> readStream(QByteArrayView data)
{
    JsonPullReader reader(data);
    if (!reader.enterObject())
        return std::nullopt;
    std::optional<QList<SimulatorDevice>> devices;
    QByteArrayView key;
    while (reader.nextKey(key)) {
        if (key != "devices") {
            if (!reader.skipValue())
                return std::nullopt;
            continue;
        }
        if (devices)
            return std::nullopt;
        devices = readRuntimes(reader);
        if (!devices)
            return std::nullopt;
    }
    if (!reader.finish())
        return std::nullopt;
    return devices;
}

} // namespace sandlark::DeviceListReaders
