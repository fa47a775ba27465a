/*
 * Turns compact map data into polygons in the unit square. Parsing checks the header, notes where
 * the bytes of each cell lie and decodes the border lines at once; the land of a cell is decoded
 * from the kept bytes when cellAt first asks for it, and then cached. Points stay whole grid units
 * until the last step, so that tests against a cell's border are exact. The bundled levels and
 * places are loaded together, and levelForZoom chooses among the levels that hold land.
 */
#include "map/BaseMap.h"

#include "map/CompactReader.h"

#include <QFile>
#include <QResource>
#include <QSet>

// Resources of a static library are registered by hand, outside any namespace.
static void registerBaseMapResource()
{
    Q_INIT_RESOURCE(basemap);
}

namespace sandlark {

namespace {

struct GridPoint {
    qint64 x = 0;
    qint64 y = 0;
    bool operator==(const GridPoint&) const = default;
};

// Points are deltas from the point before them, starting at `start`.
class PointReader {
public:
    // The last point carries over from one run to the next, so runs have to be read in their
    // stored order, with none left out. From a start of (100, 200), the deltas (5, -3) and (2, 4)
    // give (105, 197) and (107, 201).
    PointReader(CompactReader& reader, GridPoint start = {}) : m_reader(reader), m_last(start) {}

    // A run of at least `minimumPoints`; with `keep` false the points are only checked.
    QList<GridPoint> run(qsizetype minimumPoints, bool keep = true)
    {
        const qsizetype count = m_reader.count(2);
        // Too short a run stops the loop below before its first point, and the failure stays for
        // all later runs. After a failure the returned list may be empty or cut short, so callers
        // have to ask ok() before relying on it.
        if (count < minimumPoints)
            m_ok = false;
        QList<GridPoint> points;
        if (keep)
            points.reserve(count);
        for (qsizetype i = 0; i < count && m_reader.ok() && m_ok; ++i) {
            m_last.x += m_reader.zigzag();
            m_last.y += m_reader.zigzag();
            if (keep)
                points.append(m_last);
        }
        return points;
    }
    bool ok() const { return m_ok && m_reader.ok(); }

private:
    CompactReader& m_reader;
    GridPoint m_last;
    bool m_ok = true;
};

struct Grid {
    double world;     // grid units across the world
    qint64 cellUnits; // grid units across a cell

