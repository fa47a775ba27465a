/*
 * Draws the parts of a map view with QPainter: the base map from vector cells, then the marker,
 * compass, scale bar, place labels and lines of text. The base map goes from the viewport through
 * drawBase, which fills the water and sets up one transform per copy of the world, to drawLevel,
 * which picks the cells and borders in sight. The other functions work in the painter's own pixel
 * coordinates and mostly share drawTextWithHalo for their text. Nothing is kept between calls, and
 * changes to the painter's state are undone by save and restore.
 */
#include "map/MapPainter.h"

#include "map/MapScale.h"
#include "map/PlaceLabels.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace sandlark::MapPainter {

namespace {

const QColor systemBlue(0x00, 0x7A, 0xFF);

} // namespace

void drawTextWithHalo(QPainter& painter, const QRectF& rect, int flags, const QString& text, const MapStyle& style)
{
    // The text becomes an outline path so that it can be stroked and then filled. The metrics
    // align it within `rect`, and adding the ascent turns the top of the aligned box into the
    // baseline that addText expects.
    QPainterPath path;
    const QFontMetricsF metrics(painter.font());
    const QRectF bounds = metrics.boundingRect(rect, flags, text);
    path.addText(bounds.left(), bounds.top() + metrics.ascent(), painter.font(), text);
    painter.save();
    // The pen is centred on the outline, so 1.5 of its 3 pixels show outside the glyphs. The fill
    // has to come second, to cover the half that lies inside them.
    painter.setPen(QPen(style.halo, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.setPen(Qt::NoPen);
    // A bold painter font selects the strong colour, so callers choose the colour through the font
    // they set beforehand.
    painter.setBrush(painter.font().bold() ? style.strongText : style.text);
    painter.drawPath(path);
    painter.restore();
}

namespace {

// The cells of `level` that `seen` (within one copy of the world) touches, in rows and columns.
template <typename Visit> void forCellsIn(const BaseMap::Level& level, const QRectF& seen, Visit visit)
{
    // With 8 cells across and `seen` from 0.3 to 0.6, the columns run from floor(2.4) = 2 to
    // floor(4.8) = 4. Clamping handles a view that reaches past the world's edge, but it would
    // also turn a view wholly outside into an edge cell, so drawLevel rules that case out first.
    const int last = level.cellsAcross - 1;
    const int firstColumn = std::clamp(int(std::floor(seen.left() * level.cellsAcross)), 0, last);
    const int lastColumn = std::clamp(int(std::floor(seen.right() * level.cellsAcross)), 0, last);
    const int firstRow = std::clamp(int(std::floor(seen.top() * level.cellsAcross)), 0, last);
    const int lastRow = std::clamp(int(std::floor(seen.bottom() * level.cellsAcross)), 0, last);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            // A cell without data comes back as null and is passed over.
            if (const BaseMap::Cell* cell = level.cellAt(column, row))
                visit(*cell);
        }
    }
}

// One copy of the world: the land without antialiasing (cells meet without seams), then the coastlines and
// the borders antialiased over its edges.
void drawLevel(QPainter& painter, const BaseMap::Level& level, const QRectF& seen, const MapStyle& style)
{
    // A level without cells would give the clamps above an upper bound below their lower one. The
    // second test drops a copy that the view merely touches: a view ending exactly at x = 1 also
    // yields copy 1, seen with its right edge at 0.
    if (level.cellsAcross <= 0 || !seen.intersects(QRectF(0, 0, 1, 1)))
        return;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.land);
    forCellsIn(level, seen, [&painter](const BaseMap::Cell& cell) { painter.drawPath(cell.land); });

    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    // The painter is scaled so that the unit square spans the whole world, and an ordinary pen of
    // width 1 would be as wide as that world. A cosmetic pen keeps its width in pixels whatever
    // the scale.
    QPen coast(style.coast, 1);
    coast.setCosmetic(true);
    painter.setPen(coast);
    forCellsIn(level, seen, [&painter](const BaseMap::Cell& cell) {
        for (const QPolygonF& line : cell.coast)
            painter.drawPolyline(line);
    });
    QPen border(style.border, 1);
    border.setCosmetic(true);
    painter.setPen(border);
    // Borders belong to the level and not to its cells, so they are picked by their own bounds.
    for (const BaseMap::Line& line : level.borders) {
        if (line.bounds.intersects(seen))
            painter.drawPolyline(line.points);
    }
}

} // namespace

