/*
 * Converts between coordinates, world points in the unit square and view pixels, and moves or
 * zooms the view. Its state is a size, a centre held as a world point, and a zoom; a pixel
 * distance divided by worldSize() is a world distance, and the methods go back and forth by that
 * ratio. Changes of size, centre or zoom end in clampCenter(), because the permitted centre
 * depends on both the zoom and the view's height.
 */
#include "map/MapViewport.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace sandlark {

namespace {

constexpr double earthRadiusMeters = 6378137.0;

// Uses floor rather than a truncating remainder so that negative input wraps upwards: -0.25 gives
// 0.75.
double wrapUnit(double x)
{
    return x - std::floor(x);
}

// The y of the world point for a latitude, in the unit square.
double projectLatitude(double latitude)
{
    const double clamped = std::clamp(latitude, -MapViewport::maximumLatitude, MapViewport::maximumLatitude);
    const double radians = clamped * std::numbers::pi / 180.0;
    // The logarithm runs to infinity at the poles, hence the clamp above. At the equator the
    // tangent is 1 and its logarithm 0, giving 0.5; northern latitudes give smaller values.
    return 0.5 - std::log(std::tan(std::numbers::pi / 4 + radians / 2)) / (2 * std::numbers::pi);
}

double unprojectLatitude(double y)
{
    const double clamped = std::clamp(y, 0.0, 1.0);
    const double radians = 2 * std::atan(std::exp((0.5 - clamped) * 2 * std::numbers::pi)) - std::numbers::pi / 2;
    return std::clamp(radians * 180.0 / std::numbers::pi, -MapViewport::maximumLatitude, MapViewport::maximumLatitude);
}

} // namespace

MapViewport::MapViewport(QSizeF size, Coordinate center, double zoom) : m_size(size)
{
    // The zoom must be set before the centre, since setCenter clamps against a world size that
    // depends on it.
    m_zoom = std::clamp(zoom, minimumZoom, maximumZoom);
    setCenter(center);
}

QPointF MapViewport::project(const Coordinate& coordinate)
{
    return {(coordinate.longitude + 180.0) / 360.0, projectLatitude(coordinate.latitude)};
}

Coordinate MapViewport::unproject(const QPointF& worldPoint)
{
    return {unprojectLatitude(worldPoint.y()), wrapUnit(worldPoint.x()) * 360.0 - 180.0};
}

bool MapViewport::isClick(const QPointF& press, const QPointF& release)
{
    return QLineF(press, release).length() <= clickSlop;
}

void MapViewport::setSize(QSizeF size)
{
    m_size = size;
    clampCenter();
}

void MapViewport::setCenter(const Coordinate& center)
{
    setCenterWorldPoint(project(center));
}

void MapViewport::setCenterWorldPoint(QPointF worldPoint)
{
    m_center = worldPoint;
    clampCenter();
}

void MapViewport::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, minimumZoom, maximumZoom);
    clampCenter();
}

double MapViewport::worldSize() const
{
    return tileSize * std::exp2(m_zoom);
}

QPointF MapViewport::pointFor(const Coordinate& coordinate) const
{
    const QPointF world = project(coordinate);
    // Adding half a world before wrapping and taking it off afterwards puts dx in [-0.5, 0.5), the
    // nearest copy. With the centre at 0.95 and a point at 0.05, -0.9 + 0.5 = -0.4 wraps to 0.6,
    // so dx is 0.1 and the point lies just right of the centre.
    const double dx = wrapUnit(world.x() - m_center.x() + 0.5) - 0.5;
    const double dy = world.y() - m_center.y();
    return {m_size.width() / 2 + dx * worldSize(), m_size.height() / 2 + dy * worldSize()};
}

Coordinate MapViewport::coordinateAt(const QPointF& point) const
{
    const double x = m_center.x() + (point.x() - m_size.width() / 2) / worldSize();
    const double y = m_center.y() + (point.y() - m_size.height() / 2) / worldSize();
    return unproject({x, y});
}

QRectF MapViewport::visibleWorldRect() const
{
    const double width = m_size.width() / worldSize();
    const double height = m_size.height() / worldSize();
    return {m_center.x() - width / 2, m_center.y() - height / 2, width, height};
}

MapSpan MapViewport::span() const
{
    const QRectF visible = visibleWorldRect();
    const double north = unprojectLatitude(visible.top());
    const double south = unprojectLatitude(visible.bottom());
    return {north - south, std::min(visible.width(), 1.0) * 360.0};
}

void MapViewport::setRegion(const Coordinate& center, const MapSpan& span)
{
    const double latitude = std::clamp(center.latitude, -maximumLatitude, maximumLatitude);
    // World y grows southwards, so the southern edge minus the northern one is positive.
    const double worldHeight =
        projectLatitude(latitude - span.latitudeDelta / 2) - projectLatitude(latitude + span.latitudeDelta / 2);
    const double worldWidth = span.longitudeDelta / 360.0;
    // Infinity stands for "no limit yet". If both spans are zero it stays infinite, and with an
    // empty view it becomes 0; either way the current zoom is kept. A span of 360° in a view 1024
    // pixels wide allows 1024 pixels per world, and log2(1024 / 256) gives zoom 2.
    double pixelsPerWorld = std::numeric_limits<double>::infinity();
    if (worldWidth > 0)
        pixelsPerWorld = std::min(pixelsPerWorld, m_size.width() / worldWidth);
    if (worldHeight > 0)
        pixelsPerWorld = std::min(pixelsPerWorld, m_size.height() / worldHeight);
    if (std::isfinite(pixelsPerWorld) && pixelsPerWorld > 0)
        m_zoom = std::clamp(std::log2(pixelsPerWorld / tileSize), minimumZoom, maximumZoom);
    setCenter(center);
}

void MapViewport::panBy(QPointF pixels)
{
    // Content that moves right means a centre that moves left, hence the minus.
    setCenterWorldPoint(m_center - pixels / worldSize());
}

void MapViewport::zoomBy(double levels, QPointF anchor)
{
    const QPointF offset(anchor.x() - m_size.width() / 2, anchor.y() - m_size.height() / 2);
    const QPointF anchorWorld = m_center + offset / worldSize();
    m_zoom = std::clamp(m_zoom + levels, minimumZoom, maximumZoom);
    // worldSize() has changed since anchorWorld was computed, so the same pixel offset is now
    // taken off at the new scale. Near the top or bottom of the world clampCenter may still shift
    // the anchor.
    setCenterWorldPoint(anchorWorld - offset / worldSize());
}

MapViewport MapViewport::recentredOn(const Coordinate& center) const
{
    MapViewport moved = *this;
    moved.setCenter(center);
    return moved;
}

double MapViewport::metersPerPixel() const
{
    const double latitude = center().latitude * std::numbers::pi / 180.0;
    // A parallel shrinks with the cosine of its latitude: at 60° a pixel covers half the ground it
    // does at the equator.
    return 2 * std::numbers::pi * earthRadiusMeters * std::cos(latitude) / worldSize();
}

void MapViewport::clampCenter()
{
    const double x = wrapUnit(m_center.x());
    const double halfHeight = m_size.height() / 2 / worldSize();
    // A world no taller than the view is centred; this also keeps std::clamp from getting a lower
    // bound above its upper one. For a view 512 pixels high at zoom 2 (world 1024), halfHeight is
    // 0.25 and y stays within 0.25 to 0.75.
    const double y = halfHeight >= 0.5 ? 0.5 : std::clamp(m_center.y(), halfHeight, 1.0 - halfHeight);
    m_center = {x, y};
}

} // namespace sandlark
