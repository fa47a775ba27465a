#pragma once

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

namespace sandlark {

// A named place the map can label, at its Web Mercator world point (the unit square of MapViewport).
struct MapPlace {
    QPointF worldPoint;
    quint32 population = 0;
    QString name;
    bool operator==(const MapPlace&) const = default;
};

// The places of the offline map, largest population first, with a grid over the world so that a view finds
// the few places it shows without looking at the others.
class MapPlaces {
public:
    // One place found within a rectangle: its index in all(), and the whole worlds its point was moved by to
    // lie in the rectangle (the world repeats across 180°).
    struct Found {
        qsizetype index = 0;
        int worldOffset = 0;
        bool operator==(const Found&) const = default;
    };

    MapPlaces() = default;
    // `places` in any order; they are kept largest first (equal populations by name).
    explicit MapPlaces(QList<MapPlace> places);

    // Reads the compact form written by tools/basemap/convert-places.py; none when it is malformed.
    static std::optional<MapPlaces> parse(const QByteArray& data);

    const QList<MapPlace>& all() const { return m_places; }
    bool isEmpty() const { return m_places.isEmpty(); }

    // The places of at least `minimumPopulation` whose points lie in `worldRect` (x may go beyond 0..1),
    // largest first.
    QList<Found> within(const QRectF& worldRect, quint32 minimumPopulation) const;

private:
    static constexpr int gridCells = 64;
    void index();

    QList<MapPlace> m_places;
    // Per grid cell (row by row), the indices of its places, largest first.
    QList<QList<qsizetype>> m_cells;
};

} // namespace sandlark
