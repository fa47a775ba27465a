/*
 * Follows an update manifest through its two stages: decodeUpdateManifest turns JSON bytes into an
 * UpdateManifest, then UpdateEvaluator validates the values and compares the build with the
 * installed one. Each stage has its own error type, so a value can decode and still be refused
 * later, as build 0 does. Decoding tests are derived from one good JSON document, and evaluator
 * tests from a manifest whose default parts pass validation, so a row need only spell out what it
 * changes.
 */
#include "core/Updates.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

using namespace sandlark;
using DecodingKind = UpdateManifestDecodingError::Kind;

namespace {

// 64 lower-case hexadecimal digits. It has to stay above goodDocument, which reads it during
// initialization; objects at namespace scope in one file are initialized in the order they are
// defined.
const QString checksum = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

// The raw strings leave the backslashes in place, so the decoder itself has to turn \/ into a
// slash and \n into a line break. "channel" is a member the manifest doesn't have. withBuildText
// searches for the exact spelling "build":27, so a space after the colon would make its
// replacement do nothing.
const QByteArray goodDocument =
    R"({"version":"1.4.0","build":27,"downloadURL":"https:\/\/example.com\/Sandlark-1.4.0.dmg",)"
    R"("releaseNotes":"Faster tiling.\nFixes.","sha256":")" +
    checksum.toLatin1() + R"(","channel":"stable"})";

// Returns goodDocument with one member replaced or added. An undefined value removes the member,
// whereas a null value stays in the document as null; the decoder reports those two cases
// differently.
QByteArray documentWith(const char* member, const QJsonValue& value)
{
    QJsonObject object = QJsonDocument::fromJson(goodDocument).object();
    if (value.isUndefined())
        object.remove(QLatin1String(member));
    else
        object.insert(QLatin1String(member), value);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Edits the text instead of a JSON object so that the number reaches the decoder exactly as
// spelled. Going through QJsonValue would lose the difference between 27 and 27.0 and could not
// hold 1e400.
QByteArray withBuildText(const char* build)
{
    return QByteArray(goodDocument).replace("\"build\":27", QByteArray("\"build\":") + build);
}

// Each default passes validation, so a table row changes only the parts it tests. The default
// build, 43, is one above the installed build 42 used in the decision test.
UpdateManifest manifest(QString version = QStringLiteral("1.2.3"), qint64 build = 43,
                        QString downloadURL = QStringLiteral("https://example.com/a.dmg"), QString sha256 = checksum)
{
    return {version, build, QUrl(downloadURL), QStringLiteral("Notes"), sha256};
}

// Gives the kind of the first rule that the manifest breaks, or nullopt when it passes.
std::optional<UpdateManifestError::Kind> validationError(const UpdateManifest& m)
{
    try {
        UpdateEvaluator::validate(m);
    } catch (const UpdateManifestError& error) {
        return error.kind();
    }
    return std::nullopt;
}

} // namespace

TEST(UpdateManifest, DecodesTheFiveMembersAndIgnoresOthers)
{
    const UpdateManifest expected{QStringLiteral("1.4.0"), 27,
                                  QUrl(QStringLiteral("https://example.com/Sandlark-1.4.0.dmg")),
                                  QStringLiteral("Faster tiling.\nFixes."), checksum};
    EXPECT_EQ(decodeUpdateManifest(goodDocument), expected);
    // The second check goes through toJson and the indented output format, so whitespace between
    // members must not matter and the writer must use the names the decoder reads.
    EXPECT_EQ(decodeUpdateManifest(QJsonDocument(toJson(expected)).toJson()), expected);
}

TEST(UpdateManifest, AcceptsEveryWholeBuildNumberWithin64Bits)
{
    // What counts is the value, not the spelling: 2.7e1 is the whole number 27. The largest value
    // also shows that the number must not pass through a double, which would round it up to
    // 9223372036854775808, one past the range. The smallest is written as a subtraction because
    // its digits without the sign don't fit in qint64. Zero and -5 decode here and are refused
    // only by validation.
    const struct {
        const char* text;
        qint64 build;
    } cases[] = {{"1", 1},
                 {"27.0", 27},
                 {"2.7e1", 27},
                 {"0", 0},
                 {"-5", -5},
                 {"9223372036854775807", 9223372036854775807},
                 {"-9223372036854775808", qint64(-9223372036854775807 - 1)}};
    for (const auto& c : cases)
        EXPECT_EQ(decodeUpdateManifest(withBuildText(c.text)).build, c.build) << c.text;
}

