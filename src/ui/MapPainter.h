#pragma once

#include "ui/BaseMap.h"
#include "ui/MapScale.h"
#include "ui/MapViewport.h"

#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

namespace sandlark::MapPainter {

// Water, then land with its coastline, repeated across 180° as often as needed, for the world rectangle
// `worldRect` seen with the world `worldSize` pixels wide; the rectangle's top left goes to the painter's origin.
void drawBase(QPainter& painter, const QRectF& worldRect, double worldSize, const BaseMap* baseMap);
// The whole view drawn afresh: drawBase for what the viewport sees.
void drawBaseMap(QPainter& painter, const MapViewport& viewport, const BaseMap* baseMap);
// A system-blue balloon whose tip is at `tip`, with a location arrow glyph and the title below.
void drawMarker(QPainter& painter, QPointF tip, const QString& title);
// A north arrow in a disc (the map is always north up).
void drawCompass(QPainter& painter, QPointF center);
constexpr double scaleBarMaximumPixels = 100;
// A round distance bar starting at `origin` (its top left): its label above, then its line.
void drawScaleBar(QPainter& painter, QPointF origin, const MapViewport& viewport);
void drawScaleBarLabel(QPainter& painter, QPointF origin, const QString& label);
void drawScaleBarLine(QPainter& painter, QPointF origin, const MapScaleBar& bar);
// Plain text with a white halo, so that it reads on any background.
void drawTextWithHalo(QPainter& painter, const QRectF& rect, int flags, const QString& text);
void drawAttribution(QPainter& painter, QPointF bottomLeft);

} // namespace sandlark::MapPainter
