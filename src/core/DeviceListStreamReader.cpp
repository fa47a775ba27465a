/*
 * Reads the device list straight from the text in one forward pass, keeping just the members it
 * needs. One JsonPullReader is handed down from the top object to the runtimes and to each record,
 * and each level leaves it behind the value it has read. Trouble is passed up as false, Invalid or
 * none, without a description, and drops the devices collected so far. Since the loops can end at
 * a failure as well as at the closing bracket, the reader is asked which it was before a result
 * counts.
 */
#include "core/DeviceListReaders.h"

#include "core/JsonPullReader.h"

#include <QSet>

#include <string>
#include <string_view>
#include <unordered_map>

namespace sandlark::DeviceListReaders {
namespace {

using Kind = JsonPullReader::Kind;

// The last value of one of a record's members (the last of repeated keys counts, as in Qt's reader).
struct MemberValue {
    // Tells which of the other fields counts: text for String, flag for Bool. After a repeated key
    // the others may still hold an earlier value, so check the kind before using them.
    Kind kind = Kind::None; // None: absent
    QString text;
    bool flag = false;
};

// One QString per distinct text, for the members that devices share (names, states, device types): most
// devices then take no text of their own.
class SharedTexts {
public:
    QString text(QByteArrayView utf8)
    {
        const std::string_view key(utf8.data(), std::size_t(utf8.size()));
        // The transparent hash and comparison let the table be searched with a view, so a
        // std::string is made just for a text not seen before. The QString handed back shares its
        // characters with the one in the table.
        auto found = m_texts.find(key);
        if (found == m_texts.end())
            found = m_texts.emplace(std::string(key), QString::fromUtf8(utf8)).first;
        return found->second;
    }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_texts;
};

bool readString(JsonPullReader& reader, QString& text, SharedTexts* shared)
{
    if (!shared)
        return reader.readString(text);
    QByteArrayView utf8;
    if (!reader.readUtf8(utf8))
        return false;
    text = shared->text(utf8);
    return true;
}

bool readMember(JsonPullReader& reader, MemberValue& member, SharedTexts* shared)
{
    // A value of an unexpected kind is skipped and not refused here, because a later repeat of the
    // key may replace it: "udid": 5 followed by "udid": "A" ends as a valid string.
    // Record::isValid judges the kinds that are left at the end.
    member.kind = reader.peek();
    switch (member.kind) {
    case Kind::String:
        return readString(reader, member.text, shared);
    case Kind::Bool:
        return reader.readBool(member.flag);
    default:
        return reader.skipValue();
    }
}

struct Record {
    MemberValue udid, name, state, deviceType, isAvailable;

    struct Member {
        // Points into the Record that made it, so it must not be used after that record is gone.
        MemberValue* value; // null for members the list does not use
        bool shared;
    };

    Member member(QByteArrayView key)
    {
        // The udid is not shared: it is meant to differ from device to device, so a table entry
        // for it would save nothing.
        if (key == "udid")
            return {&udid, false};
        if (key == "name")
            return {&name, true};
        if (key == "state")
            return {&state, true};
        if (key == "deviceTypeIdentifier")
            return {&deviceType, true};
        if (key == "isAvailable")
            return {&isAvailable, false};
        return {nullptr, false};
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

// Dropped is a sound record that the list leaves out, and reading goes on; Invalid gives up the
// whole pass.
enum class RecordResult { Kept, Dropped, Invalid };

// Where the devices go as they are read, and the texts they share.
struct Found {
    QList<SimulatorDevice> devices;
    SharedTexts texts;
};

RecordResult readRecord(JsonPullReader& reader, const QString& runtime, Found& found)
{
    if (!reader.enterObject())
        return RecordResult::Invalid;
    Record record;
    QByteArrayView key;
    while (reader.nextKey(key)) {
        const Record::Member member = record.member(key);
        const bool read = member.value ? readMember(reader, *member.value, member.shared ? &found.texts : nullptr)
                                       : reader.skipValue();
        if (!read)
            return RecordResult::Invalid;
    }
    // Validity comes before keeps(), as in the document reader, so a bad record counts even when
    // its runtime is not listed.
    if (reader.failed() || !record.isValid())
        return RecordResult::Invalid;
    const std::optional<bool> available =
        record.isAvailable.kind == Kind::Bool ? std::optional(record.isAvailable.flag) : std::nullopt;
    if (!keeps(runtime, available))
        return RecordResult::Dropped;
    std::optional<QString> deviceType;
    // Goes by the kind and not by the text: after a string and then a null under the same key, the
    // old text is still there but the device type is none.
    if (record.deviceType.kind == Kind::String)
        deviceType = std::move(record.deviceType.text);
    found.devices.append(SimulatorDevice{std::move(record.udid.text), std::move(record.name.text),
                                 std::move(record.state.text), runtime, std::move(deviceType), true});
    return RecordResult::Kept;
}

bool readRuntime(JsonPullReader& reader, const QString& runtime, Found& found)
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
    Found found;
    QSet<QString> seen;
    QByteArrayView key;
    while (reader.nextKey(key)) {
        // Compared after decoding, as the document reader would see the name. Qt's document keeps
        // one value per key, whereas going on here would list the devices of both arrays, so a
        // repeat ends the pass.
        const QString runtime = QString::fromUtf8(key);
        if (seen.contains(runtime))
            return std::nullopt;
        seen.insert(runtime);
        if (!readRuntime(reader, runtime, found))
            return std::nullopt;
    }
    if (reader.failed())
        return std::nullopt;
    // A member of a local is not moved by a plain return; without std::move the list would be
    // copied.
    return std::move(found.devices);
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
    // Devices read in full are still held back until the reader confirms the end of the text.
    if (!reader.finish())
        return std::nullopt;
    // Still none when there was no "devices" key, which leaves it to readDocument to name the
    // missing key.
    return devices;
}

} // namespace sandlark::DeviceListReaders
