#pragma once

#include "core/Coordinate.h"
#include "core/WorkControl.h"

#include <QList>

// Thins out long tracks (Douglas-Peucker): the first and the last waypoint always stay, and every
// waypoint left out lies within the tolerance of the simplified path. The work grows as n log n even
// for tracks made to defeat the plain method (ties for the farthest point at every split): past a
// budget of that size, a split that would leave one side nearly whole is made at the middle instead.
namespace sandlark::RouteSimplifier {

// Keeps the waypoints needed so that no dropped one lies farther than `toleranceMetres` from the path.
// With `control`, counts its steps there and throws WorkCancelled once it is cancelled.
QList<Coordinate> simplify(const QList<Coordinate>& waypoints, double toleranceMetres,
                           WorkControl* control = nullptr);

struct Fitted {
    QList<Coordinate> waypoints;
    // The tolerance the waypoints were simplified with; 0 when nothing was dropped.
    double toleranceMetres = 0;
};

// The waypoints unchanged when there are at most `maxWaypoints` (at least 2); otherwise simplified with
// the smallest tolerance (to a tenth of a metre) that brings them within the limit. The splits are
// made once; each tolerance tried then only counts the waypoints it keeps.
Fitted fitWithin(const QList<Coordinate>& waypoints, qsizetype maxWaypoints, WorkControl* control = nullptr);

} // namespace sandlark::RouteSimplifier
