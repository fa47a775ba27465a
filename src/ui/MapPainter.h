#pragma once

#include "ui/BaseMap.h"
#include "ui/MapViewport.h"

#include <QPointF>
#include <QString>

class QPainter;

namespace sandlark::MapPainter {

// Water, then land with its coastline, repeated across 180° as often as the view needs.
void drawBaseMap(QPainter& painter, const MapViewport& viewport, const BaseMap* baseMap);
// A system-blue balloon whose tip is at `tip`, with a location arrow glyph and the title below.
void drawMarker(QPainter& painter, QPointF tip, const QString& title);
// A north arrow in a disc (the map is always north up).
void drawCompass(QPainter& painter, QPointF center);
// A round distance bar starting at `origin` (its top left).
void drawScaleBar(QPainter& painter, QPointF origin, const MapViewport& viewport);
void drawAttribution(QPainter& painter, QPointF bottomLeft);

} // namespace sandlark::MapPainter
