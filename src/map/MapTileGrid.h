#pragma once

#include "map/MapViewport.h"

#include <QList>
#include <QPoint>
#include <QRectF>

namespace sandlark {

// One square tile of a map view: its column and row in a grid whose tile (0, 0) starts at the world's top
// left corner, and where it lies in the view.
struct MapTile {
    int column = 0;
    int row = 0;
    QRectF rect;
    bool operator==(const MapTile&) const = default;
};

// Tile arithmetic shared by the drawn base layer and the street layer.
namespace MapTileGrid {

// The tiles of `tilePixels` (view pixels) that cover the view, with `margin` more tiles on every side.
// Columns go on beyond the world's edge (the world repeats), rows do too (callers skip what they lack).
QList<MapTile> covering(const MapViewport& viewport, double tilePixels, int margin = 0);

// The whole zoom level of a tile server (256-pixel tiles, 2^level across) whose tiles suit `zoom`: the next
// level up, so that tiles are shown at their size or smaller, within the server's levels.
int serverLevelFor(double zoom, int maximumLevel);
// The size in view pixels of a tile of `level` seen at `zoom`.
double serverTilePixels(double zoom, int level);
// A column wrapped into 0 .. 2^level - 1.
int wrappedColumn(int column, int level);
// Whether a row exists at `level` (0 .. 2^level - 1).
bool hasRow(int row, int level);
// The tile of a server level that holds a coordinate (x the column, y the row); latitudes beyond the
// projection's limits fall in the first or last row.
QPoint tileAt(const Coordinate& coordinate, int level);
// The north-west corner of a tile of a server level.
Coordinate tileCorner(int column, int row, int level);

} // namespace MapTileGrid

} // namespace sandlark
