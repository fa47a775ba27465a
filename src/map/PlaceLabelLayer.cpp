/*
 * Paints place names from cached pictures at positions that PlaceLabels::layout works out. paint()
 * redoes the layout when the viewport or the clear areas differ from the last ones, with
 * textWidth() supplying measured widths, then fetches or draws a picture for each label and places
 * it. Widths last as long as the layer, pictures until the style changes.
 */
#include "map/PlaceLabelLayer.h"

#include "map/MapPainter.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace sandlark {

namespace {

constexpr double haloRoom = 2; // the halo reaches this far beyond the text

} // namespace

PlaceLabelLayer::PlaceLabelLayer(std::shared_ptr<const MapPlaces> places) : m_places(std::move(places))
{
    if (m_places)
        m_widths.assign(std::size_t(m_places->all().size()), -1.0f);
}

QFont PlaceLabelLayer::labelFont(bool major)
{
    QFont font;
    font.setPixelSize(11);
    font.setBold(major);
    return font;
}

void PlaceLabelLayer::setStyle(const MapStyle& style)
{
    if (style == m_style)
        return;
    m_style = style;
    // Only the pictures depend on the style; the widths and the layout stay valid because
    // labelFont does not use it.
    m_sprites.clear();
}

double PlaceLabelLayer::textWidth(const MapPlace& place, bool major)
{
    // The index comes from pointer arithmetic, so `place` must refer to an element of
    // m_places->all(), not to a copy.
    const std::size_t index = std::size_t(&place - m_places->all().constData());
    float& width = m_widths[index];
    // One width per place is enough although bold and regular differ, because the layout derives
    // `major` from the population alone, so it is the same each time for a given place.
    if (width < 0)
        width = float(std::ceil(QFontMetricsF(labelFont(major)).horizontalAdvance(place.name)));
    return width;
}

void PlaceLabelLayer::paint(QPainter& painter, const MapViewport& viewport, qreal devicePixelRatio,
                            const QList<QRectF>& keepClear)
{
    if (!m_places || m_places->isEmpty())
        return;
    if (m_laidOutFor != viewport || m_keptClear != keepClear) {
        m_labels = PlaceLabels::layout(
            *m_places, viewport, [this](const MapPlace& place, bool major) { return textWidth(place, major); },
            keepClear);
        m_laidOutFor = viewport;
        m_keptClear = keepClear;
    }
    int budget = newPicturesPerFrame;
    m_complete = true;
    for (const PlaceLabel& label : std::as_const(m_labels)) {
        const MapPlace& place = m_places->all()[label.place];
        const QSize size(int(std::ceil(label.rect.width() + 2 * haloRoom)), int(PlaceLabels::height + 2 * haloRoom));
        const QString key = (label.major ? QStringLiteral("b:") : QStringLiteral("r:")) + place.name;
        // The lookup comes first, so only names without a picture use up the budget: eight are
        // drawn and the ninth is left out. The loop goes on rather than stopping, so later names
        // that have a picture still appear.
        if (!m_sprites.find(key, devicePixelRatio) && budget-- <= 0) {
            m_complete = false;
            continue;
        }
        const QImage& sprite = m_sprites.sprite(key, size, devicePixelRatio, [&](QPainter& sprite) {
            MapPainter::drawPlaceLabel(
                sprite, QPointF(haloRoom + PlaceLabels::dotRadius + 0.5, haloRoom + PlaceLabels::height / 2),
                place.name, labelFont(label.major), m_style);
        });
        // The picture starts haloRoom before the label's rectangle on both axes, so the dot drawn
        // inside it lands on the place, to within the rounding to whole pixels.
        const QPointF topLeft = label.rect.topLeft() - QPointF(haloRoom, haloRoom);
        painter.drawImage(QPointF(std::round(topLeft.x()), std::round(topLeft.y())), sprite);
    }
}

} // namespace sandlark
