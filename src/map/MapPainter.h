#pragma once

#include "map/BaseMap.h"
#include "map/MapScale.h"
#include "map/MapStyle.h"
#include "map/MapViewport.h"

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

namespace sandlark::MapPainter {

// Water, then land with its coastline, repeated across 180° as often as needed, for the world rectangle
// `worldRect` seen with the world `worldSize` pixels wide; the rectangle's top left goes to the painter's origin.
void drawBase(QPainter& painter, const QRectF& worldRect, double worldSize, const BaseMap* baseMap,
              const MapStyle& style = MapStyle::light());
// The whole view drawn afresh: drawBase for what the viewport sees.
void drawBaseMap(QPainter& painter, const MapViewport& viewport, const BaseMap* baseMap,
                 const MapStyle& style = MapStyle::light());
// A system-blue balloon whose tip is at `tip`, with a location arrow glyph and the title below.
void drawMarker(QPainter& painter, QPointF tip, const QString& title, const MapStyle& style = MapStyle::light());
// A north arrow in a disc (the map is always north up).
void drawCompass(QPainter& painter, QPointF center, const MapStyle& style = MapStyle::light());
constexpr double scaleBarMaximumPixels = 100;
// A round distance bar starting at `origin` (its top left): its label above, then its line.
void drawScaleBar(QPainter& painter, QPointF origin, const MapViewport& viewport,
                  const MapStyle& style = MapStyle::light());
void drawScaleBarLabel(QPainter& painter, QPointF origin, const QString& label,
                       const MapStyle& style = MapStyle::light());
void drawScaleBarLine(QPainter& painter, QPointF origin, const MapScaleBar& bar,
                      const MapStyle& style = MapStyle::light());
// Plain text with a halo, so that it reads on any background.
void drawTextWithHalo(QPainter& painter, const QRectF& rect, int flags, const QString& text,
                      const MapStyle& style = MapStyle::light());
// A place's dot at `anchor` and its name to the right of it, in `font`, as plain text with a halo.
void drawPlaceLabel(QPainter& painter, QPointF anchor, const QString& name, const QFont& font,
                    const MapStyle& style = MapStyle::light());
// The names of the map's sources: the offline data's, after `tileServer`'s attribution if there is one.
QString attributionText(const QString& tileServer = {});
// attributionText at the bottom left, as plain text.
void drawAttribution(QPainter& painter, QPointF bottomLeft, const QString& tileServer = {},
                     const MapStyle& style = MapStyle::light());
// A short quiet line of text (a note about the map) with its top left at `topLeft`.
void drawNote(QPainter& painter, QPointF topLeft, const QString& note, const MapStyle& style = MapStyle::light());

} // namespace sandlark::MapPainter
