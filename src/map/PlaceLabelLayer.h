#pragma once

#include "map/MapPlaces.h"
#include "map/MapSprites.h"
#include "map/MapStyle.h"
#include "map/MapViewport.h"
#include "map/PlaceLabels.h"

#include <QFont>
#include <QList>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace sandlark {

// Draws the place labels of a map view. Each name is drawn once as a picture with its halo and then only
// placed; the layout is worked out again only when the view changes. Names are drawn as plain text. A frame
// draws only a few new pictures, so that a view full of new names costs little: the others follow in the
// next frames (isComplete says whether one is owed).
class PlaceLabelLayer {
public:
    static constexpr int newPicturesPerFrame = 8;

    // `places` may be null: no labels then.
    explicit PlaceLabelLayer(std::shared_ptr<const MapPlaces> places);

    // Draws the labels of the view, none over `keepClear`.
    void paint(QPainter& painter, const MapViewport& viewport, qreal devicePixelRatio,
               const QList<QRectF>& keepClear = {});
    // The labels of the view last painted.
    const QList<PlaceLabel>& labels() const { return m_labels; }
    // Whether the last paint drew every label of its view.
    bool isComplete() const { return m_complete; }
    const MapPlaces* places() const { return m_places.get(); }

    static QFont labelFont(bool major);
    // A new style draws every name afresh.
    void setStyle(const MapStyle& style);

private:
    double textWidth(const MapPlace& place, bool major);

    std::shared_ptr<const MapPlaces> m_places;
    std::optional<MapViewport> m_laidOutFor;
    QList<QRectF> m_keptClear;
    QList<PlaceLabel> m_labels;
    // Widths of the names measured so far, by place index (negative: not yet).
    std::vector<float> m_widths;
    MapSprites m_sprites;
    MapStyle m_style = MapStyle::light();
    bool m_complete = true;
};

} // namespace sandlark
