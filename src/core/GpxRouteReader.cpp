#include "core/RouteFileReader.h"

#include <QXmlStreamReader>

#include <cmath>

namespace sandlark::RouteFileReader {

namespace {

using namespace Qt::StringLiterals;

QString positionOf(const QXmlStreamReader& xml)
{
    // The reader counts columns from 0, people from 1.
    return u"line %1, column %2"_s.arg(xml.lineNumber()).arg(xml.columnNumber() + 1);
}

double degreesAttribute(const QXmlStreamReader& xml, QLatin1StringView name)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    const QStringView element = xml.name();
    if (!attributes.hasAttribute(name))
        throw RouteFileError::malformed(u"a <%1> without its \"%2\" attribute"_s.arg(element, name), positionOf(xml));
    const QStringView text = attributes.value(name);
    bool isNumber = false;
    const double value = text.trimmed().toDouble(&isNumber);
    if (!isNumber || !std::isfinite(value))
        throw RouteFileError::malformed(u"the \"%1\" of a <%2> is \"%3\", not a number"_s.arg(name, element, text),
                                        positionOf(xml));
    return value;
}

Coordinate readPoint(const QXmlStreamReader& xml)
{
    const Coordinate point{degreesAttribute(xml, "lat"_L1), degreesAttribute(xml, "lon"_L1)};
    if (std::abs(point.latitude) > 90)
        throw RouteFileError::coordinateOutOfRange(
            u"latitude %1"_s.arg(CoordinateFormatter::decimalString(point.latitude)), positionOf(xml));
    if (std::abs(point.longitude) > 180)
        throw RouteFileError::coordinateOutOfRange(
            u"longitude %1"_s.arg(CoordinateFormatter::decimalString(point.longitude)), positionOf(xml));
    return point;
}

} // namespace

Route readGpx(const QByteArray& bytes, WorkControl* control)
{
    QXmlStreamReader xml(bytes);
    QList<Coordinate> trackPoints;
    QList<Coordinate> routePoints;
    QList<Coordinate> waypoints;
    bool sawRoot = false;
    qint64 elements = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (control && ++elements % 65536 == 0) {
            control->checkpoint();
            control->setPercent(int(100 * xml.characterOffset() / std::max<qint64>(1, bytes.size())));
        }
        const QStringView name = xml.name();
        if (!sawRoot) {
            if (name != "gpx"_L1)
                throw RouteFileError::malformed(u"the document is <%1>, not <gpx>"_s.arg(name), positionOf(xml));
            sawRoot = true;
        } else if (name == "trkpt"_L1) {
            trackPoints.append(readPoint(xml));
        } else if (name == "rtept"_L1) {
            routePoints.append(readPoint(xml));
        } else if (name == "wpt"_L1) {
            waypoints.append(readPoint(xml));
        }
    }
    if (xml.hasError())
        throw RouteFileError::malformed(xml.errorString(), positionOf(xml));
    // The first part with enough points for a route; else the first with any tells how few it has.
    const QList<Coordinate>* const parts[] = {&trackPoints, &routePoints, &waypoints};
    for (const QList<Coordinate>* part : parts) {
        if (part->size() >= 2)
            return Route{*part};
    }
    for (const QList<Coordinate>* part : parts) {
        if (!part->isEmpty())
            throw RouteFileError::tooFewWaypoints(part->size());
    }
    throw RouteFileError::noUsablePoint(u"no track, route or waypoint"_s);
}

} // namespace sandlark::RouteFileReader
