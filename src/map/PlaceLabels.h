#pragma once

#include "map/MapPlaces.h"
#include "map/MapViewport.h"

#include <QList>
#include <QPointF>
#include <QRectF>

#include <functional>

namespace sandlark {

// One place label as it lies in a view: a dot at the place, its name to the right of it.
struct PlaceLabel {
    qsizetype place = 0; // index in MapPlaces::all()
    QPointF anchor;      // the place's pixel in the view
    QRectF rect;         // dot and text, in view pixels
    bool major = false;  // a large city, named in bold
    bool operator==(const PlaceLabel&) const = default;
};

// Which places a view labels and where: the larger places first, only those large enough for the zoom, and
// never two labels that overlap (nor come closer than `padding`).
namespace PlaceLabels {

constexpr double height = 14;
constexpr double dotRadius = 2.5;
constexpr double textOffset = 6; // from the place to the start of its name
constexpr double padding = 3;
constexpr int maximumLabels = 60;
constexpr quint32 majorPopulation = 1'000'000;

// The smallest population labelled at a zoom: large cities on the world map, towns at city scale.
quint32 minimumPopulationFor(double zoom);
// The rectangle of a label whose name is `textWidth` pixels wide, for a place at `anchor`.
QRectF labelRect(QPointF anchor, double textWidth);
// The labels of a view, largest place first. `textWidth` gives the width in pixels of a place's name (bold
// for a major one); no label lies over `keepClear` (the map's controls, say).
QList<PlaceLabel> layout(const MapPlaces& places, const MapViewport& viewport,
                         const std::function<double(const MapPlace&, bool major)>& textWidth,
                         const QList<QRectF>& keepClear = {});

} // namespace PlaceLabels

} // namespace sandlark
