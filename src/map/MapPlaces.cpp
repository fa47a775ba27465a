/*
 * Reads, orders and looks up the named places of the map. Both ways of building a MapPlaces end
 * with the list sorted by isLarger and then indexed into a grid of 64 by 64 cells. The order
 * matters: the grid stores positions in the list, so the list must not change after index(), and
 * within() relies on larger places coming first in each cell.
 */
#include "map/MapPlaces.h"

#include "map/CompactReader.h"

#include <algorithm>
#include <cmath>

namespace sandlark {

namespace {

// A strict ordering, as the sorts need: larger populations first, then names in ascending order,
// so 500 "A" comes before 500 "B".
bool isLarger(const MapPlace& a, const MapPlace& b)
{
    if (a.population != b.population)
        return a.population > b.population;
    return a.name < b.name;
}

} // namespace

MapPlaces::MapPlaces(QList<MapPlace> places) : m_places(std::move(places))
{
    std::stable_sort(m_places.begin(), m_places.end(), isLarger);
    index();
}

void MapPlaces::index()
{
    m_cells = QList<QList<qsizetype>>(gridCells * gridCells);
    // Going through the sorted list in order leaves the indices in each cell ascending, hence
    // largest place first.
    for (qsizetype i = 0; i < m_places.size(); ++i) {
        const QPointF& point = m_places[i].worldPoint;
        // A point at x = 0.25 falls in column 16. The clamp puts a point on the far edge, where
        // 1.0 * 64 = 64, in the last column, 63.
        const int column = std::clamp(int(point.x() * gridCells), 0, gridCells - 1);
        const int row = std::clamp(int(point.y() * gridCells), 0, gridCells - 1);
        m_cells[column + row * gridCells].append(i);
    }
}

std::optional<MapPlaces> MapPlaces::parse(const QByteArray& data)
{
    CompactReader reader(data);
    if (!reader.expect("SLPL", 4) || reader.byte() != 1)
        return std::nullopt;
    const quint64 gridBits = reader.varint();
    // The bounds keep the shift below within 64 bits and the coordinates exact as doubles.
    if (!reader.ok() || gridBits < 8 || gridBits > 30)
        return std::nullopt;
    const quint64 world = quint64(1) << gridBits;
    // A place takes at least 4 bytes, one each for x, y, population and name length. A count the
    // remaining data cannot hold marks the reader bad, so reserve is never asked for more.
    const qsizetype count = reader.count(4);
    QList<MapPlace> places;
    places.reserve(count);
    for (qsizetype i = 0; i < count && reader.ok(); ++i) {
        const quint64 x = reader.varint();
        const quint64 y = reader.varint();
        const quint64 population = reader.varint();
        const QByteArray name = reader.bytes(reader.count(1));
        // Coordinates must be below `world`, which keeps points in 0..1 with 1 left out: with 8
        // grid bits, x = 64 becomes 64 / 256 = 0.25. One bad place rejects the whole input.
        if (!reader.ok() || x >= world || y >= world || population > 0xFFFFFFFFu || name.isEmpty())
            return std::nullopt;
        places.append({QPointF(double(x) / double(world), double(y) / double(world)), quint32(population),
                       QString::fromUtf8(name)});
    }
    // Also catches a failed count, which skips the loop, and bytes left over after the last place.
    if (!reader.ok() || !reader.atEnd())
        return std::nullopt;
    MapPlaces parsed;
    // Written largest first already; kept that way if they are, sorted if not.
    parsed.m_places = std::move(places);
    if (!std::is_sorted(parsed.m_places.begin(), parsed.m_places.end(), isLarger))
        std::stable_sort(parsed.m_places.begin(), parsed.m_places.end(), isLarger);
    parsed.index();
    return parsed;
}

QList<MapPlaces::Found> MapPlaces::within(const QRectF& worldRect, quint32 minimumPopulation) const
{
    QList<Found> found;
    // A default-constructed MapPlaces has no grid cells to look into, so an empty list has to
    // return here.
    if (m_places.isEmpty() || !worldRect.isValid())
        return found;
    const int firstRow = std::clamp(int(std::floor(worldRect.top() * gridCells)), 0, gridCells - 1);
    const int lastRow = std::clamp(int(std::floor(worldRect.bottom() * gridCells)), 0, gridCells - 1);
    // For a rectangle from x = 0.9 to 1.2, a place at 0.1 is found in copy 1, where the rectangle
    // runs from -0.1 to 0.2, and gets a world offset of 1.
    for (int copy = int(std::floor(worldRect.left())); copy <= int(std::floor(worldRect.right())); ++copy) {
        const QRectF seen = worldRect.translated(-copy, 0);
        const int firstColumn = std::clamp(int(std::floor(seen.left() * gridCells)), 0, gridCells - 1);
        const int lastColumn = std::clamp(int(std::floor(seen.right() * gridCells)), 0, gridCells - 1);
        for (int row = firstRow; row <= lastRow; ++row) {
            for (int column = firstColumn; column <= lastColumn; ++column) {
                for (const qsizetype index : m_cells[column + row * gridCells]) {
                    const MapPlace& place = m_places[index];
                    // The rest of the cell is no larger, so the search can stop here.
                    if (place.population < minimumPopulation)
                        break;
                    // The cells are only a coarse choice, and clamping can add an edge cell, so
                    // the point itself is tested.
                    if (seen.contains(place.worldPoint))
                        found.append({index, copy});
                }
            }
        }
    }
    // Results were gathered cell by cell. As the list is sorted by size, ordering by index
    // restores largest first; a place seen in several copies goes from west to east.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.index != b.index ? a.index < b.index : a.worldOffset < b.worldOffset;
    });
    return found;
}

} // namespace sandlark
