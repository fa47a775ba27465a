/*
 * Turns GeoJSON bytes into a Route, or throws a RouteFileError that says where in the document the
 * trouble is. The root is handled as a FeatureCollection, whose features are tried in order, or
 * else as a single Feature or LineString. Each step hands its path text down to the next, so an
 * error deep inside can name its spot, such as features[2].geometry.coordinates[0]. The first
 * LineString found ends the search, and what follows it is not checked beyond being valid JSON.
 */
#include "core/RouteFileReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace sandlark::RouteFileReader {

namespace {

using namespace Qt::StringLiterals;

QString member(const QString& path, QLatin1StringView name)
{
    return path.isEmpty() ? QString(name) : path + u'.' + name;
}

QString element(const QString& path, qsizetype index)
{
    return (path.isEmpty() ? u"$"_s : path) + u'[' + QString::number(index) + u']';
}

QString lineAndColumn(const QByteArray& bytes, qsizetype offset)
{
    const QByteArray before = bytes.left(offset);
    const qsizetype line = before.count('\n') + 1;
    const qsizetype column = offset - (before.lastIndexOf('\n') + 1) + 1;
    return u"line %1, column %2"_s.arg(line).arg(column);
}

QString typeOf(const QJsonObject& object, const QString& path)
{
    const QJsonValue type = object.value("type"_L1);
    if (!type.isString())
        throw RouteFileError::malformed(u"a GeoJSON object needs a \"type\" text"_s, member(path, "type"_L1));
    return type.toString();
}

QJsonObject objectAt(const QJsonValue& value, const QString& path)
{
    if (!value.isObject())
        throw RouteFileError::malformed(u"expected an object"_s, path.isEmpty() ? u"$"_s : path);
    return value.toObject();
}

// GeoJSON puts longitude first, Coordinate latitude first: [13.4, 52.5] becomes latitude 52.5,
// longitude 13.4. Further numbers, such as an altitude, are ignored. Exactly 90 and 180 degrees
// are accepted.
Coordinate readPosition(const QJsonValue& value, const QString& path)
{
    const QJsonArray position = value.toArray();
    if (!value.isArray() || position.size() < 2 || !position[0].isDouble() || !position[1].isDouble())
        throw RouteFileError::malformed(u"a position is [longitude, latitude]"_s, path);
    const Coordinate point{position[1].toDouble(), position[0].toDouble()};
    if (std::abs(point.latitude) > 90)
        throw RouteFileError::coordinateOutOfRange(
            u"latitude %1"_s.arg(CoordinateFormatter::decimalString(point.latitude)), path);
    if (std::abs(point.longitude) > 180)
        throw RouteFileError::coordinateOutOfRange(
            u"longitude %1"_s.arg(CoordinateFormatter::decimalString(point.longitude)), path);
    return point;
}

Route readLineString(const QJsonObject& geometry, const QString& path)
{
    const QString coordinatesPath = member(path, "coordinates"_L1);
    const QJsonValue coordinates = geometry.value("coordinates"_L1);
    if (!coordinates.isArray())
        throw RouteFileError::malformed(u"a LineString needs an array of positions"_s, coordinatesPath);
    Route route;
    const QJsonArray positions = coordinates.toArray();
    for (qsizetype i = 0; i < positions.size(); ++i)
        route.waypoints.append(readPosition(positions[i], element(coordinatesPath, i)));
    // An empty list and a single position fail with different errors, so this check has to come
    // before the one for fewer than two.
    if (route.waypoints.isEmpty())
        throw RouteFileError::noUsablePoint(u"the LineString at %1 is empty"_s.arg(coordinatesPath));
    if (route.waypoints.size() < 2)
        throw RouteFileError::tooFewWaypoints(route.waypoints.size());
    return route;
}

// The LineString of a geometry or feature; none for another kind of geometry.
std::optional<Route> lineStringOf(const QJsonObject& object, const QString& path)
{
    const QString type = typeOf(object, path);
    if (type == "LineString"_L1)
        return readLineString(object, path);
    if (type != "Feature"_L1)
        return std::nullopt;
    const QString geometryPath = member(path, "geometry"_L1);
    const QJsonValue geometry = object.value("geometry"_L1);
    // A null geometry makes the feature one to skip. A missing member is undefined, not null, so
    // it goes on to objectAt and is reported as malformed.
    if (geometry.isNull())
        return std::nullopt;
    return lineStringOf(objectAt(geometry, geometryPath), geometryPath);
}

} // namespace

Route readGeoJson(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw RouteFileError::malformed(error.errorString(), lineAndColumn(bytes, error.offset));
    // An array at the top level becomes a null value here, so that objectAt rejects it with the
    // path "$".
    const QJsonObject root = objectAt(document.isObject() ? QJsonValue(document.object()) : QJsonValue(), {});
    if (typeOf(root, {}) == "FeatureCollection"_L1) {
        const QJsonValue features = root.value("features"_L1);
        if (!features.isArray())
            throw RouteFileError::malformed(u"a FeatureCollection needs an array of features"_s, u"features"_s);
        const QJsonArray list = features.toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QString path = element(u"features"_s, i);
            // Other geometries are passed over, but a malformed feature ahead of the first
            // LineString fails the whole file.
            if (auto route = lineStringOf(objectAt(list[i], path), path))
                return *route;
        }
        throw RouteFileError::noUsablePoint(u"no feature is a LineString"_s);
    }
    if (auto route = lineStringOf(root, {}))
        return *route;
    throw RouteFileError::noUsablePoint(u"the geometry is not a LineString"_s);
}

} // namespace sandlark::RouteFileReader
