/*
 * Paints the route and finds the waypoint under a pixel, both by converting coordinates through
 * the viewport given with the call. No pixel positions are kept, so a moved or zoomed map needs no
 * update here.
 */
#include "ui/location/RouteOverlay.h"

#include "ui/widgets/SemanticColors.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPath>

namespace sandlark {

namespace {

// The line through the waypoints, each leg drawn to the nearest copy of the world from the one before, so
// that a route across the 180th meridian stays one short line.
QPainterPath pathThrough(const MapViewport& viewport, const QList<Coordinate>& waypoints)
{
    QPainterPath path;
    if (waypoints.isEmpty())
        return path;
    QPointF previous = viewport.pointFor(waypoints.first());
    path.moveTo(previous);
    const double world = viewport.worldSize();
    for (qsizetype i = 1; i < waypoints.size(); ++i) {
        QPointF next = viewport.pointFor(waypoints[i]);
        // For a world 1000 wide, a leg from x = 990 to x = 10 is 980 long, more than half the
        // world, so the second loop moves its end to 1010 and the leg becomes 20 long.
        while (next.x() - previous.x() > world / 2)
            next.rx() -= world;
        while (previous.x() - next.x() > world / 2)
            next.rx() += world;
        path.lineTo(next);
        // The shifted point is kept, so the next leg continues from the copy of the world where
        // this one ended.
        previous = next;
    }
    return path;
}

void strokeRoute(QPainter& painter, const QPainterPath& path, const QColor& colour, Qt::PenStyle style)
{
    painter.setBrush(Qt::NoBrush);
    // The white line is 6 wide and the coloured one 3, which leaves a 1.5 wide edge on each side.
    painter.setPen(QPen(QColor(255, 255, 255, 220), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.setPen(QPen(colour, 3, style, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
}

} // namespace

std::optional<qsizetype> RouteOverlay::waypointAt(const MapViewport& viewport, QPointF pixel) const
{
    if (!m_shown)
        return std::nullopt;
    // Runs backwards because paint draws later handles over earlier ones. The pick radius is
    // larger than the handle's, 10 against 6, so a near miss still picks.
    for (qsizetype i = m_draft.size() - 1; i >= 0; --i) {
        if (QLineF(viewport.pointFor(m_draft[i]), pixel).length() <= pickRadius)
            return i;
    }
    return std::nullopt;
}

void RouteOverlay::paint(QPainter& painter, const MapViewport& viewport) const
{
    if (!m_shown)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn before the draft, so the draft's line lies on top where the two meet.
    if (!m_travelled.isEmpty() && m_travelled != m_draft)
        strokeRoute(painter, pathThrough(viewport, m_travelled), SemanticColors::blue(), Qt::DashLine);
    strokeRoute(painter, pathThrough(viewport, m_draft), SemanticColors::accent(), Qt::SolidLine);
    for (qsizetype i = 0; i < m_draft.size(); ++i) {
        painter.setPen(QPen(SemanticColors::accent(), 2));
        painter.setBrush(i == 0 ? SemanticColors::accent() : QColor(Qt::white));
        painter.drawEllipse(viewport.pointFor(m_draft[i]), handleRadius, handleRadius);
    }
    if (m_position) {
        painter.setPen(QPen(Qt::white, 3));
        painter.setBrush(SemanticColors::blue());
        painter.drawEllipse(viewport.pointFor(*m_position), 7.0, 7.0);
    }
    painter.restore();
}

} // namespace sandlark
