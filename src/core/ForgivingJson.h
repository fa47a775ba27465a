#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Readers that answer "none" instead of failing, for stored values that are read forgivingly.
// (JSONReading.h holds the strict readers that fail with a JSONDecodingError.)
namespace sandlark::ForgivingJson {

// The JSON document in the bytes; none when they are not JSON (bad syntax, bytes that are not UTF-8,
// nesting deeper than the reader allows). Duplicate keys are not an error: the last one counts.
std::optional<QJsonDocument> parseDocument(const QByteArray& bytes);

// Readers for members of decoded JSON objects, shared by the stored formats. A required member must
// be present with the right type. An optional member may be missing or null; present with another
// type, it is an error (nested optional: the outer none means "unreadable").
std::optional<QString> requiredString(const QJsonObject& object, QLatin1StringView key);
std::optional<double> requiredNumber(const QJsonObject& object, QLatin1StringView key);
std::optional<std::optional<QString>> optionalString(const QJsonObject& object, QLatin1StringView key);

// True when every value is a finite number, the only numbers JSON can hold.
bool allFinite(std::initializer_list<double> values);

} // namespace sandlark::ForgivingJson
