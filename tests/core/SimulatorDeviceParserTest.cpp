/*
 * Feeds hand-built JSON to SimulatorDeviceParser and checks which records are kept, in what order
 * they come out, and how bad input is refused. Small helpers paste the text together without
 * checking it, so the tests can make broken documents as easily as valid ones. Valid input ends up
 * as a sorted list of available iOS devices, while a malformed record, even one that would be
 * filtered out, rejects the whole document with SimulatorDeviceParseError. The last test derives
 * its expected order from DeviceListReaders and comesBefore, so a change to either bears on it.
 */
#include "core/SimulatorDeviceParser.h"

#include "core/DeviceListReaders.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <cstdint>

using namespace sandlark;

namespace {

const char* const ios182 = "com.apple.CoreSimulator.SimRuntime.iOS-18-2";
const char* const ios175 = "com.apple.CoreSimulator.SimRuntime.iOS-17-5";

// Nothing is escaped: a quote or backslash in an argument would break the JSON, and raw bytes such
// as \xff pass straight through, which the encoding cases depend on. The extra text is pasted
// after the state, so it must begin with its own comma.
QByteArray record(const char* udid, const char* name, const char* state, const char* extra = "") {
    return QByteArray("{\"udid\":\"") + udid + "\",\"name\":\"" + name + "\",\"state\":\"" + state + "\"" + extra + "}";
}

QByteArray list(std::initializer_list<std::pair<const char*, QList<QByteArray>>> runtimes) {
    QByteArrayList members;
    for (const auto& [runtime, records] : runtimes)
        members << QByteArray("\"") + runtime + "\":[" + QByteArrayList(records).join(',') + "]";
    return "{\"devices\":{" + members.join(',') + "}}";
}

// Joining name and runtime, as in "iPhone 16/iOS 18.2", lets one list comparison check both
// selection and order.
QStringList names(const QList<SimulatorDevice>& devices) {
    QStringList result;
    for (const SimulatorDevice& device : devices)
        result << device.name + QLatin1Char('/') + device.runtimeDisplayName();
    return result;
}

} // namespace

TEST(SimulatorDeviceParser, MakesDevicesFromTheKeptRecords) {
    // Keys that the device has no field for, such as dataPathSize or logPath, must not disturb the
    // reading, whatever their type.
    const QByteArray json =
        list({{ios182,
               {record("U1", "iPhone 16", "Shutdown",
                       ",\"deviceTypeIdentifier\":\"com.apple.CoreSimulator.SimDeviceType.iPhone-16\","
                       "\"isAvailable\":true,\"dataPath\":\"/x\",\"dataPathSize\":123,"
                       "\"lastBootedAt\":\"2024-01-01T00:00:00Z\",\"logPath\":null")}}});
    const QList<SimulatorDevice> devices = SimulatorDeviceParser::availableIOSDevices(json);
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices[0], (SimulatorDevice{"U1", "iPhone 16", "Shutdown", ios182,
                                           QStringLiteral("com.apple.CoreSimulator.SimDeviceType.iPhone-16"), true}));
}

TEST(SimulatorDeviceParser, KeepsOnlyAvailableDevicesOfIOSRuntimes) {
    // A missing or null isAvailable counts as available, and false drops the record. The runtime
    // match is case-sensitive, so "ios-18-2" is dropped, but it does not need the com.apple
    // prefix: "my.CoreSimulator.SimRuntime.iOS-beta" is kept. That identifier is also displayed
    // nearly whole, with its hyphen turned into a dot, while the usual form shortens to "iOS
    // 18.2".
    const QByteArray json = list({
        {"com.apple.CoreSimulator.SimRuntime.watchOS-11-2", {record("W", "Apple Watch", "Shutdown")}},
        {"com.apple.CoreSimulator.SimRuntime.tvOS-18-2", {record("T", "Apple TV", "Booted")}},
        {"com.apple.CoreSimulator.SimRuntime.xrOS-2-2", {record("V", "Vision Pro", "Shutdown")}},
        {"com.apple.CoreSimulator.SimRuntime.ios-18-2", {record("L", "lower case runtime", "Shutdown")}},
        {ios182,
         {record("A", "absent", "Shutdown"), record("N", "null", "Shutdown", ",\"isAvailable\":null"),
          record("F", "false", "Shutdown", ",\"isAvailable\":false"),
          record("D", "no type", "Shutdown", ",\"deviceTypeIdentifier\":null")}},
        {"my.CoreSimulator.SimRuntime.iOS-beta", {record("B", "beta", "Shutdown")}},
    });
    const QList<SimulatorDevice> devices = SimulatorDeviceParser::availableIOSDevices(json);
    EXPECT_EQ(names(devices), (QStringList{"absent/iOS 18.2", "beta/my.CoreSimulator.SimRuntime.iOS.beta",
                                           "no type/iOS 18.2", "null/iOS 18.2"}));
    for (const SimulatorDevice& device : devices) {
        EXPECT_TRUE(device.isAvailable);
        EXPECT_EQ(device.deviceTypeIdentifier, std::nullopt);
    }
}

