/*
 * Checks two ways of reading simctl's JSON device list against each other: a one-pass stream
 * reader and a reader built on Qt's document. Where the stream accepts a text, both must give the
 * same devices. Where it declines by returning nothing, SimulatorDeviceParser must end as the
 * document reader does, with the same list or the same error description. The helpers build the
 * JSON text and flatten devices into short strings for comparison.
 */
#include "core/DeviceListReaders.h"

#include "core/SimulatorDeviceParser.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace sandlark;

namespace {

// The JSON quotes are part of the value, so it can be pasted straight in as a member name.
const QByteArray ios = "\"com.apple.CoreSimulator.SimRuntime.iOS-18-2\"";

QByteArray listOf(const QByteArray& records)
{
    // The records go in verbatim, so a caller passing several writes the commas itself, and a
    // malformed record stays malformed.
    return "{\"devices\":{" + ios + ":[" + records + "]}}";
}

// One string per device, with "-" where the device type is absent, as in "A|iPhone 16|Booted|-".
QStringList udids(const QList<SimulatorDevice>& devices)
{
    QStringList result;
    for (const SimulatorDevice& device : devices)
        result << device.udid + '|' + device.name + '|' + device.state + '|' + device.deviceTypeIdentifier.value_or("-");
    return result;
}

// The readers keep each runtime's records in their order but may visit the runtimes in another order.
QList<SimulatorDevice> inListOrder(QList<SimulatorDevice> devices)
{
    // The sort has to be stable: records that compare equal keep the order their reader gave them,
    // so a reader that shuffled them would still be noticed.
    std::stable_sort(devices.begin(), devices.end(), SimulatorDeviceParser::comesBefore);
    return devices;
}

} // namespace

// Text simctl could print, read in one pass to exactly what Qt's document gives.
TEST(DeviceListReaders, TheStreamReadsWhatTheDocumentReads)
{
    const struct {
        const char* name;
        QByteArray data;
        QStringList expected;
    } cases[] = {
        {"plain records", listOf(R"({"udid":"A","name":"iPhone 16","state":"Booted"},{"udid":"B","name":"iPad","state":"Shutdown","deviceTypeIdentifier":"t"})"),
         {"A|iPhone 16|Booted|-", "B|iPad|Shutdown|t"}},
        {"escapes and UTF-8 in texts",
         listOf("{\"udid\":\"\\u0041\\\"\",\"name\":\"Caf\xC3\xA9 \\ud83d\\ude00\\n\",\"state\":\"S\\/x\"}"),
         {"A\"|Caf\u00E9 \U0001F600\n|S/x|-"}},
        {"escaped keys", listOf(R"({"\u0075did":"A","na\u006de":"N","state":"S"})"), {"A|N|S|-"}},
        {"the last of repeated members counts",
         listOf(R"({"udid":"A","name":7,"name":"N","state":"S","isAvailable":false,"isAvailable":true,"deviceTypeIdentifier":"t","deviceTypeIdentifier":null})"),
         {"A|N|S|-"}},
        {"unknown members of every kind",
         listOf(R"({"udid":"A","x":{"y":[1,2.5e-3,{"z":null}]},"name":"N","n":-0,"b":false,"state":"S","s":"\u00e9"})"),
         {"A|N|S|-"}},
        {"dropped and foreign records",
         "{\"other\":[1,{}],\"devices\":{\"com.apple.CoreSimulator.SimRuntime.tvOS-18-2\":[{\"udid\":\"T\",\"name\":\"TV\","
         "\"state\":\"S\"}]," + ios + ":[{\"udid\":\"F\",\"name\":\"N\",\"state\":\"S\",\"isAvailable\":false},"
         "{\"udid\":\"K\",\"name\":\"N\",\"state\":\"S\",\"isAvailable\":null}]},\"more\":\"x\"}",
         {"K|N|S|-"}},
        {"runtimes in any order",
         "{\"devices\":{\"com.apple.CoreSimulator.SimRuntime.iOS-9-3\":[{\"udid\":\"9\",\"name\":\"N\",\"state\":\"S\"}],"
         + ios + ":[{\"udid\":\"18\",\"name\":\"N\",\"state\":\"S\"}]}}",
         {"9|N|S|-", "18|N|S|-"}},
        {"whitespace everywhere", " {\n \"devices\" : {\n " + ios + " : [ {\t\"udid\" : \"A\" , \"name\":\"N\",\"state\":\"S\" } ] } }\n",
         {"A|N|S|-"}},
    };
    for (const auto& c : cases) {
        const std::optional<QList<SimulatorDevice>> streamed = DeviceListReaders::readStream(c.data);
        // The optional is dereferenced below, so a declined text has to end the test here.
        ASSERT_TRUE(streamed.has_value()) << c.name;
        // The expected strings follow the order of the text, so the runtime iOS-9-3 stays ahead of
        // iOS-18-2 when it is written first.
        EXPECT_EQ(udids(*streamed), c.expected) << c.name;
        // Whole devices are compared here, which also covers the fields that udids leaves out.
        // Both sides are sorted first because the runtimes may arrive in different orders.
        EXPECT_EQ(inListOrder(*streamed), inListOrder(DeviceListReaders::readDocument(c.data))) << c.name;
    }
}

