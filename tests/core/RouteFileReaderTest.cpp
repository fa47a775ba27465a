/*
 * Checks that route files turn into the right waypoints, and that unusable files raise a
 * RouteFileError with a fitting kind, place and text. Two tables drive this: each row holds the
 * bytes, a file name and the outcome, and a loop passes the rows to RouteFileReader::read. The gpx
 * and utf16 helpers build bytes for the rows. Two further tests cover readFile, which takes a path
 * and also reports missing or oversized files, and the memory that read takes for a GeoJSON line
 * of two million positions.
 */
#include "core/RouteFileReader.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <sys/resource.h>

using namespace sandlark;
using Kind = RouteFileError::Kind;

namespace {

// Coordinate puts latitude first, while GeoJSON positions put longitude first. So [2.1686,41.3874]
// in a GeoJSON row must come out as {41.3874, 2.1686}.
const QList<Coordinate> twoPoints{{41.3874, 2.1686}, {41.39, 2.17}};

QByteArray gpx(const QByteArray& body)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
)" + body + "\n</gpx>\n";
}

// The text in UTF-16, with or without a byte order mark.
QByteArray utf16(const QByteArray& text, QStringConverter::Encoding encoding, bool withMark)
{
    QStringEncoder encoder(encoding, withMark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder(QString::fromUtf8(text));
}

QByteArray utf16Gpx(const QByteArray& body)
{
    // The declaration has to name the encoding the bytes will have. It is replaced before utf16()
    // runs, because afterwards a zero byte sits beside each ASCII character and the search text
    // would no longer match.
    return gpx(body).replace("encoding=\"UTF-8\"", "encoding=\"UTF-16\"");
}

struct GoodFile {
    const char* name;
    QByteArray bytes;
    // An ending such as .geojson or .gpx, in capitals too, settles the format. With names such as
    // download, track.txt or export the reader has to go by the bytes.
    QString fileName;
    QList<Coordinate> waypoints;
};

struct BrokenFile {
    const char* name;
    QByteArray bytes;
    QString fileName;
    Kind kind;
    QString where;
    // A part of the description that names the problem.
    QString problem;
};

} // namespace