TEST(SimulatorDeviceParser, OrdersBootedFirstThenByNameThenNewestRuntimeFirst) {
    // Names compare without regard to case and with digits as numbers: "ipad mini" precedes
    // "iPhone SE", and "iPhone 9" precedes "iPhone 15". The three iPhone 15 records come out as
    // 9.3, 18.2, 17.5, which is descending order of the runtime as text. Being booted outranks
    // both, so the iPhone SE on 17.5 leads the iPad Air.
    const QByteArray json = list({
        {ios175, {record("1", "iPhone SE", "Booted"), record("2", "iPhone 15", "Shutdown")}},
        {ios182,
         {record("3", "iPhone 16", "Shutdown"), record("4", "iPad Air", "Shutdown"),
          record("5", "iPhone 15", "Shutdown"), record("6", "iPhone 9", "Shutdown"),
          record("7", "ipad mini", "Booted")}},
        {"com.apple.CoreSimulator.SimRuntime.iOS-9-3", {record("8", "iPhone 15", "Shutdown")}},
    });
    EXPECT_EQ(names(SimulatorDeviceParser::availableIOSDevices(json)),
              (QStringList{"ipad mini/iOS 18.2", "iPhone SE/iOS 17.5", "iPad Air/iOS 18.2", "iPhone 9/iOS 18.2",
                           "iPhone 15/iOS 9.3", "iPhone 15/iOS 18.2", "iPhone 15/iOS 17.5", "iPhone 16/iOS 18.2"}));
}

TEST(SimulatorDeviceParser, TheExampleOfThreeDevices) {
    const QByteArray json = list({{ios182, {record("1", "iPhone 16", "Shutdown"), record("2", "iPad Air", "Shutdown")}},
                                  {ios175, {record("3", "iPhone SE", "Booted")}}});
    EXPECT_EQ(names(SimulatorDeviceParser::availableIOSDevices(json)),
              (QStringList{"iPhone SE/iOS 17.5", "iPad Air/iOS 18.2", "iPhone 16/iOS 18.2"}));
}

TEST(SimulatorDeviceParser, NoDevicesIsAnEmptyListNotAFailure) {
    EXPECT_TRUE(SimulatorDeviceParser::availableIOSDevices(R"({"devices":{}})").isEmpty());
    EXPECT_TRUE(SimulatorDeviceParser::availableIOSDevices(list({{ios182, {}}})).isEmpty());
    // A top-level key other than devices is ignored.
    EXPECT_TRUE(SimulatorDeviceParser::availableIOSDevices(R"({"devices":{},"other":[1,2]})").isEmpty());
}

