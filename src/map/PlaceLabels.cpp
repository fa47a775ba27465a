/*
 * Chooses the labels of a view greedily: candidates above a population threshold are taken in the
 * order the place index returns them, and each keeps its space against those that follow. layout()
 * looks a little beyond the view, turns world points into view pixels, drops labels that collide
 * or touch a clear area, and finally removes those outside the view.
 */
#include "map/PlaceLabels.h"

#include <algorithm>

namespace sandlark::PlaceLabels {

namespace {

// How far beyond the view places are still considered, so that a label just outside keeps out the ones it
// would overlap as it comes in.
constexpr double sideMargin = 160;
constexpr double topMargin = height;

bool collides(const QRectF& rect, const QList<PlaceLabel>& placed)
{
    // Growing just one of the two rectangles is enough to keep the full padding between them.
    const QRectF padded = rect.adjusted(-padding, -padding, padding, padding);
    for (const PlaceLabel& label : placed) {
        if (label.rect.intersects(padded))
            return true;
    }
    return false;
}

} // namespace

quint32 minimumPopulationFor(double zoom)
{
    struct Step {
        double belowZoom;
        quint32 population;
    };
    static constexpr Step steps[] = {{2, 8'000'000}, {3, 4'000'000}, {4, 2'000'000}, {5, 1'000'000}, {6, 500'000},
                                     {7, 250'000},   {8, 100'000},   {9, 50'000},    {10, 25'000}};
    // The steps must stay in ascending zoom order, as the first match wins. The comparison is
    // strict: zoom 2 already takes the second step, 4,000,000, and from zoom 10 on there is no
    // minimum.
    for (const Step& step : steps) {
        if (zoom < step.belowZoom)
            return step.population;
    }
    return 0;
}

QRectF labelRect(QPointF anchor, double textWidth)
{
    // The left edge lies 3 pixels before the anchor, the dot's radius plus half a pixel. A name 40
    // pixels wide gives a width of 3 + 6 + 40 + 1 = 50.
    return {anchor.x() - dotRadius - 0.5, anchor.y() - height / 2, dotRadius + 0.5 + textOffset + textWidth + 1,
            height};
}

QList<PlaceLabel> layout(const MapPlaces& places, const MapViewport& viewport,
                         const std::function<double(const MapPlace&, bool major)>& textWidth,
                         const QList<QRectF>& keepClear)
{
    QList<PlaceLabel> placed;
    const double worldSize = viewport.worldSize();
    // Written as a negation so that NaN is caught too; the margins below are divided by this
    // value.
    if (places.isEmpty() || !(worldSize > 0))
        return placed;
    const QRectF view(QPointF(0, 0), viewport.size());
    const QRectF considered = viewport.visibleWorldRect().adjusted(-sideMargin / worldSize, -topMargin / worldSize,
                                                                   sideMargin / worldSize, topMargin / worldSize);
    // The view's top left corner in world pixels, to place every copy of a point the same way.
    const QPointF origin =
        viewport.centerWorldPoint() * worldSize - QPointF(viewport.size().width() / 2, viewport.size().height() / 2);
    int shown = 0;
    for (const MapPlaces::Found& found : places.within(considered, minimumPopulationFor(viewport.zoom()))) {
        const MapPlace& place = places.all()[found.index];
        const bool major = place.population >= majorPopulation;
        // worldOffset shifts the place to the copy of the world that was found, so one place can
        // be labelled in several copies.
        const QPointF anchor = (place.worldPoint + QPointF(found.worldOffset, 0)) * worldSize - origin;
        const QRectF rect = labelRect(anchor, textWidth(place, major));
        if (collides(rect, placed) || std::any_of(keepClear.begin(), keepClear.end(),
                                                  [&rect](const QRectF& clear) { return clear.intersects(rect); }))
            continue;
        placed.append({found.index, anchor, rect, major});
        // Only labels that touch the view count towards the maximum; those in the margin take up
        // space without using it up.
        if (rect.intersects(view) && ++shown == maximumLabels)
            break;
    }
    placed.removeIf([&view](const PlaceLabel& label) { return !label.rect.intersects(view); });
    return placed;
}

} // namespace sandlark::PlaceLabels