TEST(RouteFileReader, ReadsTheWaypointsOfGoodFiles)
{
    // The GPX rows fix an order of preference: track, then route, then loose waypoints, whatever
    // their order in the file. A kind with fewer than two points is passed over: with a track of
    // one point (9, 9) and a route of two, the route is read. In GeoJSON the type may follow the
    // coordinates, so the "x" inside the MultiPoint of the last row must not fail the file before
    // the reader knows that this geometry is skipped.
    const GoodFile cases[] = {
        {"GPX track over two segments",
         gpx(R"(<trk><name>Ride</name><trkseg><trkpt lat="41.3874" lon="2.1686"><ele>12</ele></trkpt></trkseg>
                <trkseg><trkpt lat="41.39" lon="2.17"/><trkpt lat=" -33.5 " lon="151"/></trkseg></trk>)"),
         "ride.gpx",
         {{41.3874, 2.1686}, {41.39, 2.17}, {-33.5, 151}}},
        {"GPX track wins over route and waypoints",
         gpx(R"(<wpt lat="1" lon="1"/><rte><rtept lat="2" lon="2"/><rtept lat="3" lon="3"/></rte>
                <trk><trkseg><trkpt lat="41.3874" lon="2.1686"/><trkpt lat="41.39" lon="2.17"/></trkseg></trk>)"),
         "mixed.gpx", twoPoints},
        {"GPX route wins over waypoints",
         gpx(R"(<wpt lat="1" lon="1"/><rte><rtept lat="41.3874" lon="2.1686"/><rtept lat="41.39" lon="2.17"/></rte>)"),
         "route.gpx", twoPoints},
        {"GPX waypoints alone, GPX 1.0 namespace, limits included",
         R"(<gpx version="1.0" xmlns="http://www.topografix.com/GPX/1/0"><wpt lat="90" lon="-180"/>
            <wpt lat="-90" lon="180"/></gpx>)",
         "places.GPX",
         {{90, -180}, {-90, 180}}},
        {"GeoJSON LineString geometry, altitude ignored",
         R"({"type":"LineString","coordinates":[[2.1686,41.3874,12],[2.17,41.39]]})", "line.geojson", twoPoints},
        {"GeoJSON Feature",
         R"({"type":"Feature","properties":{},"geometry":{"type":"LineString","coordinates":[[2.1686,41.3874],[2.17,41.39]]}})",
         "feature.json", twoPoints},
        {"GeoJSON FeatureCollection: the first LineString",
         R"({"type":"FeatureCollection","features":[
              {"type":"Feature","geometry":{"type":"Point","coordinates":[0,0]}},
              {"type":"Feature","geometry":null},
              {"type":"Feature","geometry":{"type":"LineString","coordinates":[[2.1686,41.3874],[2.17,41.39]]}},
              {"type":"Feature","geometry":{"type":"LineString","coordinates":[[5,5],[6,6]]}}]})",
         "collection.geojson", twoPoints},
        {"detected by content: GPX with a byte-order mark",
         "\xEF\xBB\xBF" + gpx(R"(<rte><rtept lat="41.3874" lon="2.1686"/><rtept lat="41.39" lon="2.17"/></rte>)"),
         "download", twoPoints},
        {"detected by content: GeoJSON",
         "\n  {\"type\":\"LineString\",\"coordinates\":[[2.1686,41.3874],[2.17,41.39]]}", "track.txt", twoPoints},
        {"GPX a one-point track gives way to a route",
         gpx(R"(<trk><trkseg><trkpt lat="9" lon="9"/></trkseg></trk>
                <rte><rtept lat="41.3874" lon="2.1686"/><rtept lat="41.39" lon="2.17"/></rte>)"),
         "mixed.gpx", twoPoints},
        {"GPX one-point track and route give way to the waypoints",
         gpx(R"(<wpt lat="41.3874" lon="2.1686"/><wpt lat="41.39" lon="2.17"/><rte><rtept lat="8" lon="8"/></rte>
                <trk><trkseg><trkpt lat="9" lon="9"/></trkseg></trk>)"),
         "mixed.gpx", twoPoints},
        {"detected by content: UTF-16 GPX with a byte order mark",
         utf16(utf16Gpx(R"(<rte><rtept lat="41.3874" lon="2.1686"/><rtept lat="41.39" lon="2.17"/></rte>)"),
               QStringConverter::Utf16LE, true),
         "export", twoPoints},
        {"detected by content: UTF-16 GeoJSON without a byte order mark",
         utf16(R"({"type":"LineString","coordinates":[[2.1686,41.3874],[2.17,41.39]]})", QStringConverter::Utf16BE,
               false),
         "export", twoPoints},
        {"UTF-16 GeoJSON by its name",
         utf16(R"({"type":"LineString","coordinates":[[2.1686,41.3874],[2.17,41.39]]})", QStringConverter::Utf16LE,
               true),
         "line.geojson", twoPoints},
        {"GeoJSON members in any order, other geometries skipped",
         R"({"features":[{"geometry":{"coordinates":[[1,2],[3,"x"]],"type":"MultiPoint"},"type":"Feature"},
              {"geometry":{"coordinates":[[2.1686,41.3874],[2.17,41.39]],"type":"LineString"},"type":"Feature"}],
             "type":"FeatureCollection"})",
         "collection.geojson", twoPoints},
    };
    for (const auto& c : cases) {
        try {
            EXPECT_EQ(RouteFileReader::read(c.bytes, c.fileName).waypoints, c.waypoints) << c.name;
        } catch (const RouteFileError& error) {
            // Caught inside the loop, so a row that throws is reported by name and the rows after
            // it still run.
            ADD_FAILURE() << c.name << ": " << error.description().toStdString();
        }
    }
}

