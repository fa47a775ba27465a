/*
 * Works out which square tiles cover a view and how tile numbers relate to zoom levels and
 * coordinates. covering() numbers tiles without wrapping, so columns may be negative or past the
 * last; wrappedColumn and hasRow relate them to the tiles of a level, which has 2^level columns
 * and rows.
 */
#include "map/MapTileGrid.h"

#include <algorithm>
#include <cmath>

namespace sandlark::MapTileGrid {

QList<MapTile> covering(const MapViewport& viewport, double tilePixels, int margin)
{
    QList<MapTile> tiles;
    if (!(tilePixels > 0))
        return tiles;
    const double worldSize = viewport.worldSize();
    const QPointF origin =
        viewport.centerWorldPoint() * worldSize - QPointF(viewport.size().width() / 2, viewport.size().height() / 2);
    const int firstColumn = int(std::floor(origin.x() / tilePixels)) - margin;
    // Taking the ceiling less one leaves out a tile the view merely touches: an origin at 100 with
    // a width of 412 and tiles of 256 ends at 512, giving columns 0 and 1.
    const int lastColumn = int(std::ceil((origin.x() + viewport.size().width()) / tilePixels)) - 1 + margin;
    const int firstRow = int(std::floor(origin.y() / tilePixels)) - margin;
    const int lastRow = int(std::ceil((origin.y() + viewport.size().height()) / tilePixels)) - 1 + margin;
    tiles.reserve((lastColumn - firstColumn + 1) * (lastRow - firstRow + 1));
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const QPointF topLeft(column * tilePixels - origin.x(), row * tilePixels - origin.y());
            tiles.append({column, row, QRectF(topLeft, QSizeF(tilePixels, tilePixels))});
        }
    }
    return tiles;
}

int serverLevelFor(double zoom, int maximumLevel)
{
    // Rounding up means tiles are shrunk rather than enlarged, until the maximum level is reached:
    // zoom 3.2 uses level 4. The small subtraction keeps a zoom a rounding error above 3 on level
    // 3.
    return std::clamp(int(std::ceil(zoom - 1e-9)), 0, std::max(0, maximumLevel));
}

double serverTilePixels(double zoom, int level)
{
    // At zoom 3.2 a level 4 tile is drawn at 2^-0.8, about 0.57 of its full size.
    return MapViewport::tileSize * std::exp2(zoom - level);
}

int wrappedColumn(int column, int level)
{
    const int count = 1 << level;
    // The remainder of a negative number is negative or zero in C++, hence the added count: column
    // -1 at level 2 gives (-1 + 4) % 4 = 3.
    return ((column % count) + count) % count;
}

bool hasRow(int row, int level)
{
    return row >= 0 && row < (1 << level);
}

QPoint tileAt(const Coordinate& coordinate, int level)
{
    const int count = 1 << level;
    const QPointF world = MapViewport::project(coordinate);
    const int column = wrappedColumn(int(std::floor(world.x() * count)), level);
    // Columns wrap round the world but rows end at its edges, so a point on or beyond the bottom
    // edge takes the last row.
    const int row = std::clamp(int(std::floor(world.y() * count)), 0, count - 1);
    return {column, row};
}

Coordinate tileCorner(int column, int row, int level)
{
    const double count = double(1 << level);
    const Coordinate corner = MapViewport::unproject(QPointF(column / count, row / count));
    // unproject wraps 180° E round to 180° W; the corner of a column past the last one is the world's east edge.
    return column == (1 << level) ? Coordinate{corner.latitude, 180.0} : corner;
}

} // namespace sandlark::MapTileGrid
