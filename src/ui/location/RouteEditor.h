#pragma once

#include <QObject>

#include <optional>

namespace sandlark {

class LocationMapView;
class RouteOverlay;
class WorkspaceCoordinator;

// Lets the user edit the route draft on the map while the overlay is shown: a press on a waypoint's handle
// drags that waypoint (the map does not pan), a right click on one removes it, and Backspace or Delete
// (the map having the focus) removes the last one. Every other press goes to the map as before, so a click
// elsewhere still reports a coordinate (which the panel adds as a waypoint).
class RouteEditor final : public QObject {
public:
    RouteEditor(LocationMapView& map, const RouteOverlay& overlay, WorkspaceCoordinator& coordinator,
                QObject* parent = nullptr);

    bool isDragging() const { return m_dragged.has_value(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LocationMapView& m_map;
    const RouteOverlay& m_overlay;
    WorkspaceCoordinator& m_coordinator;
    std::optional<qsizetype> m_dragged;
};

} // namespace sandlark
