/*
 * Checks the control protocol in memory, with no socket. The frame tests feed byte arrays to
 * FrameReader and pull JSON objects out with next(), which gives nothing until a whole frame has
 * been appended. The request and reply tests turn values into JSON, read them back and compare, so
 * writer and reader must agree. The refusal tests expect a ControlProtocolError and check its
 * kind, because that kind is also what an error reply carries as its code.
 */
#include "control/ControlProtocol.h"
#include "control/ControlProtocolError.h"
#include "control/ControlReply.h"
#include "control/ControlRequest.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QtEndian>

#include <functional>

namespace sandlark {
namespace {

// Builds just the length prefix, most significant byte first, so 1001 becomes 00 00 03 E9. Keeping
// it apart from the body lets a test announce a length without sending that many bytes. The array
// may start uninitialised because all four bytes are overwritten.
QByteArray header(quint32 length)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian<quint32>(length, bytes.data());
    return bytes;
}

// Text that does not parse gives an empty object instead of an error, so a typo in a test's JSON
// shows up as a message without a version.
QJsonObject parse(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

// Runs the call and hands back the kind of the ControlProtocolError it throws; other exceptions
// pass through and fail the test. When nothing is thrown the test is already marked as failed, so
// the kind returned after that cannot turn it into a pass, even where malformed was expected.
ControlProtocolError::Kind refusal(const std::function<void()>& read)
{
    try {
        read();
    } catch (const ControlProtocolError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "nothing was refused";
    return ControlProtocolError::Kind::malformed;
}

TEST(FrameReaderTest, ReadsMessagesCutAnywhereAndSeveralInOneChunk)
{
    const QJsonObject first{{"version", 1}, {"command", "status"}};
    // The text has 12 characters but takes 16 bytes in UTF-8, so a length counted in characters
    // would cut the frame short. Fed byte by byte, it also splits characters in the middle.
    const QJsonObject second{{"version", 1}, {"command", "stop"}, {"text", "ünïcode — ok"}};
    const QByteArray stream = ControlProtocol::frame(first) + ControlProtocol::frame(second);

    FrameReader byteByByte(ControlProtocol::maxRequestBytes);
    QList<QJsonObject> read;
    for (const char byte : stream) {
        byteByByte.append(QByteArray(1, byte));
        // Draining after each byte shows that an incomplete frame yields nothing and keeps what
        // has arrived so far.
        while (const std::optional<QJsonObject> message = byteByByte.next())
            read.append(*message);
    }
    EXPECT_EQ(read, (QList<QJsonObject>{first, second}));

    FrameReader whole(ControlProtocol::maxRequestBytes);
    whole.append(stream);
    EXPECT_EQ(whole.next(), first);
    EXPECT_EQ(whole.next(), second);
    EXPECT_EQ(whole.next(), std::nullopt);
    // Nothing may be left behind once both frames are read, or the next frame would start at the
    // wrong byte.
    EXPECT_EQ(whole.bufferedBytes(), 0);
}

// The limit is applied to the announced length, before any body exists, so a reader need not store
// an oversized message in order to refuse it.
TEST(FrameReaderTest, RefusesAnOversizedMessageAsSoonAsItsLengthArrives)
{
    FrameReader reader(1000);
    reader.append(header(1001));
    try {
        (void)reader.next();
        FAIL() << "an oversized message was accepted";
    } catch (const ControlProtocolError& error) {
        EXPECT_EQ(error.kind(), ControlProtocolError::Kind::tooLarge);
        EXPECT_EQ(error.description(), "The message is too large: 1001 bytes, at most 1000 are accepted.");
    }

    FrameReader atTheLimit(1000);
    // The text around the padding takes 10 bytes, 8 before and 2 after, so 990 letters make a body
    // of exactly 1000. The limit counts the body alone: with its prefix this frame is 1004 bytes
    // long and is still accepted.
    const QByteArray body = "{\"pad\":\"" + QByteArray(1000 - 10, 'x') + "\"}";
    ASSERT_EQ(body.size(), 1000);
    atTheLimit.append(header(1000) + body);
    EXPECT_TRUE(atTheLimit.next().has_value());
}

TEST(FrameReaderTest, RefusesBodiesThatAreNotJsonObjects)
{
    // Valid JSON is not enough: an array or a string is refused just like broken text. The last
    // body starts with bytes that are not UTF-8.
    const QList<QByteArray> bodies{"not json", "[1, 2]", "\"text\"",
                                   "{\"unterminated\": ", QByteArray("\xff\xfe{}", 4)};
    for (const QByteArray& body : bodies) {
        // A new reader for each body keeps one refusal from influencing the next.
        FrameReader reader(ControlProtocol::maxRequestBytes);
        reader.append(header(static_cast<quint32>(body.size())) + body);
        EXPECT_EQ(refusal([&reader] { (void)reader.next(); }), ControlProtocolError::Kind::malformed) << body.data();
    }
    FrameReader empty(ControlProtocol::maxRequestBytes);
    // A length of zero is a complete frame with an empty body. It has to be refused, not taken as
    // a sign to wait for more bytes.
    empty.append(header(0));
    EXPECT_EQ(refusal([&empty] { (void)empty.next(); }), ControlProtocolError::Kind::malformed);
}

// The list is written by hand, so a new command is covered here only once it has a row. Members
// left empty in a row must come back empty as well.
TEST(ControlRequestTest, EveryCommandSurvivesTheWire)
{
    const QList<ControlRequest> requests{
        {ControlCommand::start, QStringLiteral("iPhone 16 Pro"), QStringLiteral("localhost:3000"), {}, {}, {}},
        {ControlCommand::reload, {}, QStringLiteral("https://example.com/a?b=c"), {}, {}, {}},
        {ControlCommand::stop, {}, {}, {}, {}, {}},
        {ControlCommand::status, {}, {}, {}, {}, {}},
        {ControlCommand::devices, {}, {}, {}, {}, {}},
        {ControlCommand::check, {}, {}, {}, {}, {}},
        {ControlCommand::locationSet, QStringLiteral("UDID-1"), {}, Coordinate{-33.8568, 151.2153}, {}, {}},
        {ControlCommand::locationClear, {}, {}, {}, {}, {}},
        {ControlCommand::locationRoute, {}, {}, {}, QStringLiteral("/tmp/walk.gpx"), 1.4},
        {ControlCommand::link, {}, QStringLiteral("sandlark://start?url=example.com"), {}, {}, {}},
        {ControlCommand::show, {}, {}, {}, {}, {}},
        {ControlCommand::capture, QStringLiteral("iPad Air"), {}, {}, QStringLiteral("/tmp/Bug 12"), {}},
        {ControlCommand::recordStart, {}, {}, {}, QStringLiteral("/tmp/shots"), {}},
        {ControlCommand::recordStop, {}, {}, {}, {}, {}},
    };
    for (const ControlRequest& request : requests) {
        const QJsonObject message = toJson(request);
        EXPECT_EQ(message.value("version"), 1);
        EXPECT_EQ(controlRequestFromJson(message), request) << rawValue(request.command).toStdString();
    }
    // A round trip would also pass if both directions shared a wrong spelling, so one name is
    // pinned as it appears on the wire. The index 6 depends on the order of the rows above.
    EXPECT_EQ(toJson(requests[6]).value("command"), "location-set");
}

// A start request can carry a project's name or its full data, and both forms must come back
// unchanged.
TEST(ControlRequestTest, AProjectTravelsByNameOrWhole)
{
    ControlRequest named{ControlCommand::start, {}, {}, {}, {}, {}};
    named.project = QStringLiteral("Shop");
    ControlRequest whole{ControlCommand::start, QStringLiteral("iPad Air"), {}, {}, {}, {}};
    whole.projectData = Project{QStringLiteral("Shop"), QStringLiteral("http://localhost:5173"),
                                {{QStringLiteral("iPhone 16"), QStringLiteral("iOS 18.2"), std::nullopt}},
                                ProjectPlace{QStringLiteral("Harbour"), {53.5, 10}}, std::nullopt,
                                {{QStringLiteral("*/admin")}}};
    for (const ControlRequest& request : {named, whole})
        EXPECT_EQ(controlRequestFromJson(toJson(request)), request);
    EXPECT_EQ(controlRequestFromJson(QJsonObject{{"version", 1}, {"command", "projects"}}).command,
              ControlCommand::projects);

    QJsonObject broken = toJson(whole);
    // Replaces the good project with one that has a name but no address. The member is an object
    // as required, so the refusal is invalidArgument, not malformed.
    broken.insert("projectData", QJsonObject{{"name", "No address"}});
    try {
        controlRequestFromJson(broken);
        ADD_FAILURE() << "an unreadable project was taken";
    } catch (const ControlProtocolError& error) {
        EXPECT_EQ(error.kind(), ControlProtocolError::Kind::invalidArgument);
    }
}

TEST(ControlRequestTest, RefusesWrongVersionsCommandsAndArguments)
{
    struct Case {
        const char* json;
        ControlProtocolError::Kind kind;
    };
    using Kind = ControlProtocolError::Kind;
    // A value of the wrong JSON type is malformed, while a missing, out-of-range or conflicting
    // one is invalidArgument: latitude "0" is the first, latitude 91 the second. The version must
    // be exactly the number 1, so a missing one, the text "1" and 1.5 are all unsupported. Naming
    // devices together with allDevices is a conflict.
    const Case cases[] = {
        {R"({"command": "status"})", Kind::unsupportedVersion},
        {R"({"version": 2, "command": "status"})", Kind::unsupportedVersion},
        {R"({"version": "1", "command": "status"})", Kind::unsupportedVersion},
        {R"({"version": 1.5, "command": "status"})", Kind::unsupportedVersion},
        {R"({"version": 1})", Kind::malformed},
        {R"({"version": 1, "command": 3})", Kind::malformed},
        {R"({"version": 1, "command": "format-disk"})", Kind::unknownCommand},
        {R"({"version": 1, "command": "start", "device": 7})", Kind::malformed},
        {R"({"version": 1, "command": "start", "url": ["a"]})", Kind::malformed},
        {R"({"version": 1, "command": "location-set"})", Kind::invalidArgument},
        {R"({"version": 1, "command": "location-set", "latitude": 10})", Kind::invalidArgument},
        {R"({"version": 1, "command": "location-set", "latitude": 91, "longitude": 0})", Kind::invalidArgument},
        {R"({"version": 1, "command": "location-set", "latitude": 0, "longitude": -180.5})", Kind::invalidArgument},
        {R"({"version": 1, "command": "location-set", "latitude": "0", "longitude": 0})", Kind::malformed},
        {R"({"version": 1, "command": "location-route"})", Kind::invalidArgument},
        {R"({"version": 1, "command": "location-route", "file": "/a.gpx", "speed": 0})", Kind::invalidArgument},
        {R"({"version": 1, "command": "location-route", "file": "/a.gpx", "speed": -2})", Kind::invalidArgument},
        {R"({"version": 1, "command": "link"})", Kind::invalidArgument},
        {R"({"version": 1, "command": "location-clear", "devices": "iPad"})", Kind::malformed},
        {R"({"version": 1, "command": "location-clear", "devices": ["iPad", 2]})", Kind::malformed},
        {R"({"version": 1, "command": "location-clear", "allDevices": "yes"})", Kind::malformed},
        {R"({"version": 1, "command": "location-clear", "device": "iPad", "allDevices": true})", Kind::invalidArgument},
        {R"({"version": 1, "command": "location-clear", "devices": ["iPad"], "allDevices": true})",
         Kind::invalidArgument},
    };
    for (const Case& testCase : cases) {
        const QJsonObject message = parse(testCase.json);
        EXPECT_EQ(refusal([&message] { (void)controlRequestFromJson(message); }), testCase.kind) << testCase.json;
    }
}

// A null device counts as absent, whereas a device of 7 is refused in the table above. The unknown
// colour leaves no trace in the request.
TEST(ControlRequestTest, IgnoresUnknownMembersAndNulls)
{
    const ControlRequest request =
        controlRequestFromJson(parse(R"({"version": 1, "command": "start", "device": null, "colour": "blue"})"));
    EXPECT_EQ(request, (ControlRequest{ControlCommand::start, {}, {}, {}, {}, {}}));
}

// The texts are compared whole, so a change of wording has to be made here too.
TEST(ControlRequestTest, ErrorTextsNameWhatIsWrong)
{
    EXPECT_EQ(ControlProtocolError::unsupportedVersion("7").description(),
              "Protocol version 7 is not supported; this Sandlark speaks version 1.");
    EXPECT_EQ(ControlProtocolError::unknownCommand("format-disk").description(), "Unknown command \"format-disk\".");
    EXPECT_EQ(rawValue(ControlProtocolError::Kind::tooLarge), "tooLarge");
}

TEST(ControlReplyTest, EveryKindSurvivesTheWire)
{
    // Success and failure are given this same object, so what tells them apart has to travel
    // outside it; for a failure that includes the exit code 1 checked below.
    const QJsonObject result{{"ok", false}, {"status", "Enter a webpage URL."}, {"devices", QJsonArray{1, 2}}};
    const QList<ControlReply> replies{
        ControlReply::progress(QStringLiteral("Booting iPhone 16 Pro")),
        ControlReply::success(result),
        ControlReply::failure(result),
        ControlReply::error(ControlProtocolError::tooLarge(70000, 65536)),
    };
    for (const ControlReply& reply : replies)
        EXPECT_EQ(controlReplyFromJson(toJson(reply)), reply);
    EXPECT_EQ(toJson(replies[3]).value("code"), "tooLarge");
    EXPECT_EQ(toJson(replies[2]).value("exitCode"), 1);
}

TEST(ControlReplyTest, RefusesRepliesOfAnotherVersionOrKind)
{
    EXPECT_EQ(refusal([] { (void)controlReplyFromJson(parse(R"({"version": 2, "type": "result"})")); }),
              ControlProtocolError::Kind::unsupportedVersion);
    EXPECT_EQ(refusal([] { (void)controlReplyFromJson(parse(R"({"version": 1, "type": "surprise"})")); }),
              ControlProtocolError::Kind::malformed);
    // An exit code alone does not make a result reply.
    EXPECT_EQ(refusal([] { (void)controlReplyFromJson(parse(R"({"version": 1, "type": "result", "exitCode": 0})")); }),
              ControlProtocolError::Kind::malformed);
}

} // namespace
} // namespace sandlark
