/*
 * Decodes land polygons from a compact byte form into painter paths and picks the level of detail
 * for a zoom. loadBundled passes two embedded resources through parse, which walks the bytes once
 * with a Reader: a signature, a byte that must be 1, the grid transform, then polygons made of
 * rings. A failed read is remembered by the Reader, so loops stop on ok() and parse decides at the
 * end whether to keep the result. A level that cannot be parsed becomes an empty one, and
 * levelForZoom falls back to the other.
 */
#include "ui/BaseMap.h"

#include "ui/MapViewport.h"

#include <QFile>
#include <QtEndian>

#include <cstring>

// Resources of a static library are registered by hand, outside any namespace.
static void registerBaseMapResource()
{
    Q_INIT_RESOURCE(basemap);
}

namespace sandlark {

namespace {

// Reads the little-endian fields of the compact form; any read past the end marks the whole input bad.
class Reader {
public:
    explicit Reader(const QByteArray& data) : m_data(data) {}

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_position == m_data.size(); }

    bool expect(const char* bytes, qsizetype length)
    {
        if (!take(length) || std::memcmp(m_data.constData() + m_position - length, bytes, length) != 0)
            m_ok = false;
        return m_ok;
    }

    quint8 byte()
    {
        if (!take(1))
            return 0;
        return static_cast<quint8>(m_data[m_position - 1]);
    }

    double float64()
    {
        if (!take(8))
            return 0;
        const quint64 bits = qFromLittleEndian<quint64>(m_data.constData() + m_position - 8);
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // Seven bits per byte, lowest group first; a set high bit means another byte follows. 0xAC
    // 0x02 gives 0x2C + (2 << 7) = 300. If the tenth byte still has its high bit set, the input is
    // bad.
    quint64 varint()
    {
        quint64 value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const quint8 next = byte();
            if (!m_ok)
                return 0;
            value |= quint64(next & 0x7F) << shift;
            if (!(next & 0x80))
                return value;
        }
        m_ok = false;
        return 0;
    }

    qint64 zigzag()
    {
        const quint64 value = varint();
        // The lowest bit carries the sign: 0, 1, 2, 3 decode to 0, -1, 1, -2. For 3 that is 1 ^ -1
        // = -2.
        return static_cast<qint64>(value >> 1) ^ -static_cast<qint64>(value & 1);
    }

    // A count of items that each take at least `minimumBytes`: never more than the input can hold.
    qsizetype count(qsizetype minimumBytes)
    {
        const quint64 value = varint();
        // Dividing the bytes left avoids the overflow that multiplying the count could cause: with
        // 10 bytes left and 2 per item, 5 passes and 6 fails.
        if (value > quint64(m_data.size() - m_position) / quint64(minimumBytes))
            m_ok = false;
        return m_ok ? static_cast<qsizetype>(value) : 0;
    }

private:
    // Moves the position past the bytes first, so callers read them backwards from m_position.
    bool take(qsizetype length)
    {
        if (!m_ok || m_data.size() - m_position < length) {
            m_ok = false;
            return false;
        }
        m_position += length;
        return true;
    }

    const QByteArray& m_data;
    qsizetype m_position = 0;
    bool m_ok = true;
};

struct GridTransform {
    double scaleX;
    double scaleY;
    double translateX;
    double translateY;

    QPointF worldPoint(qint64 x, qint64 y) const
    {
        return MapViewport::project({y * scaleY + translateY, x * scaleX + translateX});
    }
};

void readRing(Reader& reader, const GridTransform& grid, QPainterPath& path)
{
    // A point is two varints, hence at least two bytes. Each pair is an offset from the previous
    // point, and every ring starts again from 0, 0.
    const qsizetype points = reader.count(2);
    qint64 x = 0;
    qint64 y = 0;
    for (qsizetype i = 0; i < points && reader.ok(); ++i) {
        x += reader.zigzag();
        y += reader.zigzag();
        const QPointF point = grid.worldPoint(x, y);
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
}

QByteArray readResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

BaseMap::BaseMap(Level coarse, Level detailed) : m_coarse(std::move(coarse)), m_detailed(std::move(detailed)) {}

std::optional<BaseMap::Level> BaseMap::parse(const QByteArray& data)
{
    Reader reader(data);
    if (!reader.expect("SLBM", 4) || reader.byte() != 1)
        return std::nullopt;
    // Braced initialisers are evaluated left to right, so the four reads match the field order; a
    // parenthesised call would not guarantee that.
    const GridTransform grid{reader.float64(), reader.float64(), reader.float64(), reader.float64()};
    Level level;
    const qsizetype polygons = reader.count(1);
    for (qsizetype p = 0; p < polygons && reader.ok(); ++p) {
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        const qsizetype rings = reader.count(1);
        for (qsizetype r = 0; r < rings && reader.ok(); ++r)
            readRing(reader, grid, path);
        level.append({path, path.boundingRect()});
    }
    if (!reader.ok() || !reader.atEnd())
        return std::nullopt;
    return level;
}

std::shared_ptr<const BaseMap> BaseMap::loadBundled()
{
    // Has to run before the first read, or the resource paths would not be found.
    registerBaseMapResource();
    return std::make_shared<const BaseMap>(
        parse(readResource(QStringLiteral(":/basemap/land-110m.bin"))).value_or(Level{}),
        parse(readResource(QStringLiteral(":/basemap/land-50m.bin"))).value_or(Level{}));
}

const BaseMap::Level& BaseMap::levelForZoom(double zoom) const
{
    if (zoom >= detailedFromZoom && !m_detailed.isEmpty())
        return m_detailed;
    return m_coarse.isEmpty() ? m_detailed : m_coarse;
}

} // namespace sandlark
