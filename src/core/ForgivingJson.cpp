/*
 * Reads JSON without throwing: a value of the wrong kind comes back as an empty optional, which
 * leaves the caller to decide what to do. Nothing is converted between kinds, so the text "5" is
 * not a number.
 */
#include "core/ForgivingJson.h"

#include <algorithm>
#include <cmath>

namespace sandlark::ForgivingJson {

std::optional<QJsonDocument> parseDocument(const QByteArray& bytes)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document;
}

std::optional<QString> requiredString(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<double> requiredNumber(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

// The outer optional tells whether the member is acceptable, the inner one whether it has a text:
// missing or null gives an engaged outer with an empty inner, while a number gives an empty outer.
std::optional<std::optional<QString>> optionalString(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::optional<QString>();
    if (!value.isString())
        return std::nullopt;
    return std::optional<QString>(value.toString());
}

bool allFinite(std::initializer_list<double> values)
{
    // An empty list counts as finite.
    return std::all_of(values.begin(), values.end(), [](double value) { return std::isfinite(value); });
}

} // namespace sandlark::ForgivingJson