void drawBase(QPainter& painter, const QRectF& worldRect, double worldSize, const BaseMap* baseMap,
              const MapStyle& style)
{
    // The water is filled before any scaling, in pixels: a rectangle 0.25 worlds wide with a world
    // of 1024 pixels fills 256. Without a base map this fill is the whole picture.
    painter.fillRect(QRectF(QPointF(0, 0), worldRect.size() * worldSize), style.water);
    if (!baseMap)
        return;
    // The inverse of a world size that doubles with each zoom step: a world four times `tileSize`
    // wide gives zoom 2.
    const BaseMap::Level& level = baseMap->levelForZoom(std::log2(worldSize / MapViewport::tileSize));
    // For a view from x = 0.9 to 1.2 this draws copies 0 and 1. Copy 1 is shifted right by 1 - 0.9
    // = 0.1 worlds, and its visible part in its own coordinates runs from -0.1 to 0.2.
    for (int copy = int(std::floor(worldRect.left())); copy <= int(std::floor(worldRect.right())); ++copy) {
        // Starting from the painter's present transform keeps an offset set by the caller. Points
        // are translated first and scaled afterwards, so the translation is in worlds, not pixels.
        QTransform transform = painter.transform();
        transform.scale(worldSize, worldSize);
        transform.translate(copy - worldRect.left(), -worldRect.top());
        painter.save();
        painter.setTransform(transform);
        drawLevel(painter, level, worldRect.translated(-copy, 0), style);
        painter.restore();
    }
}

void drawBaseMap(QPainter& painter, const MapViewport& viewport, const BaseMap* baseMap, const MapStyle& style)
{
    drawBase(painter, viewport.visibleWorldRect(), viewport.worldSize(), baseMap, style);
}

void drawMarker(QPainter& painter, QPointF tip, const QString& title, const MapStyle& style)
{
    constexpr double radius = 14;
    // The disc's centre is 24 pixels above the tip, so with its radius of 14 the balloon reaches
    // 38 pixels up from the marked location.
    const QPointF center = tip - QPointF(0, 24);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath balloon;
    balloon.addEllipse(center, radius, radius);
    QPainterPath point;
    // The offsets 0.6 and 0.8 of the radius lie on the circle, since 0.36 + 0.64 = 1, so the point
    // grows out of the disc's edge at 8.4 pixels to either side.
    point.moveTo(center + QPointF(-radius * 0.6, radius * 0.8));
    point.lineTo(tip);
    point.lineTo(center + QPointF(radius * 0.6, radius * 0.8));
    point.closeSubpath();
    // Uniting the shapes leaves a single outline; drawn apart, the white edge would run across the
    // balloon where they overlap.
    balloon = balloon.united(point);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(systemBlue);
    painter.drawPath(balloon);

    // The "location.fill" arrow: a tip towards the north east and a notched tail.
    QPainterPath arrow;
    arrow.moveTo(center + QPointF(6.5, -6.5));
    arrow.lineTo(center + QPointF(-7, -1));
    arrow.lineTo(center + QPointF(-1, 1));
    arrow.lineTo(center + QPointF(1, 7));
    arrow.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(arrow);

    // The bold font also gives the title the strong text colour in drawTextWithHalo. Its box is
    // 200 pixels wide and centred on the tip, starting 2 pixels below it.
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(11);
    painter.setFont(font);
    drawTextWithHalo(painter, QRectF(tip.x() - 100, tip.y() + 2, 200, 16), Qt::AlignHCenter | Qt::AlignTop, title,
                     style);
    painter.restore();
}

void drawCompass(QPainter& painter, QPointF center, const MapStyle& style)
{
    constexpr double radius = 17;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(style.controlEdge, 1));
    painter.setBrush(style.controlFill);
    painter.drawEllipse(center, radius, radius);

    QPainterPath north;
    north.moveTo(center + QPointF(0, -13));
    north.lineTo(center + QPointF(4, -3));
    north.lineTo(center + QPointF(-4, -3));
    north.closeSubpath();
    QPainterPath south;
    south.moveTo(center + QPointF(0, 13));
    south.lineTo(center + QPointF(4, 3));
    south.lineTo(center + QPointF(-4, 3));
    south.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0x3B, 0x30));
    painter.drawPath(north);
    painter.setBrush(QColor(0x8E, 0x8E, 0x93));
    painter.drawPath(south);

    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(9);
    painter.setFont(font);
    painter.setPen(style.text);
    // The letter comes last because its box reaches 5 pixels above and below the centre, over the
    // bases of the triangles at 3 pixels.
    painter.drawText(QRectF(center.x() - 6, center.y() - 5, 12, 10), Qt::AlignCenter, QStringLiteral("N"));
    painter.restore();
}