TEST(RouteFileReader, RefusesBrokenFilesNamingTheProblemAndWhereItIs)
{
    const BrokenFile cases[] = {
        {"GPX not well-formed", "<gpx>\n  <trk><trkseg>\n  <trkpt lat=\"1\" lon=\"2\">\n</trkseg></trk></gpx>",
         "bad.gpx", Kind::malformed, "line 4, column 10", "Opening and ending tag mismatch"},
        {"GPX truncated", gpx("<trk><trkseg><trkpt lat=\"1\" lon=\"2\"/>").left(120), "cut.gpx", Kind::malformed,
         "line 3", ""},
        {"not GPX at all", "<kml><Placemark/></kml>", "x.gpx", Kind::malformed, "line 1, column 6", "<kml>"},
        {"GPX point without lon", gpx("<wpt lat=\"1\"/>\n<wpt lat=\"2\" lon=\"3\"/>"), "a.gpx", Kind::malformed,
         "line 3, column 15", "a <wpt> without its \"lon\" attribute"},
        {"GPX latitude not a number", gpx("<rte><rtept lat=\"north\" lon=\"2\"/></rte>"), "a.gpx", Kind::malformed,
         "line 3, column 34", "the \"lat\" of a <rtept> is \"north\", not a number"},
        {"GPX latitude out of range",
         gpx("<trk><trkseg><trkpt lat=\"1\" lon=\"2\"/>\n<trkpt lat=\"90.5\" lon=\"2\"/>"
             "</trkseg></trk>"),
         "a.gpx", Kind::coordinateOutOfRange, "line 4, column 28", "latitude 90.5"},
        {"GPX longitude out of range", gpx("<wpt lat=\"1\" lon=\"-180.25\"/><wpt lat=\"1\" lon=\"2\"/>"), "a.gpx",
         Kind::coordinateOutOfRange, "line 3, column 29", "longitude -180.25"},
        {"GPX with no point", gpx("<metadata><name>Empty</name></metadata><trk><trkseg/></trk>"), "a.gpx",
         Kind::noUsablePoint, "", "no track, route or waypoint"},
        {"GPX with one point", gpx("<trk><trkseg><trkpt lat=\"1\" lon=\"2\"/></trkseg></trk>"), "a.gpx",
         Kind::tooFewWaypoints, "", "the file holds 1."},
        {"JSON syntax error", "{\"type\":\"LineString\",\n \"coordinates\": [[1,2],,]}", "a.geojson", Kind::malformed,
         "line 2, column 24", ""},
        {"JSON that is not an object", "[[1,2],[3,4]]", "a.geojson", Kind::malformed, "$", "expected an object"},
        {"GeoJSON without type", "{\"coordinates\":[[1,2],[3,4]]}", "a.geojson", Kind::malformed, "type", "\"type\""},
        {"GeoJSON position with a text", R"({"type":"LineString","coordinates":[[1,2],[3,"4"]]})", "a.geojson",
         Kind::malformed, "coordinates[1]", "[longitude, latitude]"},
        {"GeoJSON coordinates not an array", R"({"type":"LineString","coordinates":{"a":1}})", "a.geojson",
         Kind::malformed, "coordinates", "array of positions"},
        {"GeoJSON latitude out of range",
         R"({"type":"FeatureCollection","features":[{"type":"Feature","geometry":{"type":"LineString",
            "coordinates":[[1,2],[3,-95]]}}]})",
         "a.geojson", Kind::coordinateOutOfRange, "features[0].geometry.coordinates[1]", "latitude -95.0"},
        {"GeoJSON feature not an object", R"({"type":"FeatureCollection","features":[3]})", "a.geojson",
         Kind::malformed, "features[0]", "expected an object"},
        {"GeoJSON Point", R"({"type":"Point","coordinates":[1,2]})", "a.geojson", Kind::noUsablePoint, "",
         "not a LineString"},
        {"GeoJSON collection without a line", R"({"type":"FeatureCollection","features":[]})", "a.geojson",
         Kind::noUsablePoint, "", "no feature is a LineString"},
        {"GeoJSON empty line", R"({"type":"LineString","coordinates":[]})", "a.geojson", Kind::noUsablePoint, "",
         "coordinates is empty"},
        {"GeoJSON single position", R"({"type":"LineString","coordinates":[[1,2]]})", "a.geojson",
         Kind::tooFewWaypoints, "", "the file holds 1."},
        {"neither format", "lat,lon\n1,2\n3,4\n", "points.csv", Kind::unknownFormat, "", "neither GPX nor GeoJSON"},
        {"empty file", "", "nothing", Kind::unknownFormat, "", ""},
    };
    for (const auto& c : cases) {
        try {
            RouteFileReader::read(c.bytes, c.fileName);
            ADD_FAILURE() << c.name << ": read without error";
        } catch (const RouteFileError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.name << ": " << error.description().toStdString();
            // A place from the table matches as a prefix, but an empty one demands an empty place,
            // so a whole-file problem such as noUsablePoint must not claim a line.
            EXPECT_TRUE(c.where.isEmpty() ? error.where().isEmpty() : error.where().startsWith(c.where))
                << c.name << ": " << error.where().toStdString();
            EXPECT_TRUE(error.description().contains(c.problem)) << c.name << ": " << error.description().toStdString();
            if (!c.where.isEmpty()) {
                // The description must contain the full place that where() returns, not just the
                // prefix from the table.
                EXPECT_TRUE(error.description().contains(error.where())) << c.name;
            }
        }
    }
}

