#pragma once

#include "core/JSONDecodingError.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace sandlark::JSONReading {

// Small strict readers over Qt's JSON types for parsers that fail as a whole. Each throws
// JSONDecodingError naming `path`, the member's place in the document. Unknown members are ignored;
// of duplicate keys the last one counts.

// The bytes as UTF-8 JSON whose top level is an object.
QJsonObject parseObject(const QByteArray& bytes);

QJsonObject requiredObject(const QJsonValue& value, const QString& path);
QJsonArray requiredArray(const QJsonObject& object, const QString& key, const QString& path);
QString requiredString(const QJsonObject& object, const QString& key, const QString& path);
// Absent or null reads as none.
std::optional<bool> optionalBool(const QJsonObject& object, const QString& key, const QString& path);

} // namespace sandlark::JSONReading