// What the stream declines is read by Qt's document, whose verdict stands: a list where Qt's reader
// takes more than strict JSON, its own description where the text fails.
TEST(DeviceListReaders, WhatTheStreamDeclinesTheDocumentDecides)
{
    // A good record, so that in the cases using it the fault lies in the text around it.
    const QByteArray valid = R"({"udid":"A","name":"N","state":"S"})";
    const struct {
        const char* name;
        QByteArray data;
    } cases[] = {
        {"byte order mark", "\xEF\xBB\xBF" + listOf(valid)},
        {"number without fraction digits", listOf(R"({"udid":"A","name":"N","state":"S","size":1.})")},
        {"unknown escape", listOf(R"({"udid":"A\x","name":"N","state":"S"})")},
        {"lone surrogate escape", listOf(R"({"udid":"\ud800","name":"N","state":"S"})")},
        {"raw control character", listOf("{\"udid\":\"A\tB\",\"name\":\"N\",\"state\":\"S\"}")},
        {"repeated runtime: the last counts",
         "{\"devices\":{" + ios + ":[{\"udid\":\"X\"}]," + ios + ":[" + valid + "]}}"},
        {"repeated devices key: the last counts", "{\"devices\":7,\"devices\":{" + ios + ":[" + valid + "]}}"},
        {"nesting deeper than the stream reads",
         listOf(R"({"udid":"A","name":"N","state":"S","x":)" + QByteArray(600, '[') + QByteArray(600, ']') + "}")},
        {"number too large", listOf(R"({"udid":"A","name":"N","state":"S","size":1e999})")},
        {"garbage at the end", listOf(valid) + "x"},
        {"missing member", listOf(R"({"udid":"A","state":"S"})")},
        {"record not an object", listOf(valid + ",[]")},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(DeviceListReaders::readStream(c.data).has_value()) << c.name;
        // Exactly one of these two gets filled: the list if the document reader succeeds, the
        // description if it throws.
        std::optional<QList<SimulatorDevice>> document;
        QString documentError;
        try {
            document = DeviceListReaders::readDocument(c.data);
        } catch (const SimulatorDeviceParseError& error) {
            documentError = error.description();
        }
        try {
            const QList<SimulatorDevice> parsed = SimulatorDeviceParser::availableIOSDevices(c.data);
            // Stops before the dereference when the parser returned a list although the document
            // reader threw, and shows what that reader complained about.
            ASSERT_TRUE(document.has_value()) << c.name << ": the document failed with " << documentError.toStdString();
            // No sorting is needed, as each case names a single runtime.
            EXPECT_EQ(parsed, *document) << c.name;
        } catch (const SimulatorDeviceParseError& error) {
            // If the document reader had succeeded, documentError would never have been set, so a
            // parser that throws alone fails here too.
            EXPECT_EQ(error.description(), documentError) << c.name;
        }
    }
}
