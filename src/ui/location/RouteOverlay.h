#pragma once

#include "core/Coordinate.h"
#include "map/MapOverlay.h"

#include <QList>
#include <QPointF>

#include <optional>

namespace sandlark {

// The route drawn on the map: the draft as a line through round handles (the first one filled), the route
// the device travels as a line of its own while it differs from the draft, and the device's estimated
// position on it as a dot. Drawn only while shown.
class RouteOverlay final : public MapOverlay {
public:
    // How near (in pixels) to a handle a press picks it.
    static constexpr double handleRadius = 6;
    static constexpr double pickRadius = 10;

    void setShown(bool shown) { m_shown = shown; }
    bool isShown() const { return m_shown; }
    void setDraft(QList<Coordinate> waypoints) { m_draft = std::move(waypoints); }
    void setTravelled(QList<Coordinate> waypoints) { m_travelled = std::move(waypoints); }
    void setPosition(std::optional<Coordinate> position) { m_position = position; }

    const QList<Coordinate>& draft() const { return m_draft; }
    const std::optional<Coordinate>& position() const { return m_position; }

    // The draft's waypoint whose handle lies under the pixel (the topmost, the last drawn, first).
    std::optional<qsizetype> waypointAt(const MapViewport& viewport, QPointF pixel) const;

    void paint(QPainter& painter, const MapViewport& viewport) const override;

private:
    bool m_shown = false;
    QList<Coordinate> m_draft;
    QList<Coordinate> m_travelled;
    std::optional<Coordinate> m_position;
};

} // namespace sandlark
