#pragma once

#include "map/MapPlaces.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QSet>

#include <memory>
#include <optional>
#include <unordered_map>

namespace sandlark {

// Land, coastlines, country borders and places for drawing an offline map, in Web Mercator world points (the unit
// square of MapViewport), kept as they were converted ahead of time: already projected, and the land cut into
// square cells so that a drawing looks only at the cells it shows. Three levels of detail, each for a range
// of zoom levels.
class BaseMap {
public:
    // The land within one cell (odd-even filled) and the coastlines in it (its edges along the cell are none).
    struct Cell {
        int column = 0;
        int row = 0;
        QPainterPath land;
        QList<QPolygonF> coast;
    };
    struct Line {
        QPolygonF points;
        QRectF bounds;
    };
    // One level of detail. Its cells are read from the converted data the first time they are asked for, so
    // loading costs little more than checking the data; a level is therefore used on one thread only.
    class Level {
    public:
        int cellsAcross = 0;
        QList<Line> borders;

        // The cell at a column and row of this level's grid, or null where it holds no land.
        const Cell* cellAt(int column, int row) const;
        QRectF cellRect(int column, int row) const;
        qsizetype cellCount() const { return qsizetype(m_stored.size() + m_given.size()); }
        bool isEmpty() const { return cellCount() == 0; }
        // A cell made by hand (tests, say); it replaces one at the same place.
        void addCell(Cell cell);

    private:
        friend class BaseMap;
        struct Stored {
            qsizetype offset = 0;
            qsizetype size = 0;
            qsizetype rings = 0;
        };
        int key(int column, int row) const { return column + row * cellsAcross; }

        QByteArray m_data;
        int m_gridBits = 0;
        QHash<int, Stored> m_stored;
        std::unordered_map<int, Cell> m_given;
        mutable std::unordered_map<int, Cell> m_read; // node-based: a cell handed out stays where it is
        mutable QSet<int> m_unreadable;
    };

    // Zoom levels from which the middle and the detailed level are drawn.
    static constexpr double middleFromZoom = 3.5;
    static constexpr double detailedFromZoom = 7;

    BaseMap() = default;
    BaseMap(Level coarse, Level middle, Level detailed, std::shared_ptr<const MapPlaces> places = nullptr);

    // How much of the data parse checks: all of it, or (for the data compiled into the program, to start
    // quickly) the layout of the cells, each cell's points then being checked when it is first read (a cell
    // that is found malformed then holds no land).
    enum class Checking { whole, cellsWhenRead };
    // Reads the compact form written by tools/basemap/convert-basemap.py; none when it is malformed.
    static std::optional<Level> parse(const QByteArray& data, Checking checking = Checking::whole);
    // The Natural Earth data and the GeoNames places compiled into the program; what cannot be read stays empty.
    static std::shared_ptr<const BaseMap> loadBundled();

    // The level for a zoom; a level that is empty gives way to the nearest coarser one that is not.
    const Level& levelForZoom(double zoom) const;
    const Level& coarse() const { return m_coarse; }
    const Level& middle() const { return m_middle; }
    const Level& detailed() const { return m_detailed; }
    // The places to label; may be null.
    const std::shared_ptr<const MapPlaces>& places() const { return m_places; }

private:
    Level m_coarse;
    Level m_middle;
    Level m_detailed;
    std::shared_ptr<const MapPlaces> m_places;
};

} // namespace sandlark
