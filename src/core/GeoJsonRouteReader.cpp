#include "core/RouteFileReader.h"

#include "core/JsonPullReader.h"

#include <cmath>
#include <exception>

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

QString lineAndColumn(QByteArrayView bytes, qsizetype offset)
{
    const QByteArrayView before = bytes.first(std::min(offset, bytes.size()));
    const qsizetype line = before.count('\n') + 1;
    const qsizetype column = offset - (before.lastIndexOf('\n') + 1) + 1;
    return u"line %1, column %2"_s.arg(line).arg(column);
}

// What one GeoJSON object turned out to be.
struct Found {
    QString type;
    std::optional<Route> route;
};

// Reads the text in one pass without building a document: only the positions of the LineString being
// read are kept. A member may come before the "type" that says what it means, so a problem in it is
// held until the object's type is known and thrown only when it matters.
class GeoJsonStream {
public:
    GeoJsonStream(QByteArrayView bytes, WorkControl* control) : m_bytes(bytes), m_json(bytes), m_control(control) {}

    Route read()
    {
        const Found root = readObject({}, true);
        if (!m_json.finish())
            throwSyntaxError();
        if (root.route)
            return *root.route;
        if (root.type == "FeatureCollection"_L1)
            throw RouteFileError::noUsablePoint(u"no feature is a LineString"_s);
        throw RouteFileError::noUsablePoint(u"the geometry is not a LineString"_s);
    }

private:
    [[noreturn]] void throwSyntaxError()
    {
        throw RouteFileError::malformed(u"the text is not valid JSON"_s, lineAndColumn(m_bytes, m_json.offset()));
    }
    void check()
    {
        if (m_json.failed())
            throwSyntaxError();
    }
    void skip()
    {
        if (!m_json.skipValue())
            throwSyntaxError();
    }
    // Runs `read`, keeping the first RouteFileError it throws in `problem`; a syntax error goes on at once.
    template <typename Read> void holding(std::exception_ptr& problem, Read read)
    {
        try {
            read();
        } catch (const RouteFileError&) {
            if (m_json.failed())
                throw;
            if (!problem)
                problem = std::current_exception();
        }
    }

    Found readObject(const QString& path, bool root)
    {
        if (m_json.peek() != JsonPullReader::Kind::Object) {
            check();
            if (m_json.peek() == JsonPullReader::Kind::None)
                throwSyntaxError();
            skip();
            throw RouteFileError::malformed(u"expected an object"_s, path.isEmpty() ? u"$"_s : path);
        }
        m_json.enterObject();
        std::optional<QString> type;
        bool typeIsText = true;
        bool sawCoordinates = false;
        bool sawFeatures = false;
        QList<Coordinate> positions;
        std::exception_ptr problem;
        std::optional<Route> held;
        QByteArrayView key;
        while (m_json.nextKey(key)) {
            const auto wants = [&type](QLatin1StringView kind) { return !type || *type == kind; };
            if (key == "type") {
                QString text;
                if (m_json.peek() == JsonPullReader::Kind::String) {
                    m_json.readString(text);
                    type = text;
                } else {
                    typeIsText = false;
                    skip();
                }
            } else if (key == "coordinates" && wants("LineString"_L1)) {
                sawCoordinates = true;
                holding(problem, [&] { readPositions(member(path, "coordinates"_L1), positions); });
            } else if (key == "geometry" && wants("Feature"_L1)) {
                const QString geometryPath = member(path, "geometry"_L1);
                if (m_json.peek() == JsonPullReader::Kind::Null)
                    m_json.readNull();
                else
                    holding(problem, [&] { held = readObject(geometryPath, false).route; });
            } else if (key == "features" && root && wants("FeatureCollection"_L1)) {
                sawFeatures = true;
                holding(problem, [&] { held = readFeatures(); });
            } else {
                skip();
            }
            check();
        }
        check();
        if (!type || !typeIsText)
            throw RouteFileError::malformed(u"a GeoJSON object needs a \"type\" text"_s, member(path, "type"_L1));
        Found found{*type, std::nullopt};
        if (*type == "LineString"_L1) {
            const QString coordinatesPath = member(path, "coordinates"_L1);
            if (!sawCoordinates)
                throw RouteFileError::malformed(u"a LineString needs an array of positions"_s, coordinatesPath);
            if (problem)
                std::rethrow_exception(problem);
            if (positions.isEmpty())
                throw RouteFileError::noUsablePoint(u"the LineString at %1 is empty"_s.arg(coordinatesPath));
            if (positions.size() < 2)
                throw RouteFileError::tooFewWaypoints(positions.size());
            found.route = Route{std::move(positions)};
        } else if (*type == "Feature"_L1 || (root && *type == "FeatureCollection"_L1)) {
            if (*type == "FeatureCollection"_L1 && !sawFeatures && !problem)
                throw RouteFileError::malformed(u"a FeatureCollection needs an array of features"_s, u"features"_s);
            if (problem)
                std::rethrow_exception(problem);
            found.route = std::move(held);
        }
        return found;
    }