TEST(RouteFileReader, ReadFileRefusesMissingAndOversizedFiles)
{
    // Removes itself and its files when the test ends, also when a failed ASSERT leaves the
    // function early.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    try {
        RouteFileReader::readFile(folder.filePath("missing.gpx"));
        ADD_FAILURE() << "a missing file was read";
    } catch (const RouteFileError& error) {
        EXPECT_EQ(error.kind(), Kind::unreadableFile);
        EXPECT_TRUE(error.description().startsWith("The route file could not be opened: "));
    }
    QFile big(folder.filePath("big.gpx"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte over the limit. resize sets the length without the test having to write the
    // content.
    ASSERT_TRUE(big.resize(RouteFileReader::maxFileBytes + 1));
    big.close();
    try {
        RouteFileReader::readFile(big.fileName());
        ADD_FAILURE() << "an oversized file was read";
    } catch (const RouteFileError& error) {
        EXPECT_EQ(error.kind(), Kind::unreadableFile);
    }
    QFile good(folder.filePath("good.geojson"));
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    good.write(R"({"type":"LineString","coordinates":[[2.1686,41.3874],[2.17,41.39]]})");
    // Closing writes out what QFile still buffers; readFile opens the path anew and could
    // otherwise find an incomplete file.
    good.close();
    EXPECT_EQ(RouteFileReader::readFile(good.fileName()).waypoints, twoPoints);
}

namespace {

// The most memory this process has held so far, in bytes.
qint64 peakMemory()
{
    rusage usage{};
    // ru_maxrss is a high-water mark that never falls, so memory that raised the peak still shows
    // in a later call even if it has been freed by then.
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024; // kilobytes on Linux
}

} // namespace

// A document of a few million positions would take many times its size as a tree of values.
TEST(RouteFileReader, ALargeGeoJsonLineTakesAFewTimesTheFileInMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer keeps freed memory aside, so the peak says nothing of the reader";
#endif
    const qsizetype positions = 2'000'000;
    QByteArray text = R"({"type":"Feature","properties":{"name":"long"},"geometry":{"type":"LineString","coordinates":[)";
    // A position with its comma takes 19 bytes, as in ",[2.00000,41.00000]", so 24 apiece leaves
    // room for the whole text. Growing step by step would hold two copies at times and raise the
    // peak before the reader even starts.
    text.reserve(positions * 24);
    for (qsizetype i = 0; i < positions; ++i) {
        if (i > 0)
            text += ',';
        text += '[' + QByteArray::number(2 + double(i % 1000) / 1000, 'f', 5) + ',' +
                QByteArray::number(41 + double(i % 777) / 1000, 'f', 5) + ']';
    }
    text += "]}}";
    // Taken once the text is complete, so that the text itself is not charged to the reader.
    const qint64 before = peakMemory();

    const Route route = RouteFileReader::read(text, QStringLiteral("long.geojson"));

    EXPECT_EQ(route.waypoints.size(), positions);
    // Written longitude first, compared latitude first. For the last index, 1999999, the
    // remainders are 1 for 777 and 999 for 1000, which gives {41.001, 2.999}.
    EXPECT_EQ(route.waypoints.last(), (Coordinate{41 + double((positions - 1) % 777) / 1000, 2 + double((positions - 1) % 1000) / 1000}));
    // The text is about 38 million bytes, so the peak may rise by about 152 million, or 76 bytes
    // per position, the waypoint list included.
    EXPECT_LT(peakMemory() - before, 4 * text.size()) << "file of " << text.size() << " bytes";
}
