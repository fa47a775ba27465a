/*
 * Paints the base map from square images that are drawn once and kept. Both paint and
 * prepareAround first drop the images if the zoom or pixel ratio has changed, then fetch or draw
 * the tiles they need, and finally trim the store around the view's centre. Tiles are known by
 * column and row, which stand for a place at one zoom only.
 */
#include "map/BaseMapLayer.h"

#include "map/MapPainter.h"
#include "map/MapTileGrid.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace sandlark {

namespace {

// Every tile lands on whole pixels, rounded the same way everywhere, so that neighbours meet exactly.
QPoint snapped(QPointF point)
{
    // Halves go up on both sides of zero: 2.5 becomes 3 and -2.5 becomes -2, where std::round
    // would give -3 and change the spacing across zero.
    return {int(std::floor(point.x() + 0.5)), int(std::floor(point.y() + 0.5))};
}

} // namespace

BaseMapLayer::BaseMapLayer(std::shared_ptr<const BaseMap> baseMap) : m_baseMap(std::move(baseMap)) {}

void BaseMapLayer::paint(QPainter& painter, const MapViewport& viewport, qreal devicePixelRatio)
{
    if (!m_baseMap) {
        MapPainter::drawBaseMap(painter, viewport, nullptr, m_style);
        return;
    }
    startOver(viewport, devicePixelRatio);
    for (const MapTile& placed : MapTileGrid::covering(viewport, tilePixels))
        painter.drawImage(snapped(placed.rect.topLeft()), tile({placed.column, placed.row}, viewport));
    forgetFarTiles(viewport);
}

// True means that tiles are still missing and another call is needed. Only newly drawn tiles use
// up the budget: with a budget of 2 and five missing, two are drawn and the third ends the call.
bool BaseMapLayer::prepareAround(const MapViewport& viewport, qreal devicePixelRatio, int budget)
{
    if (!m_baseMap)
        return false;
    startOver(viewport, devicePixelRatio);
    for (const MapTile& placed : MapTileGrid::covering(viewport, tilePixels, 1)) {
        const QPoint key(placed.column, placed.row);
        if (m_tiles.contains(key))
            continue;
        if (budget-- <= 0)
            return true;
        tile(key, viewport);
    }
    forgetFarTiles(viewport);
    return false;
}

void BaseMapLayer::setStyle(const MapStyle& style)
{
    if (style == m_style)
        return;
    m_style = style;
    // The style is painted into the images, so none of them can be reused.
    m_tiles.clear();
}

void BaseMapLayer::startOver(const MapViewport& viewport, qreal devicePixelRatio)
{
    if (viewport.zoom() == m_zoom && devicePixelRatio == m_devicePixelRatio)
        return;
    m_tiles.clear();
    m_zoom = viewport.zoom();
    m_devicePixelRatio = devicePixelRatio;
}

// Use the returned reference before m_tiles changes again, as an insertion or removal may
// invalidate it.
const QImage& BaseMapLayer::tile(QPoint key, const MapViewport& viewport)
{
    auto found = m_tiles.find(key);
    if (found != m_tiles.end())
        return *found;
    // Rounded up so that a fractional pixel ratio leaves no uncovered strip: 332.8 gives 333
    // pixels.
    const int side = int(std::ceil(tilePixels * m_devicePixelRatio));
    QImage image(side, side, QImage::Format_RGB32);
    image.setDevicePixelRatio(m_devicePixelRatio);
    {
        const double worldSize = viewport.worldSize();
        const double tileWorld = tilePixels / worldSize;
        const QRectF worldRect(key.x() * tileWorld, key.y() * tileWorld, tileWorld, tileWorld);
        // The inner block ends the painter before the image is moved into the store.
        QPainter painter(&image);
        MapPainter::drawBase(painter, worldRect, worldSize, m_baseMap.get(), m_style);
    }
    ++m_tilesDrawn;
    return *m_tiles.insert(key, std::move(image));
}

void BaseMapLayer::forgetFarTiles(const MapViewport& viewport)
{
    if (m_tiles.size() <= maximumKeptTiles)
        return;
    // The centre in units of tiles. In a world 4 tiles wide, 0.5 becomes 2.0, and the middle of
    // column 1, at 1.5, is half a tile away.
    const QPointF center = viewport.centerWorldPoint() * viewport.worldSize() / double(tilePixels);
    QList<QPoint> keys = m_tiles.keys();
    auto distance = [center](QPoint key) { return std::hypot(key.x() + 0.5 - center.x(), key.y() + 0.5 - center.y()); };
    std::sort(keys.begin(), keys.end(), [&](QPoint a, QPoint b) { return distance(a) < distance(b); });
    // The keys are sorted nearest first, so the ones past the limit are the farthest.
    for (qsizetype i = maximumKeptTiles; i < keys.size(); ++i)
        m_tiles.remove(keys[i]);
}

} // namespace sandlark