    // The first feature that is or holds a LineString; the rest is only checked to be JSON.
    std::optional<Route> readFeatures()
    {
        if (m_json.peek() != JsonPullReader::Kind::Array) {
            skip();
            throw RouteFileError::malformed(u"a FeatureCollection needs an array of features"_s, u"features"_s);
        }
        m_json.enterArray();
        std::optional<Route> found;
        std::exception_ptr problem;
        for (qsizetype i = 0; m_json.nextElement(); ++i) {
            if (found || problem) {
                skip();
                continue;
            }
            holding(problem, [&] {
                const Found feature = readObject(element(u"features"_s, i), false);
                if (feature.type == "LineString"_L1 || feature.type == "Feature"_L1)
                    found = feature.route;
            });
        }
        check();
        if (problem)
            std::rethrow_exception(problem);
        return found;
    }

    void readPositions(const QString& path, QList<Coordinate>& positions)
    {
        if (m_json.peek() != JsonPullReader::Kind::Array) {
            skip();
            throw RouteFileError::malformed(u"a LineString needs an array of positions"_s, path);
        }
        m_json.enterArray();
        std::exception_ptr problem;
        for (qsizetype i = 0; m_json.nextElement(); ++i) {
            if (problem) {
                skip();
                continue;
            }
            holding(problem, [&] { positions.append(readPosition(path, i)); });
            if (m_control && i % 65536 == 0) {
                m_control->checkpoint();
                m_control->setPercent(int(100 * m_json.offset() / std::max<qsizetype>(1, m_bytes.size())));
            }
        }
        check();
        if (problem)
            std::rethrow_exception(problem);
    }

    Coordinate readPosition(const QString& path, qsizetype index)
    {
        double numbers[2] = {0, 0};
        int count = 0;
        bool wellFormed = m_json.peek() == JsonPullReader::Kind::Array;
        if (!wellFormed) {
            skip();
        } else {
            m_json.enterArray();
            // Longitude, latitude, and an altitude (or more) that is ignored.
            while (m_json.nextElement()) {
                if (count < 2 && m_json.peek() == JsonPullReader::Kind::Number) {
                    m_json.readDouble(numbers[count++]);
                } else {
                    wellFormed = wellFormed && count >= 2;
                    skip();
                }
            }
            check();
        }
        if (!wellFormed || count < 2)
            throw RouteFileError::malformed(u"a position is [longitude, latitude]"_s, element(path, index));
        const Coordinate point{numbers[1], numbers[0]};
        if (std::abs(point.latitude) > 90)
            throw RouteFileError::coordinateOutOfRange(
                u"latitude %1"_s.arg(CoordinateFormatter::decimalString(point.latitude)), element(path, index));
        if (std::abs(point.longitude) > 180)
            throw RouteFileError::coordinateOutOfRange(
                u"longitude %1"_s.arg(CoordinateFormatter::decimalString(point.longitude)), element(path, index));
        return point;
    }

    QByteArrayView m_bytes;
    JsonPullReader m_json;
    WorkControl* m_control;
};

} // namespace

Route readGeoJson(const QByteArray& bytes, WorkControl* control)
{
    return GeoJsonStream(bytes, control).read();
}

} // namespace sandlark::RouteFileReader
