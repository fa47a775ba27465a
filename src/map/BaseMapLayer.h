#pragma once

#include "map/BaseMap.h"
#include "map/MapStyle.h"
#include "map/MapViewport.h"

#include <QHash>
#include <QImage>
#include <QPoint>

#include <memory>

class QPainter;

namespace sandlark {

// The base map of a map view (water, land, coastlines, borders) drawn in square tiles that are kept for the
// zoom of the moment: panning only places kept pictures anew, and a tile is drawn the first time it comes into
// view (or ahead of that, in idle time, through prepareAround). A new zoom or pixel ratio starts afresh.
class BaseMapLayer {
public:
    static constexpr int tilePixels = 256;
    // About 32 MB at a pixel ratio of 1: the view of a large screen and a ring of tiles around it.
    static constexpr int maximumKeptTiles = 128;

    // `baseMap` may be null: the layer then shows water only (one fill, no tiles).
    explicit BaseMapLayer(std::shared_ptr<const BaseMap> baseMap);

    void paint(QPainter& painter, const MapViewport& viewport, qreal devicePixelRatio);
    // Draws at most `budget` of the tiles in a ring of one tile around the view that are not kept yet.
    // Whether any of them is still missing.
    bool prepareAround(const MapViewport& viewport, qreal devicePixelRatio, int budget);

    bool hasBaseMap() const { return m_baseMap != nullptr; }
    // A new style draws every tile afresh.
    void setStyle(const MapStyle& style);
    const MapStyle& style() const { return m_style; }
    // How many tiles were drawn since creation, and how many are kept now.
    int tilesDrawn() const { return m_tilesDrawn; }
    int keptTiles() const { return int(m_tiles.size()); }

private:
    void startOver(const MapViewport& viewport, qreal devicePixelRatio);
    const QImage& tile(QPoint key, const MapViewport& viewport);
    void forgetFarTiles(const MapViewport& viewport);

    std::shared_ptr<const BaseMap> m_baseMap;
    MapStyle m_style = MapStyle::light();
    QHash<QPoint, QImage> m_tiles;
    double m_zoom = -1;
    qreal m_devicePixelRatio = 0;
    int m_tilesDrawn = 0;
};

} // namespace sandlark