TEST(UpdateManifest, MalformedDocumentsFailWithTheDecodersError)
{
    const QString missing = QStringLiteral("The data couldn\u2019t be read because it is missing.");
    const QString badFormat =
        QStringLiteral("The data couldn\u2019t be read because it isn\u2019t in the correct format.");
    // An absent member is keyNotFound, null is valueNotFound, another JSON type is typeMismatch,
    // and the right type with an unusable value is dataCorrupted. The key is empty when the
    // document as a whole is at fault. That separates two large builds: 1e30 is a readable number
    // that doesn't fit, so "build" is named, while 1e400 spoils the whole document. The 3000
    // nested arrays sit in an extra member, which shows that ignored members must still be
    // parseable.
    const struct {
        const char* name;
        QByteArray document;
        DecodingKind kind;
        const char* key;
    } cases[] = {
        {"empty body", "", DecodingKind::dataCorrupted, ""},
        {"HTML error page", "<html>Not Found</html>", DecodingKind::dataCorrupted, ""},
        {"truncated", goodDocument.chopped(1), DecodingKind::dataCorrupted, ""},
        {"not UTF-8", QByteArray(goodDocument).replace("Faster", "F\xe4ster"), DecodingKind::dataCorrupted, ""},
        {"nested too deep",
         documentWith("extra", QJsonValue()).replace("null", QByteArray(3000, '[') + QByteArray(3000, ']')),
         DecodingKind::dataCorrupted, ""},
        {"an array", "[" + goodDocument + "]", DecodingKind::typeMismatch, ""},
        {"no version", documentWith("version", QJsonValue::Undefined), DecodingKind::keyNotFound, "version"},
        {"no build", documentWith("build", QJsonValue::Undefined), DecodingKind::keyNotFound, "build"},
        {"no downloadURL", documentWith("downloadURL", QJsonValue::Undefined), DecodingKind::keyNotFound,
         "downloadURL"},
        {"no releaseNotes", documentWith("releaseNotes", QJsonValue::Undefined), DecodingKind::keyNotFound,
         "releaseNotes"},
        {"no sha256", documentWith("sha256", QJsonValue::Undefined), DecodingKind::keyNotFound, "sha256"},
        {"version null", documentWith("version", QJsonValue::Null), DecodingKind::valueNotFound, "version"},
        {"version a number", documentWith("version", 1.4), DecodingKind::typeMismatch, "version"},
        {"build a string", documentWith("build", "27"), DecodingKind::typeMismatch, "build"},
        {"build a boolean", documentWith("build", true), DecodingKind::typeMismatch, "build"},
        {"build 1.5", withBuildText("1.5"), DecodingKind::dataCorrupted, "build"},
        {"build 1e30", withBuildText("1e30"), DecodingKind::dataCorrupted, "build"},
        {"build one past 64 bits", withBuildText("9223372036854775808"), DecodingKind::dataCorrupted, "build"},
        {"build beyond a double", withBuildText("1e400"), DecodingKind::dataCorrupted, ""},
        {"downloadURL a number", documentWith("downloadURL", 7), DecodingKind::typeMismatch, "downloadURL"},
        {"downloadURL empty", documentWith("downloadURL", ""), DecodingKind::dataCorrupted, "downloadURL"},
        {"downloadURL with a space", documentWith("downloadURL", "https://exa mple.com/a"), DecodingKind::dataCorrupted,
         "downloadURL"},
        {"downloadURL with a bad escape", documentWith("downloadURL", "https://example.com/%zz"),
         DecodingKind::dataCorrupted, "downloadURL"},
        {"downloadURL with a second #", documentWith("downloadURL", "https://example.com/a#b#c"),
         DecodingKind::dataCorrupted, "downloadURL"},
        {"releaseNotes an array", documentWith("releaseNotes", QJsonArray{"a"}), DecodingKind::typeMismatch,
         "releaseNotes"},
        {"sha256 an object", documentWith("sha256", QJsonObject{}), DecodingKind::typeMismatch, "sha256"},
    };
    for (const auto& c : cases) {
        // Adds the row's name to failures reported below, which otherwise show only the compared
        // values.
        SCOPED_TRACE(c.name);
        try {
            decodeUpdateManifest(c.document);
            // Reached only when the decoder returned instead of throwing.
            ADD_FAILURE() << "decoded";
        } catch (const UpdateManifestDecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            EXPECT_EQ(error.key(), QLatin1String(c.key));
            // The description is coarser than the kind: absent and null share one text, and the
            // other kinds share the second.
            const bool isMissing = c.kind == DecodingKind::keyNotFound || c.kind == DecodingKind::valueNotFound;
            EXPECT_EQ(error.description(), isMissing ? missing : badFormat);
        }
    }
}