TEST(SimulatorDeviceParser, MalformedInputFailsAsAWholeWithTheReadersDescription) {
    const QByteArray valid = record("OK", "iPhone 16", "Shutdown");
    // Nesting this deep could exhaust the stack of a reader that recurses without a limit, so it
    // has to end in an ordinary error.
    const QByteArray deep = QByteArray(200000, '[') + QByteArray(200000, ']');
    const QByteArray deepInside =
        "{\"devices\":{\"" + QByteArray(ios182) + "\":" + QByteArray(5000, '[') + QByteArray(5000, ']') + "}}";
    // The mentions field is a fragment the error must contain, so that it points at the culprit:
    // the second record is reported as [1], counting from zero. An empty fragment matches any
    // text. Cutting three bytes with chopped(3) removes "]}}" and leaves a complete record in an
    // unclosed list. Values are not converted, so 1 and "true" are both refused for isAvailable.
    // The last two cases show that records are checked even if they would not be kept.
    const struct {
        const char* name;
        QByteArray data;
        const char* mentions;
    } cases[] = {
        {"empty", "", "JSON"},
        {"not JSON", "devices: none", "JSON"},
        {"truncated", list({{ios182, {valid}}}).chopped(3), "JSON"},
        {"cut inside a string", R"({"devices":{"com.apple.CoreSimulator.SimRuntime.iOS-18-2":[{"udid":"AB)", "JSON"},
        {"non-UTF-8 bytes", list({{ios182, {record("U", "iPhone \xff\xfe", "Shutdown")}}}), "JSON"},
        {"overlong UTF-8", list({{ios182, {record("U", "iPhone \xc0\xaf", "Shutdown")}}}), "JSON"},
        {"deeply nested arrays", deep, "JSON"},
        {"deeply nested inside the list", deepInside, ""},
        {"top level array", R"([{"devices":{}}])", "top level"},
        {"no devices key", R"({"runtimes":[]})", "devices"},
        {"devices null", R"({"devices":null})", "devices"},
        {"devices an array", R"({"devices":[]})", "devices"},
        {"runtime not an array", R"({"devices":{"com.apple.CoreSimulator.SimRuntime.iOS-18-2":{}}})", "iOS-18-2"},
        {"record not an object", list({{ios182, {valid, "\"device\""}}}), "[1]"},
        {"missing name", list({{ios182, {valid, R"({"udid":"X","state":"Shutdown"})"}}}), "name"},
        {"missing udid", list({{ios182, {R"({"name":"X","state":"Shutdown"})"}}}), "udid"},
        {"missing state", list({{ios182, {R"({"udid":"X","name":"Y"})"}}}), "state"},
        {"name a number", list({{ios182, {R"({"udid":"X","name":16,"state":"Shutdown"})"}}}), "name"},
        {"udid null", list({{ios182, {R"({"udid":null,"name":"Y","state":"Shutdown"})"}}}), "udid"},
        {"state a Boolean", list({{ios182, {R"({"udid":"X","name":"Y","state":true})"}}}), "state"},
        {"isAvailable a string", list({{ios182, {record("X", "Y", "Shutdown", ",\"isAvailable\":\"true\"")}}}),
         "isAvailable"},
        {"isAvailable a number", list({{ios182, {record("X", "Y", "Shutdown", ",\"isAvailable\":1")}}}), "isAvailable"},
        {"device type a number", list({{ios182, {record("X", "Y", "Shutdown", ",\"deviceTypeIdentifier\":7")}}}),
         "deviceTypeIdentifier"},
        {"bad record of a runtime that is not kept",
         list({{ios182, {valid}}, {"com.apple.CoreSimulator.SimRuntime.watchOS-11-2", {R"({"udid":"W"})"}}}), "name"},
        {"bad record that would be dropped",
         list({{ios182, {valid, R"({"udid":"X","state":"Shutdown","isAvailable":false})"}}}), "name"},
    };
    for (const auto& c : cases) {
        try {
            const QList<SimulatorDevice> devices = SimulatorDeviceParser::availableIOSDevices(c.data);
            ADD_FAILURE() << c.name << ": read " << devices.size() << " devices";
        } catch (const SimulatorDeviceParseError& error) {
            EXPECT_FALSE(error.description().isEmpty()) << c.name;
            EXPECT_TRUE(error.description().contains(QLatin1String(c.mentions))) << c.name << ": " << error.what();
        }
    }
}

TEST(SimulatorDeviceParser, AManyDeviceListIsInTheDeviceOrderWithRecordsOfEqualPlaceInTheirOrder) {
    const char* const runtimes[] = {ios175, "com.apple.CoreSimulator.SimRuntime.iOS-9-3", ios182,
                                    "com.apple.CoreSimulator.SimRuntime.iOS-26-0"};
    // Two names differ only in case and one has digits outside ASCII. Six names and two states
    // give twelve combinations for the 150 records of a runtime, so records of equal place are
    // certain to occur.
    const char* const models[] = {"iPhone 16", "iPhone 9", "iPad Air", "ipad air", "iPhone 16 Pro", "iPhone ١٥"};
    // A linear congruential generator with a fixed seed repeats the same draws on each run. The
    // unsigned arithmetic wraps by definition, and the upper half is used because the low bits
    // repeat quickly. The first step turns 7 into 1025555898, whose upper 16 bits are 15648.
    std::uint32_t seed = 7;
    const auto next = [&seed](std::uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 16) % range;
    };
    QByteArrayList members;
    int udid = 0;
    for (const char* runtime : runtimes) {
        QList<QByteArray> records;
        for (int i = 0; i < 150; ++i) {
            // Numbering the records from 0 to 599 in document order makes those of equal place
            // distinguishable, so a swap between them shows.
            const QByteArray id = QByteArray::number(udid++);
            records << record(id.constData(), models[next(6)], next(7) == 0 ? "Booted" : "Shutdown");
        }
        members << QByteArray("\"") + runtime + "\":[" + QByteArrayList(records).join(',') + "]";
    }
    const QByteArray json = "{\"devices\":{" + members.join(',') + "}}";

    QList<SimulatorDevice> expected = DeviceListReaders::readDocument(json);
    // The sort has to be stable, or records that comesBefore ranks equally could change places and
    // the expected order would not be fixed. All the records are available iOS devices, so
    // filtering has nothing to remove.
    std::stable_sort(expected.begin(), expected.end(), SimulatorDeviceParser::comesBefore);
    EXPECT_EQ(SimulatorDeviceParser::availableIOSDevices(json), expected);
}
