#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace sandlark {

// A latitude and longitude pair in degrees. No range is enforced.
struct Coordinate {
    double latitude = 0;
    double longitude = 0;

    bool operator==(const Coordinate&) const = default;
};

QJsonObject toJson(const Coordinate& coordinate);
// Both members are required numbers; anything else reads as none.
std::optional<Coordinate> coordinateFromJson(const QJsonValue& value);

// Writes coordinates as text, independent of the user's locale: eight decimals at most,
// trailing zeros removed but one digit always kept after the point.
namespace CoordinateFormatter {
QString decimalString(double value);
QString coordinatePair(const Coordinate& coordinate);
} // namespace CoordinateFormatter

} // namespace sandlark
