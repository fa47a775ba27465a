#pragma once

#include "core/Coordinate.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace sandlark {

// The extent of a visible region in degrees.
struct MapSpan {
    double latitudeDelta = 0;
    double longitudeDelta = 0;
    bool operator==(const MapSpan&) const = default;
};

// What part of the world a map of a given size shows, in the Web Mercator projection, north up.
//
// World points are the projection normalised to the unit square: x from 0 (180° W) to 1 (180° E),
// y from 0 (the northern limit, about 85.05° N) to 1 (the southern limit). The zoom level is the base-2
// logarithm of the world's width in pixels over 256. Longitudes wrap around; latitudes are kept
// within the projection's limits, and the centre is kept so that no space beyond a pole is shown
// whenever the world is taller than the view.
class MapViewport {
public:
    static constexpr double tileSize = 256;
    static constexpr double minimumZoom = 0;
    static constexpr double maximumZoom = 19;
    static constexpr double maximumLatitude = 85.0511287798066;
    // How far (in pixels) the pointer may move between press and release for a click, not a drag.
    static constexpr double clickSlop = 4;

    MapViewport() = default;
    MapViewport(QSizeF size, Coordinate center, double zoom);

    static QPointF project(const Coordinate& coordinate);
    // Longitude normalised to [-180, 180), latitude clamped to the projection's limits.
    static Coordinate unproject(const QPointF& worldPoint);
    static bool isClick(const QPointF& press, const QPointF& release);

    QSizeF size() const { return m_size; }
    void setSize(QSizeF size);
    Coordinate center() const { return unproject(m_center); }
    QPointF centerWorldPoint() const { return m_center; }
    void setCenter(const Coordinate& center);
    void setCenterWorldPoint(QPointF worldPoint);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // The world's width (and height) in pixels at the current zoom.
    double worldSize() const;

    // The pixel where a coordinate appears, taking the copy of the world nearest to the centre.
    QPointF pointFor(const Coordinate& coordinate) const;
    Coordinate coordinateAt(const QPointF& point) const;
    // The world rectangle seen by the view (x may go beyond 0..1 when the view crosses 180°).
    QRectF visibleWorldRect() const;

    MapSpan span() const;
    // Centres on `center` with the largest zoom at which the whole span is visible.
    void setRegion(const Coordinate& center, const MapSpan& span);
    // Moves the content by `pixels`, as a drag does.
    void panBy(QPointF pixels);
    // Changes the zoom by `levels`, keeping the coordinate under `anchor` where it is.
    void zoomBy(double levels, QPointF anchor);
    // Same zoom, new centre.
    MapViewport recentredOn(const Coordinate& center) const;
    // Ground distance of one pixel at the centre's latitude.
    double metersPerPixel() const;

    bool operator==(const MapViewport&) const = default;

private:
    void clampCenter();

    QSizeF m_size;
    QPointF m_center{0.5, 0.5};
    double m_zoom = minimumZoom;
};

} // namespace sandlark