TEST(UpdateManifest, ToleratesDuplicateKeysHugeTextsAndRelativeAddresses)
{
    // 4 << 20 is 4,194,304 characters.
    const QString hugeNotes(4 << 20, QLatin1Char('n'));
    // With a repeated key the last value wins, so 1 followed by 28 gives 28.
    EXPECT_EQ(decodeUpdateManifest(QByteArray(goodDocument).replace("\"build\":27", "\"build\":1,\"build\":28")).build,
              28);
    EXPECT_EQ(decodeUpdateManifest(documentWith("releaseNotes", hugeNotes)).releaseNotes, hugeNotes);
    // A relative address decodes; the rules then refuse it as not secure.
    const UpdateManifest relative = decodeUpdateManifest(documentWith("downloadURL", "Sandlark.dmg"));
    // "Sandlark.dmg" has no scheme, so it fails the HTTPS rule before its missing host is looked
    // at.
    EXPECT_EQ(validationError(relative), UpdateManifestError::Kind::insecureDownloadURL);
}

TEST(UpdateEvaluator, ValidatesVersionBuildAddressAndChecksumInThatOrder)
{
    using K = UpdateManifestError::Kind;
    // Upper-case digits must pass too.
    const QString upper = checksum.toUpper();
    // A version is three parts separated by dots, each a signed 64-bit integer in ASCII digits:
    // "1.2.-3" and "01.2.3" pass, while 9223372036854775808 is one too large. Rows with several
    // faults fix the order. With version "1.2", build 0, plain http and checksum "bad" the version
    // is reported; correcting the version exposes the build, and correcting the build exposes the
    // address. For the address, the scheme is checked before the host, so "https:/etc/passwd"
    // passes as HTTPS and is then refused for having no host.
    const struct {
        UpdateManifest manifest;
        // nullopt means that the manifest must pass.
        std::optional<K> error;
    } cases[] = {
        {manifest(), std::nullopt},
        {manifest("1.2"), K::invalidVersion},
        {manifest("1.2.3.4"), K::invalidVersion},
        {manifest("1..3"), K::invalidVersion},
        {manifest("1.2."), K::invalidVersion},
        {manifest(""), K::invalidVersion},
        {manifest("1.2.x"), K::invalidVersion},
        {manifest("1.2.3 "), K::invalidVersion},
        {manifest(" 1.2.3"), K::invalidVersion},
        {manifest("1.2.+"), K::invalidVersion},
        {manifest("1.2.--3"), K::invalidVersion},
        {manifest("1.2.\u0663"), K::invalidVersion}, // an Arabic-Indic digit
        {manifest("1.2.9223372036854775808"), K::invalidVersion},
        {manifest("01.2.3"), std::nullopt},
        {manifest("1.2.-3"), std::nullopt},
        {manifest("+1.2.3"), std::nullopt},
        {manifest("1.2.9223372036854775807"), std::nullopt},
        {manifest("1.2.-9223372036854775808"), std::nullopt},
        {manifest("1.2.3", 0), K::invalidBuild},
        {manifest("1.2.3", -1), K::invalidBuild},
        {manifest("1.2.3", 1), std::nullopt},
        {manifest("1.2", 0, "http://example.com", "bad"), K::invalidVersion},
        {manifest("1.2.3", 0, "http://example.com", "bad"), K::invalidBuild},
        {manifest("1.2.3", 5, "http://example.com/a.dmg", "bad"), K::insecureDownloadURL},
        {manifest("1.2.3", 5, "ftp://example.com/a.dmg"), K::insecureDownloadURL},
        {manifest("1.2.3", 5, "example.com/a.dmg"), K::insecureDownloadURL},
        {manifest("1.2.3", 5, "HTTPS://EXAMPLE.COM/A.DMG"), std::nullopt},
        {manifest("1.2.3", 5, "https:relative/x.dmg"), K::invalidDownloadURL},
        {manifest("1.2.3", 5, "https:///etc/passwd"), K::invalidDownloadURL},
        {manifest("1.2.3", 5, "https:/etc/passwd"), K::invalidDownloadURL},
        {manifest("1.2.3", 5, "https://user@/x.dmg", "bad"), K::invalidDownloadURL},
        {manifest("1.2.3", 5, "https://example.com", upper), std::nullopt},
        {manifest("1.2.3", 5, "https://example.com", checksum.chopped(1)), K::invalidChecksum},
        {manifest("1.2.3", 5, "https://example.com", checksum + "0"), K::invalidChecksum},
        {manifest("1.2.3", 5, "https://example.com", checksum.chopped(1) + "g"), K::invalidChecksum},
        {manifest("1.2.3", 5, "https://example.com", checksum.chopped(1) + " "), K::invalidChecksum},
        {manifest("1.2.3", 5, "https://example.com", checksum.chopped(1) + "\u00e9"), K::invalidChecksum},
        {manifest("1.2.3", 5, "https://example.com", ""), K::invalidChecksum},
    };
    for (const auto& c : cases)
        EXPECT_EQ(validationError(c.manifest), c.error)
            << c.manifest.version.toStdString() << " " << c.manifest.build << " "
            << c.manifest.downloadURL.toString().toStdString() << " " << c.manifest.sha256.toStdString();
}

