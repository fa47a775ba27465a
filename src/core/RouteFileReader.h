#pragma once

#include "core/Route.h"
#include "core/RouteFileError.h"
#include "core/WorkControl.h"

#include <QByteArray>
#include <QString>

// Readers of route files. Each returns the waypoints in file order, or throws a RouteFileError that
// names the problem and where it is. Every waypoint is checked to be in range, and a route needs two.
namespace sandlark::RouteFileReader {

// Larger files are refused before they are read.
inline constexpr qint64 maxFileBytes = 64 * 1024 * 1024;

// With `control`, the readers tell there how far they have come and throw WorkCancelled once it is
// cancelled.

// GPX 1.0 or 1.1: its first usable part, each needing two points: the points of every track (all
// segments, in order); else those of the routes; else the waypoints.
Route readGpx(const QByteArray& bytes, WorkControl* control = nullptr);
// A GeoJSON LineString: the geometry itself, a Feature holding one, or the first such Feature of a
// FeatureCollection. Positions are longitude first; an altitude is ignored. Read in one pass without
// building a document: what is kept is the positions of the line (UTF-8; UTF-16 is converted first).
Route readGeoJson(const QByteArray& bytes, WorkControl* control = nullptr);
// By the file's extension (.gpx; .geojson or .json), else by its first character ('<' or '{') in
// UTF-8 or UTF-16 (told by its byte order mark, or by the zero bytes of a text without one).
Route read(const QByteArray& bytes, const QString& fileName, WorkControl* control = nullptr);
// Reads the file and then its route. Blocks on the file: call it off the UI thread. With `control`,
// tells there how far it has come and throws WorkCancelled once it is cancelled.
Route readFile(const QString& path, WorkControl* control = nullptr);

} // namespace sandlark::RouteFileReader