// The label and the line take the same `origin` and can be drawn separately: the label's box
// covers the top 14 pixels, and the line places itself below.
void drawScaleBarLabel(QPainter& painter, QPointF origin, const QString& label, const MapStyle& style)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    drawTextWithHalo(painter, QRectF(origin.x(), origin.y(), 160, 14), Qt::AlignLeft | Qt::AlignTop, label, style);
    painter.restore();
}

void drawScaleBarLine(QPainter& painter, QPointF origin, const MapScaleBar& bar, const MapStyle& style)
{
    if (bar.pixels <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The line lies 17 pixels below the origin, and its end ticks run from 13 to 18.
    const double y = origin.y() + 17;
    const QPointF start(origin.x(), y);
    const QPointF end(origin.x() + bar.pixels, y);
    painter.setPen(QPen(style.halo, 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(start, end);
    // Flat caps make the dark line end exactly at the measured length, where round ones would
    // lengthen it. The halo beneath may stick out, as it carries no measure.
    painter.setPen(QPen(style.text, 2, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(start, end);
    painter.drawLine(start - QPointF(0, 4), start + QPointF(0, 1));
    painter.drawLine(end - QPointF(0, 4), end + QPointF(0, 1));
    painter.restore();
}

void drawScaleBar(QPainter& painter, QPointF origin, const MapViewport& viewport, const MapStyle& style)
{
    const MapScaleBar bar = MapScale::barFor(viewport.metersPerPixel(), scaleBarMaximumPixels);
    // barFor gives an empty bar when the scale is not a positive number; then the label is left
    // out as well.
    if (bar.pixels <= 0)
        return;
    drawScaleBarLabel(painter, origin, bar.label, style);
    drawScaleBarLine(painter, origin, bar, style);
}

void drawPlaceLabel(QPainter& painter, QPointF anchor, const QString& name, const QFont& font, const MapStyle& style)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(style.halo, 1));
    painter.setBrush(style.dot);
    painter.drawEllipse(anchor, PlaceLabels::dotRadius, PlaceLabels::dotRadius);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    // Centres the text's height on the dot: with an ascent of 10 and a descent of 2 the baseline
    // lies 4 pixels below the anchor, and the text reaches 6 pixels either way.
    const QPointF baseline(anchor.x() + PlaceLabels::textOffset,
                           anchor.y() + (metrics.ascent() - metrics.descent()) / 2);
    // The halo: the text in the halo colour around its place, far cheaper than stroking its outline.
    painter.setPen(style.halo);
    for (const QPointF offset : {QPointF(-1, -1), QPointF(0, -1), QPointF(1, -1), QPointF(-1, 0), QPointF(1, 0),
                                 QPointF(-1, 1), QPointF(0, 1), QPointF(1, 1)})
        painter.drawText(baseline + offset, name);
    // The text itself goes over the eight halo copies, so it must be drawn last.
    painter.setPen(font.bold() ? style.strongText : style.text);
    painter.drawText(baseline, name);
    painter.restore();
}

QString attributionText(const QString& tileServer)
{
    // The offline sources are named in either case; a tile server's attribution is put before them
    // with a middle dot between.
    const QString offline = QStringLiteral("Natural Earth, GeoNames");
    return tileServer.isEmpty() ? offline : tileServer + QStringLiteral(" \u00B7 ") + offline;
}

void drawAttribution(QPainter& painter, QPointF bottomLeft, const QString& tileServer, const MapStyle& style)
{
    painter.save();
    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);
    const QString text = attributionText(tileServer);
    // The text sits on the bottom edge of this box, at `bottomLeft`. The width of 1000 does not
    // clip, as the text is drawn as a path from its left edge.
    drawTextWithHalo(painter, QRectF(bottomLeft.x(), bottomLeft.y() - 12, 1000, 12),
                     Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, text, style);
    painter.restore();
}

void drawNote(QPainter& painter, QPointF topLeft, const QString& note, const MapStyle& style)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    drawTextWithHalo(painter, QRectF(topLeft.x(), topLeft.y(), 1000, 14),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, note, style);
    painter.restore();
}

} // namespace sandlark::MapPainter
