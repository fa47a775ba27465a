/*
 * Decodes an update manifest from JSON bytes and writes one back as a JSON object. The members are
 * read one after another through typed readers that throw UpdateManifestDecodingError with the key
 * concerned, so the first bad member ends the decoding and no partly filled manifest is returned.
 * Only the form is checked here: types, whole numbers and addresses that parse. Whether the
 * version, build or checksum is acceptable is not decided here.
 */
#include "core/UpdateManifest.h"

#include "core/ForgivingJson.h"

#include <limits>

namespace sandlark {

namespace {

using namespace Qt::StringLiterals;
using Kind = UpdateManifestDecodingError::Kind;

constexpr auto versionKey = "version"_L1;
constexpr auto buildKey = "build"_L1;
constexpr auto downloadURLKey = "downloadURL"_L1;
constexpr auto releaseNotesKey = "releaseNotes"_L1;
constexpr auto sha256Key = "sha256"_L1;

// Tells an absent key from a null value by the error's kind, though description gives both the
// same text. The typed readers go through here first, so a null is not reported as a type
// mismatch.
QJsonValue requiredMember(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        throw UpdateManifestDecodingError(Kind::keyNotFound, key);
    if (value.isNull())
        throw UpdateManifestDecodingError(Kind::valueNotFound, key);
    return value;
}

QString requiredString(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = requiredMember(object, key);
    if (!value.isString())
        throw UpdateManifestDecodingError(Kind::typeMismatch, key);
    return value.toString();
}

qint64 requiredInteger(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = requiredMember(object, key);
    // True for whole and fractional JSON numbers alike, so the test for a whole number has to
    // follow separately.
    if (!value.isDouble())
        throw UpdateManifestDecodingError(Kind::typeMismatch, key);
    // toInteger answers its fallback for a number that is not a whole qint64; two different
    // fallbacks agree only when the number itself is one.
    const qint64 low = value.toInteger(std::numeric_limits<qint64>::min());
    // For 42 both calls answer 42. For 1.5 they answer the smallest and the largest qint64, which
    // differ, so the value is refused.
    const qint64 high = value.toInteger(std::numeric_limits<qint64>::max());
    if (low != high)
        throw UpdateManifestDecodingError(Kind::dataCorrupted, key);
    return low;
}

QUrl requiredAddress(const QJsonObject& object, QLatin1StringView key)
{
    const QString text = requiredString(object, key);
    // Strict mode refuses malformed text where the default mode would try to repair it. A relative
    // address such as "update.zip" still counts as valid here, since neither scheme nor host is
    // looked at.
    const QUrl address(text, QUrl::StrictMode);
    if (text.isEmpty() || !address.isValid())
        throw UpdateManifestDecodingError(Kind::dataCorrupted, key);
    // The parser lets through what no address may hold (a "#" inside the fragment): such an address
    // would not read back as itself once written.
    if (QUrl(address.toString(QUrl::FullyEncoded), QUrl::StrictMode) != address)
        throw UpdateManifestDecodingError(Kind::dataCorrupted, key);
    return address;
}

} // namespace

UpdateManifestDecodingError::UpdateManifestDecodingError(Kind kind, QString key) : m_kind(kind), m_key(std::move(key))
{
}

QString UpdateManifestDecodingError::description() const
{
    switch (m_kind) {
    case Kind::keyNotFound:
    case Kind::valueNotFound:
        return QStringLiteral("The data couldn\u2019t be read because it is missing.");
    case Kind::dataCorrupted:
    case Kind::typeMismatch:
        break;
    }
    return QStringLiteral("The data couldn\u2019t be read because it isn\u2019t in the correct format.");
}

UpdateManifest decodeUpdateManifest(const QByteArray& document)
{
    const auto parsed = ForgivingJson::parseDocument(document);
    // The key is left empty when the failure concerns the document as a whole and not one member.
    if (!parsed)
        throw UpdateManifestDecodingError(Kind::dataCorrupted, QString());
    if (!parsed->isObject())
        throw UpdateManifestDecodingError(Kind::typeMismatch, QString());
    const QJsonObject object = parsed->object();
    UpdateManifest manifest;
    manifest.version = requiredString(object, versionKey);
    manifest.build = requiredInteger(object, buildKey);
    manifest.downloadURL = requiredAddress(object, downloadURLKey);
    manifest.releaseNotes = requiredString(object, releaseNotesKey);
    manifest.sha256 = requiredString(object, sha256Key);
    return manifest;
}

QJsonObject toJson(const UpdateManifest& manifest)
{
    return QJsonObject{
        {versionKey, manifest.version},
        {buildKey, manifest.build},
        {downloadURLKey, manifest.downloadURL.toString(QUrl::FullyEncoded)},
        {releaseNotesKey, manifest.releaseNotes},
        {sha256Key, manifest.sha256},
    };
}

} // namespace sandlark
