#pragma once

#include "core/Coordinate.h"

#include <QList>

// Thins out long tracks (Douglas-Peucker): the first and the last waypoint always stay, and every
// waypoint left out lies within the tolerance of the simplified path.
namespace sandlark::RouteSimplifier {

// Keeps the waypoints needed so that no dropped one lies farther than `toleranceMetres` from the path.
QList<Coordinate> simplify(const QList<Coordinate>& waypoints, double toleranceMetres);

struct Fitted {
    QList<Coordinate> waypoints;
    // The tolerance the waypoints were simplified with; 0 when nothing was dropped.
    double toleranceMetres = 0;
};

// The waypoints unchanged when there are at most `maxWaypoints` (at least 2); otherwise simplified with
// the smallest tolerance (to a tenth of a metre) that brings them within the limit.
Fitted fitWithin(const QList<Coordinate>& waypoints, qsizetype maxWaypoints);

} // namespace sandlark::RouteSimplifier
