/*
 * Checks the counting of usable iOS runtimes in a JSON list and the errors raised when the list
 * cannot be read. The parser either returns a count or throws a JSONDecodingError; there is no
 * partial result, so one bad record spoils a list of good ones. The error carries a kind, a detail
 * that names the offending member, and a description made from the kind, and the last two tests
 * look at these directly.
 */
#include "core/IOSRuntimeParser.h"
#include "core/JSONDecodingError.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace sandlark;
using Kind = JSONDecodingError::Kind;

namespace {

// Records are pasted in as they are, so the caller supplies the commas between them; an empty
// argument gives an empty array.
QByteArray list(const QByteArray& records) { return R"({"runtimes":[)" + records + "]}"; }

const QByteArray iOS = R"({"identifier":"com.apple.CoreSimulator.SimRuntime.iOS-18-2","isAvailable":true})";

} // namespace

TEST(IOSRuntimeParser, CountsAvailableIOSRuntimes)
{
    // A record counts when its identifier contains the marker, in exact letter case and at any
    // position, and isAvailable is not false. Leaving isAvailable out or setting it to null counts
    // as available, so the two records of that case give 2. With a repeated key the later value
    // decides: true followed by false gives 0.
    const struct {
        const char* name;
        QByteArray json;
        // For the long list, 20000 repeated records plus the final one without a comma make 20001.
        // The huge identifier puts 4 << 20, or 4194304, filler characters before the marker and
        // must still be searched to its end.
        int expected;
    } cases[] = {
        {"iOS and watchOS", list(iOS + R"(,{"identifier":"com.apple.CoreSimulator.SimRuntime.watchOS-11-2",
                                            "isAvailable":true})"), 1},
        {"unavailable not counted", list(R"({"identifier":"com.apple.CoreSimulator.SimRuntime.iOS-17-5",
                                              "isAvailable":false})"), 0},
        {"availability absent or null counts",
         list(R"({"identifier":"com.apple.CoreSimulator.SimRuntime.iOS-17-5"},
                 {"identifier":"com.apple.CoreSimulator.SimRuntime.iOS-16-4","isAvailable":null})"), 2},
        {"empty list", list(""), 0},
        {"marker is case-sensitive", list(R"({"identifier":"com.apple.coresimulator.simruntime.ios-18-2"})"), 0},
        {"marker anywhere", list(R"({"identifier":"xCoreSimulator.SimRuntime.iOSx"})"), 1},
        {"unknown members ignored",
         list(R"({"identifier":"com.apple.CoreSimulator.SimRuntime.iOS-18-2","name":"iOS 18.2","version":18.2,
                  "supportedDeviceTypes":[{"name":"iPhone 16"}],"isInternal":false})") + "", 1},
        {"other top-level members ignored", R"({"devices":{},"runtimes":[)" + iOS + "]}", 1},
        {"duplicate key: the last one counts",
         list(R"({"identifier":"com.apple.CoreSimulator.SimRuntime.iOS-18-2","isAvailable":true,"isAvailable":false})"),
         0},
        {"byte order mark", "\xef\xbb\xbf" + list(iOS), 1},
        {"huge identifier", list(R"({"identifier":")" + QByteArray(4 << 20, 'x') + R"(CoreSimulator.SimRuntime.iOS"})"),
         1},
        {"many records", list((iOS + ",").repeated(20000) + iOS), 20001},
    };
    for (const auto& c : cases) {
        // Catching here turns an unexpected error into a failure that names its case and lets the
        // remaining cases run.
        try {
            EXPECT_EQ(IOSRuntimeParser::availableIOSRuntimeCount(c.json), c.expected) << c.name;
        } catch (const JSONDecodingError& error) {
            ADD_FAILURE() << c.name << ": " << error.detail().toStdString();
        }
    }
}

TEST(IOSRuntimeParser, FailsAsAWholeOnUnreadableText)
{
    // Nested 100000 arrays deep. It is placed under "extra", a member that would otherwise be
    // ignored, beside a valid empty runtimes list, so the failure can only come from reading the
    // text itself.
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    const struct {
        const char* name;
        QByteArray json;
        // Text that cannot be read gives dataCorrupted, a needed member that is absent gives
        // keyNotFound, and one of the wrong type gives typeMismatch. Null counts as a wrong type
        // for runtimes and identifier, although it is accepted for isAvailable. At the top level
        // an array is a mismatch, but a bare string is corrupted data. A wrong isAvailable fails
        // even where the identifier "x.iOS" lacks the marker and would not be counted.
        Kind kind;
    } cases[] = {
        {"empty", "", Kind::dataCorrupted},
        {"not JSON", "runtimes: none", Kind::dataCorrupted},
        {"truncated", list(iOS).chopped(2), Kind::dataCorrupted},
        {"trailing garbage", list(iOS) + " x", Kind::dataCorrupted},
        {"not UTF-8", list("{\"identifier\":\"CoreSimulator.SimRuntime.iOS\xff\xfe\"}"), Kind::dataCorrupted},
        {"number out of range", list(R"({"identifier":1e400})"), Kind::dataCorrupted},
        {"nested too deeply", R"({"runtimes":[],"extra":)" + deep + "}", Kind::dataCorrupted},
        {"top level is an array", "[" + iOS + "]", Kind::typeMismatch},
        {"top level is a string", R"("runtimes")", Kind::dataCorrupted},
        {"no runtimes", R"({"devices":[]})", Kind::keyNotFound},
        {"runtimes is an object", R"({"runtimes":{}})", Kind::typeMismatch},
        {"runtimes is null", R"({"runtimes":null})", Kind::typeMismatch},
        {"record is a string", list(iOS + R"(,"iOS")"), Kind::typeMismatch},
        {"record without identifier", list(iOS + R"(,{"isAvailable":true})"), Kind::keyNotFound},
        {"identifier is a number", list(iOS + R"(,{"identifier":18})"), Kind::typeMismatch},
        {"identifier is a fraction", list(R"({"identifier":18.25})"), Kind::typeMismatch},
        {"identifier is null", list(R"({"identifier":null})"), Kind::typeMismatch},
        {"identifier is an array", list(R"({"identifier":["com.apple.CoreSimulator.SimRuntime.iOS-18-2"]})"),
         Kind::typeMismatch},
        {"availability is a string", list(R"({"identifier":"x.iOS","isAvailable":"true"})"), Kind::typeMismatch},
        {"availability is a number", list(R"({"identifier":"x.iOS","isAvailable":1})"), Kind::typeMismatch},
        {"duplicate key: the last one is read", list(R"({"identifier":"com.apple.CoreSimulator.SimRuntime.iOS-18-2",
                                                          "identifier":5})"), Kind::typeMismatch},
    };
    for (const auto& c : cases) {
        try {
            const int count = IOSRuntimeParser::availableIOSRuntimeCount(c.json);
            // Reaching this line means that no error was thrown; the count helps to show what was
            // accepted.
            ADD_FAILURE() << c.name << " was read, count " << count;
        } catch (const JSONDecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.name << ": " << error.detail().toStdString();
            EXPECT_FALSE(error.description().isEmpty());
        }
    }
}

TEST(JSONDecodingError, DescriptionsAndEquality)
{
    EXPECT_EQ(JSONDecodingError::keyNotFound("runtimes").description(),
              QStringLiteral("The data couldn\u2019t be read because it is missing."));
    EXPECT_EQ(JSONDecodingError::typeMismatch("runtimes").description(),
              QStringLiteral("The data couldn\u2019t be read because it isn\u2019t in the correct format."));
    // These two kinds share one sentence, and the detail does not appear in it, so "x" and "y"
    // make no difference.
    EXPECT_EQ(JSONDecodingError::dataCorrupted("x").description(),
              JSONDecodingError::typeMismatch("y").description());
    // Equality needs both the kind and the detail to agree, so errors with the same description
    // can still be unequal.
    EXPECT_EQ(JSONDecodingError::keyNotFound("a"), JSONDecodingError::keyNotFound("a"));
    EXPECT_NE(JSONDecodingError::keyNotFound("a"), JSONDecodingError::typeMismatch("a"));
    EXPECT_NE(JSONDecodingError::keyNotFound("a"), JSONDecodingError::keyNotFound("b"));
}

TEST(JSONDecodingError, NamesTheOffendingMember)
{
    try {
        // Two good records come first, so the bad one has index 2, counted from zero, in the path
        // expected below.
        IOSRuntimeParser::availableIOSRuntimeCount(list(iOS + "," + iOS + R"(,{"identifier":false})"));
        ADD_FAILURE() << "read";
    } catch (const JSONDecodingError& error) {
        EXPECT_EQ(error, JSONDecodingError::typeMismatch("runtimes[2].identifier"));
    }
}
