#pragma once

#include <QColor>

namespace sandlark {

// The colours a map is drawn in: land, water, coastlines and borders, the place names with their halo and dot,
// and the small controls drawn on the map (the compass disc, the scale bar). One style for a light window and
// one for a dark one.
struct MapStyle {
    QColor water;
    QColor land;
    QColor coast;
    QColor border;
    // Names and the scale bar; the names of major places in the strong colour.
    QColor text;
    QColor strongText;
    // Around every text, so that it reads on land and water alike.
    QColor halo;
    QColor dot;
    QColor controlFill;
    QColor controlEdge;

    static MapStyle light();
    static MapStyle dark();

    bool operator==(const MapStyle&) const = default;
};

} // namespace sandlark