TEST(UpdateEvaluator, OnlyAHigherBuildIsAnUpdate)
{
    // The installed build is 42 throughout the table. Version 9.9.9 with build 41 is therefore no
    // update, while 0.0.1 with build 43 is one.
    const struct {
        const char* version;
        qint64 build;
        UpdateDecision::Kind kind;
    } cases[] = {
        {"1.2.3", 43, UpdateDecision::Kind::updateAvailable},
        {"1.2.3", 42, UpdateDecision::Kind::upToDate},
        {"1.2.3", 41, UpdateDecision::Kind::upToDate},
        {"0.0.1", 43, UpdateDecision::Kind::updateAvailable}, // the version text is never compared
        {"9.9.9", 41, UpdateDecision::Kind::upToDate},
    };
    for (const auto& c : cases) {
        const UpdateManifest m = manifest(QString::fromLatin1(c.version), c.build);
        const UpdateDecision decision = UpdateEvaluator::decision(m, 42);
        EXPECT_EQ(decision.kind(), c.kind) << c.version << " " << c.build;
        // Compares the whole decision, so an available update must also carry the manifest it was
        // made from.
        EXPECT_EQ(decision, c.kind == UpdateDecision::Kind::updateAvailable ? UpdateDecision::updateAvailable(m)
                                                                            : UpdateDecision::upToDate());
    }
    // Two available updates are equal only if their manifests are; here just the builds differ.
    EXPECT_NE(UpdateDecision::updateAvailable(manifest("1.2.3", 43)),
              UpdateDecision::updateAvailable(manifest("1.2.3", 44)));
    // An installed build of 0 is accepted, although a manifest with build 0 is not.
    EXPECT_EQ(UpdateEvaluator::decision(manifest(), 0).kind(), UpdateDecision::Kind::updateAvailable);
}

TEST(UpdateEvaluator, AnInvalidManifestNeverYieldsADecision)
{
    try {
        // Build 100 against 1 would be an update, so a decision made before validation would show
        // up here.
        UpdateEvaluator::decision(manifest("1.2.3", 100, "http://example.com/a.dmg"), 1);
        ADD_FAILURE() << "decided";
    } catch (const UpdateManifestError& error) {
        EXPECT_EQ(error.kind(), UpdateManifestError::Kind::insecureDownloadURL);
    }
}

TEST(UpdateManifestError, CarriesItsDescriptionAndNoRecoverySuggestion)
{
    using K = UpdateManifestError::Kind;
    const struct {
        K kind;
        const char* description;
    } cases[] = {
        {K::invalidVersion, "The update server returned an invalid version."},
        {K::invalidBuild, "The update server returned an invalid build number."},
        {K::insecureDownloadURL, "The update download must use HTTPS."},
        {K::invalidDownloadURL, "The update server returned an invalid download address."},
        {K::invalidChecksum, "The update server returned an invalid SHA-256 checksum."},
    };
    for (const auto& c : cases) {
        const UpdateManifestError error(c.kind);
        EXPECT_EQ(error.description(), QLatin1String(c.description));
        EXPECT_EQ(error.recoverySuggestion(), std::nullopt);
        // Two errors of one kind built separately must hash alike, which QHash and QSet need to
        // find equal keys.
        EXPECT_EQ(qHash(error), qHash(UpdateManifestError(c.kind)));
    }
}