    // With 16 grid bits and 64 cells, the world is 65536 units wide and a cell 1024. The division
    // leaves no remainder because parse accepts only a power of two no larger than the grid.
    Grid(int gridBits, int cellsAcross)
        : world(double(quint64(1) << gridBits)), cellUnits(qint64((quint64(1) << gridBits) / cellsAcross))
    {
    }
    QPointF worldPoint(GridPoint point) const { return {point.x / world, point.y / world}; }
};

// Whether an edge runs along the border of its cell: there the land was cut, it is no coastline.
bool isAlongCell(GridPoint a, GridPoint b, qint64 left, qint64 top, qint64 side)
{
    // Both ends have to lie on the same border line. With left 1024 and side 1024, the edge from
    // (1024, 1100) to (1024, 1500) is a cut, while an edge that merely touches x = 1024 at one end
    // is still coastline.
    if (a.x == b.x && (a.x == left || a.x == left + side))
        return true;
    return a.y == b.y && (a.y == top || a.y == top + side);
}

// The runs of a ring's edges that are coastline.
void addCoast(const QList<GridPoint>& ring, const Grid& grid, qint64 left, qint64 top, QList<QPolygonF>& coast)
{
    const qsizetype count = ring.size();
    // Looks for the first point whose preceding edge is a cut, so that no run is split where the
    // ring happens to begin. In a ring of six points with only the edge from 2 to 3 cut, start is
    // 3 and the coast is one run: 3, 4, 5, 0, 1, 2.
    qsizetype start = 0;
    while (start < count && !isAlongCell(ring[(start + count - 1) % count], ring[start], left, top, grid.cellUnits))
        ++start;
    if (start == count) { // not cut at all: the whole ring
        QPolygonF closed;
        closed.reserve(count + 1);
        for (const GridPoint& point : ring)
            closed.append(grid.worldPoint(point));
        // front() needs a ring that is not empty; cellAt passes only rings that run(3) has
        // accepted.
        closed.append(grid.worldPoint(ring.front()));
        coast.append(closed);
        return;
    }
    QPolygonF run;
    for (qsizetype step = 0; step < count; ++step) {
        const GridPoint& from = ring[(start + step) % count];
        const GridPoint& to = ring[(start + step + 1) % count];
        if (isAlongCell(from, to, left, top, grid.cellUnits)) {
            // The run is empty when two cut edges follow each other, as around a corner of the
            // cell, and then there is nothing to add.
            if (run.size() > 1)
                coast.append(run);
            run.clear();
            continue;
        }
        if (run.isEmpty())
            run.append(grid.worldPoint(from));
        run.append(grid.worldPoint(to));
    }
    if (run.size() > 1)
        coast.append(run);
}

GridPoint cellCorner(const Grid& grid, int column, int row)
{
    return {qint64(column) * grid.cellUnits, qint64(row) * grid.cellUnits};
}

struct StoredCell {
    int column = 0;
    int row = 0;
    qsizetype offset = 0;
    qsizetype size = 0;
    qsizetype rings = 0;
};

// Notes where each cell is and, with `checkPoints`, checks it through to its last point without keeping any.
std::optional<QList<StoredCell>> checkCells(CompactReader& reader, const QByteArray& data, const Grid& grid,
                                            int cellsAcross, bool checkPoints)
{
    const qsizetype count = reader.count(4);
    QList<StoredCell> cells;
    QSet<qint64> seen;
    for (qsizetype c = 0; c < count && reader.ok(); ++c) {
        const quint64 column = reader.varint();
        const quint64 row = reader.varint();
        const quint64 size = reader.varint();
        const qsizetype rings = reader.count(1);
        // The size is compared with the bytes that remain, not added to the position, so a huge
        // value cannot overflow. These limits also have to hold before the values are narrowed to
        // int and qsizetype below.
        if (!reader.ok() || column >= quint64(cellsAcross) || row >= quint64(cellsAcross) ||
            size > quint64(data.size() - reader.position()))
            return std::nullopt;
        const StoredCell cell{int(column), int(row), reader.position(), qsizetype(size), rings};
        // A cell listed twice makes the data malformed; the level's hash has room for one entry at
        // each place.
        if (seen.contains(cell.column + qint64(cell.row) * cellsAcross))
            return std::nullopt;
        seen.insert(cell.column + qint64(cell.row) * cellsAcross);
        if (!checkPoints) {
            if (!reader.skip(cell.size))
                return std::nullopt;
            cells.append(cell);
            continue;
        }
        // A view of this cell's bytes alone, without a copy: a run that goes on too long fails at
        // the end of the cell instead of reading into the next one.
        const QByteArray bytes = QByteArray::fromRawData(data.constData() + cell.offset, cell.size);
        CompactReader cellReader(bytes);
        PointReader points(cellReader, cellCorner(grid, cell.column, cell.row));
        for (qsizetype r = 0; r < rings && points.ok(); ++r)
            points.run(3, false);
        // The rings have to use up exactly the stated size. The outer reader has not moved
        // meanwhile, so it still has to skip the cell.
        if (!points.ok() || !cellReader.atEnd() || !reader.skip(cell.size))
            return std::nullopt;
        cells.append(cell);
    }
    if (!reader.ok())
        return std::nullopt;
    return cells;
}

bool readLines(CompactReader& reader, const Grid& grid, QList<BaseMap::Line>& lines)
{
    // One point reader serves all the lines, beginning at (0, 0). If a line ends at (300, 400) and
    // the next starts with the delta (-100, 20), that next line begins at (200, 420).
    PointReader points(reader);
    const qsizetype count = reader.count(2);
    for (qsizetype l = 0; l < count && points.ok(); ++l) {
        const QList<GridPoint> run = points.run(2);
        QPolygonF line;
        line.reserve(run.size());
        for (const GridPoint& point : run)
            line.append(grid.worldPoint(point));
        lines.append({line, line.boundingRect()});
    }
    return points.ok();
}

} // namespace

// Looks among the cells added by hand, then those already decoded, and only then decodes. The
// pointer belongs to the level and holds until addCell replaces that cell or the level goes away.
const BaseMap::Cell* BaseMap::Level::cellAt(int column, int row) const
{
    if (column < 0 || row < 0 || column >= cellsAcross || row >= cellsAcross)
        return nullptr;
    const int at = key(column, row);
    if (const auto given = m_given.find(at); given != m_given.end())
        return &given->second;
    if (const auto read = m_read.find(at); read != m_read.end())
        return &read->second;
    const auto stored = m_stored.constFind(at);
    // A cell that failed once is remembered, so that it is not decoded again at each request.
    if (stored == m_stored.constEnd() || m_unreadable.contains(at))
        return nullptr;

    // Checked when the level was parsed, or (for the data compiled in) here, when the cell is first read.
    const Grid grid(m_gridBits, cellsAcross);
    // Has to be the corner that checkCells starts from, since the first point of the cell is a
    // delta from it.
    const GridPoint corner = cellCorner(grid, column, row);
    const QByteArray bytes = QByteArray::fromRawData(m_data.constData() + stored->offset, stored->size);
    CompactReader reader(bytes);
    PointReader points(reader, corner);
    Cell cell;
    cell.column = column;
    cell.row = row;
    // With odd-even filling, a ring inside another one cuts a hole, whichever way round its points
    // run.
    cell.land.setFillRule(Qt::OddEvenFill);
    for (qsizetype r = 0; r < stored->rings; ++r) {
        const QList<GridPoint> ring = points.run(3);
        if (!points.ok())
            break;
        QPolygonF polygon;
        polygon.reserve(ring.size() + 1);
        for (const GridPoint& point : ring)
            polygon.append(grid.worldPoint(point));
        polygon.append(polygon.front());
        cell.land.addPolygon(polygon);
        cell.land.closeSubpath();
        // Takes the ring in grid units, not the polygon, because the border test compares for
        // equality.
        addCoast(ring, grid, corner.x, corner.y, cell.coast);
    }
    // One bad ring or any bytes left over discard the whole cell, including rings that were
    // decoded well.
    if (!points.ok() || !reader.atEnd()) {
        m_unreadable.insert(at);
        return nullptr;
    }
    return &m_read.emplace(at, std::move(cell)).first->second;
}

// cellsAcross has to be set first, as the key is computed from it. Taking the place out of
// m_stored keeps cellCount, the sum of stored and given cells, from counting it twice. A pointer
// handed out earlier for a decoded cell here becomes invalid.
void BaseMap::Level::addCell(Cell cell)
{
    const int at = key(cell.column, cell.row);
    m_stored.remove(at);
    m_read.erase(at);
    m_given.insert_or_assign(at, std::move(cell));
}

QRectF BaseMap::Level::cellRect(int column, int row) const
{
    // With 4 cells across, column 1 and row 2 give a square of side 0.25 at (0.25, 0.5).
    const double side = 1.0 / cellsAcross;
    return {column * side, row * side, side, side};
}

namespace {

// The data compiled into the program, read in place when it is stored uncompressed (as the map's files are).
QByteArray readResource(const QString& path)
{
    // The bytes in place last as long as the program, so a level can keep pointing at them. Other
    // storage is read through QFile into an array of its own, and a missing file gives an empty
    // one.
    const QResource resource(path);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression && resource.data())
        return QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), qsizetype(resource.size()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

BaseMap::BaseMap(Level coarse, Level middle, Level detailed, std::shared_ptr<const MapPlaces> places)
    : m_coarse(std::move(coarse)), m_middle(std::move(middle)), m_detailed(std::move(detailed)),
      m_places(std::move(places))
{
}

std::optional<BaseMap::Level> BaseMap::parse(const QByteArray& data, Checking checking)
{
    CompactReader reader(data);
    if (!reader.expect("SLBM", 4) || reader.byte() != 2)
        return std::nullopt;
    const quint64 gridBits = reader.varint();
    const quint64 cellsAcross = reader.varint();
    // n & (n - 1) clears the lowest set bit: 64 & 63 is 0, but 48 & 47 is 32. Zero would pass that
    // test, so it is ruled out separately.
    const bool powerOfTwo = cellsAcross > 0 && (cellsAcross & (cellsAcross - 1)) == 0;
    // gridBits is limited before it is used as a shift. Each cell is then at least one unit wide,
    // and the largest key, 4095 + 4095 * 4096 = 16777215, fits an int.
    if (!reader.ok() || gridBits < 8 || gridBits > 30 || !powerOfTwo || cellsAcross > (quint64(1) << gridBits) ||
        cellsAcross > 4096)
        return std::nullopt;
    Level level;
    level.cellsAcross = int(cellsAcross);
    level.m_gridBits = int(gridBits);
    // The stored offsets count from the start of this array. No bytes are copied, so memory
    // wrapped with fromRawData has to outlive the level.
    level.m_data = data;
    const Grid grid(level.m_gridBits, level.cellsAcross);
    const std::optional<QList<StoredCell>> cells =
        checkCells(reader, data, grid, level.cellsAcross, checking == Checking::whole);
    // The lines follow the cells in the data, so this order of reading is fixed, and nothing may
    // remain after them.
    if (!cells || !readLines(reader, grid, level.borders) || !reader.ok() || !reader.atEnd())
        return std::nullopt;
    for (const StoredCell& cell : *cells)
        level.m_stored.insert(level.key(cell.column, cell.row), {cell.offset, cell.size, cell.rings});
    return level;
}

std::shared_ptr<const BaseMap> BaseMap::loadBundled()
{
    // Has to come before the first readResource, which otherwise would not find the paths.
    registerBaseMapResource();
    auto level = [](const char* scale) {
        // A level that cannot be parsed becomes an empty one, and levelForZoom passes over it.
        return parse(readResource(QStringLiteral(":/basemap/basemap-%1.bin").arg(QLatin1String(scale))),
                     Checking::cellsWhenRead)
            .value_or(Level{});
    };
    std::optional<MapPlaces> places = MapPlaces::parse(readResource(QStringLiteral(":/basemap/places.bin")));
    return std::make_shared<const BaseMap>(level("110m"), level("50m"), level("10m"),
                                           std::make_shared<const MapPlaces>(std::move(places).value_or(MapPlaces{})));
}

const BaseMap::Level& BaseMap::levelForZoom(double zoom) const
{
    const Level* levels[] = {&m_coarse, &m_middle, &m_detailed};
    // The limits belong to the finer level: zoom 7 already wants the detailed one.
    int wanted = zoom >= detailedFromZoom ? 2 : zoom >= middleFromZoom ? 1 : 0;
    for (int i = wanted; i >= 0; --i) {
        if (!levels[i]->isEmpty())
            return *levels[i];
    }
    // Reached only when the wanted level and the coarser ones are empty, so this finds the nearest
    // finer one. Emptiness counts cells alone: a level with nothing but borders is passed over.
    for (const Level* level : levels) {
        if (!level->isEmpty())
            return *level;
    }
    return m_coarse;
}

} // namespace sandlark
