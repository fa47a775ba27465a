/*
 * Sees the map's events before the map does and turns those that concern waypoints into
 * coordinator calls. The overlay is only read: it tells how many waypoints there are and which one
 * lies under the pointer. A left press on a handle stores its index in m_dragged, and mouse moves
 * then go to that waypoint until the left button is released. Returning true keeps an event from
 * the map.
 */
#include "ui/location/RouteEditor.h"

#include "app/WorkspaceCoordinator.h"
#include "ui/location/LocationMapView.h"
#include "ui/location/RouteOverlay.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace sandlark {

RouteEditor::RouteEditor(LocationMapView& map, const RouteOverlay& overlay, WorkspaceCoordinator& coordinator,
                         QObject* parent)
    : QObject(parent), m_map(map), m_overlay(overlay), m_coordinator(coordinator)
{
    m_map.installEventFilter(this);
}

bool RouteEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_map)
        return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const qsizetype count = m_overlay.draft().size();
        if ((key != Qt::Key_Backspace && key != Qt::Key_Delete) || count == 0 || !m_overlay.isShown())
            return false;
        m_coordinator.removeRouteWaypoint(count - 1);
        return true;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPointF position = mouse->position();

    // This comes before the picking, so a drag goes on even when the pointer leaves the handle.
    // Presses and releases of other buttons are swallowed without ending it.
    if (m_dragged) {
        if (type == QEvent::MouseMove)
            m_coordinator.moveRouteWaypoint(*m_dragged, m_map.viewport().coordinateAt(position));
        else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
            m_dragged.reset();
        return true;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
        return false;
    const std::optional<qsizetype> picked = m_overlay.waypointAt(m_map.viewport(), position);
    if (!picked)
        return false;
    if (mouse->button() == Qt::RightButton)
        m_coordinator.removeRouteWaypoint(*picked);
    else if (mouse->button() == Qt::LeftButton && type == QEvent::MouseButtonPress)
        m_dragged = picked;
    return true;
}

} // namespace sandlark
