/*
 * Converts a stored location to and from a JSON object, and its id to and from text. Both
 * directions are all or nothing: a value that cannot be written or read gives none for the whole
 * location, not a partly filled one. The same four keys serve reading and writing.
 */
#include "core/StoredLocation.h"

#include "core/ForgivingJson.h"
#include "core/ReferenceDate.h"

namespace sandlark {

namespace {

using namespace Qt::StringLiterals;
using namespace ForgivingJson;

constexpr auto idKey = "id"_L1;
constexpr auto nameKey = "name"_L1;
constexpr auto coordinateKey = "coordinate"_L1;
constexpr auto createdAtKey = "createdAt"_L1;

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

} // namespace

// The shape is checked by hand because QUuid::fromString also takes other forms, such as one with
// braces, and answers a null id, not none, for bad text.
std::optional<QUuid> uuidFromCanonicalText(QStringView text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The hyphens follow from the group lengths: 8, then 8+1+4 = 13, then 18 and 23.
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphenPlace ? text[i] != u'-' : !isHexDigit(text[i]))
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

QString canonicalUuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QJsonObject> toJson(const StoredLocation& location)
{
    // An invalid creation date gives none too, just as a coordinate that is not finite does.
    if (!allFinite({location.coordinate.latitude, location.coordinate.longitude}) || !location.createdAt.isValid())
        return std::nullopt;
    return QJsonObject{
        {idKey, canonicalUuidText(location.id)},
        {nameKey, location.name},
        {coordinateKey, toJson(location.coordinate)},
        {createdAtKey, ReferenceDate::secondsSinceReferenceDate(location.createdAt)},
    };
}

std::optional<StoredLocation> storedLocationFromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto idText = requiredString(object, idKey);
    const auto name = requiredString(object, nameKey);
    const auto coordinate = coordinateFromJson(object.value(coordinateKey));
    const auto createdAtSeconds = requiredNumber(object, createdAtKey);
    // This test must come before the conversions below, which dereference the optionals.
    if (!idText || !name || !coordinate || !createdAtSeconds)
        return std::nullopt;
    const auto id = uuidFromCanonicalText(*idText);
    const auto createdAt = ReferenceDate::dateFromSecondsSinceReferenceDate(*createdAtSeconds);
    if (!id || !createdAt)
        return std::nullopt;
    return StoredLocation{*id, *name, *coordinate, *createdAt};
}

} // namespace sandlark
