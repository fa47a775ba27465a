#pragma once

#include "core/Coordinate.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace sandlark {

// A kept favorite or recent location. Lists identify their entries by id.
struct StoredLocation {
    QUuid id;
    QString name;
    Coordinate coordinate;
    QDateTime createdAt;

    bool operator==(const StoredLocation&) const = default;
};

// The stored JSON object, with the id in upper case. None when the coordinate is not a finite number.
std::optional<QJsonObject> toJson(const StoredLocation& location);
// All four members are required; the id is read in either case. Unknown members are ignored.
std::optional<StoredLocation> storedLocationFromJson(const QJsonValue& value);

// The canonical 8-4-4-4-12 hexadecimal form with hyphens, in either case; nothing else (no braces).
std::optional<QUuid> uuidFromCanonicalText(QStringView text);
QString canonicalUuidText(const QUuid& id);

} // namespace sandlark
