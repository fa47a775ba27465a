#pragma once

#include <QByteArray>
#include <QList>
#include <QPainterPath>
#include <QRectF>

#include <memory>
#include <optional>

namespace sandlark {

// Land polygons for drawing an offline map, in Web Mercator world points (the unit square of
// MapViewport). Two levels of detail: a coarse one for the zoomed-out world, a detailed one otherwise.
class BaseMap {
public:
    struct Polygon {
        QPainterPath path; // outer ring and holes, odd-even filled
        QRectF bounds;
    };
    using Level = QList<Polygon>;

    // Zoom from which the detailed level is drawn.
    static constexpr double detailedFromZoom = 3.5;

    BaseMap() = default;
    BaseMap(Level coarse, Level detailed);

    // Reads the compact form written by tools/basemap/convert-land.py; none when it is malformed.
    static std::optional<Level> parse(const QByteArray& data);
    // The Natural Earth land compiled into the program; levels that cannot be read stay empty.
    static std::shared_ptr<const BaseMap> loadBundled();

    const Level& levelForZoom(double zoom) const;
    const Level& coarse() const { return m_coarse; }
    const Level& detailed() const { return m_detailed; }

private:
    Level m_coarse;
    Level m_detailed;
};

} // namespace sandlark
