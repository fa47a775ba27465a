/*
 * Converts coordinates to and from JSON objects and writes them as text. toJson and
 * coordinateFromJson must use the same two member names, or written objects no longer read back.
 * coordinatePair joins two decimalString results, so both halves follow its trimming.
 */
#include "core/Coordinate.h"

#include <QJsonValue>

#include <charconv>

namespace sandlark {

QJsonObject toJson(const Coordinate& coordinate)
{
    return QJsonObject{{QStringLiteral("latitude"), coordinate.latitude},
                       {QStringLiteral("longitude"), coordinate.longitude}};
}

std::optional<Coordinate> coordinateFromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue latitude = object.value(QStringLiteral("latitude"));
    const QJsonValue longitude = object.value(QStringLiteral("longitude"));
    if (!latitude.isDouble() || !longitude.isDouble())
        return std::nullopt;
    return Coordinate{latitude.toDouble(), longitude.toDouble()};
}

namespace CoordinateFormatter {

QString decimalString(double value)
{
    // std::to_chars ignores the user's locale (always a decimal point) and keeps the sign of -0.0,
    // which QString::asprintf drops.
    char buffer[512];
    // A finite double has at most 309 digits before the point, so sign, point and eight decimals
    // fit the buffer.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 8);
    if (written.ec != std::errc())
        return QString::number(value, 'f', 8);
    QString text = QString::fromLatin1(buffer, written.ptr - buffer);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    // Infinity and NaN are written without a point, so there is nothing to trim.
    if (point < 0)
        return text;
    qsizetype end = text.size();
    // Stopping at point + 2 keeps one decimal: 37.50000000 becomes 37.5, and 2.00000000 becomes
    // 2.0.
    while (end > point + 2 && text.at(end - 1) == QLatin1Char('0'))
        --end;
    text.truncate(end);
    return text;
}

QString coordinatePair(const Coordinate& coordinate)
{
    return decimalString(coordinate.latitude) + QLatin1Char(',') + decimalString(coordinate.longitude);
}

} // namespace CoordinateFormatter
} // namespace sandlark
