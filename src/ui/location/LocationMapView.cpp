/*
 * Shows a map that can be panned, zoomed and clicked, with one marker, added overlays and controls
 * on top. All navigation changes m_viewport and asks for a repaint; paintEvent then draws the
 * layers from that viewport, bottom to top, and starts a timer that prepares nearby tiles once the
 * event loop is idle. Programmatic recentring may glide through m_animation, which rewrites the
 * viewport's centre at each step, so any other movement stops it first. Until the user or a call
 * settles the zoom, m_fitsInitialRegion makes each resize fit the initial span again.
 */
#include "ui/location/LocationMapView.h"

#include "map/MapOverlay.h"
#include "map/MapPainter.h"
#include "ui/widgets/Contrast.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace sandlark {

namespace {

constexpr double wheelZoomPerNotch = 0.5;
constexpr int recenterMilliseconds = 350;
constexpr int buttonSize = 26;
constexpr int streetsButtonWidth = 58;
constexpr int overlayMargin = 8;
// Kept small so that input and painting get their turn between rounds of preparation.
constexpr int tilesPreparedPerTurn = 2;
const QSize markerSpriteSize(200, 62);
// The balloon's tip inside the marker sprite: centred across its 200 pixels, with 20 of its 62
// rows left below.
const QPointF markerSpriteTip(100, 42);
const QSize compassSpriteSize(36, 36);
const QSize scaleLabelSize(160, 16);
const QSize attributionSize(420, 16);

// The target's world point shifted by whole worlds so that the animation takes the short way round.
QPointF nearestCopy(QPointF from, QPointF to)
{
    // World x grows by 1 per turn round the globe. From 0.95 to 0.05, dx is -0.9 and rounds to -1,
    // so the target becomes 1.05: a step of 0.1 to the east instead of 0.9 to the west.
    const double dx = to.x() - from.x();
    return {to.x() - std::round(dx), to.y()};
}

QToolButton* makeZoomButton(QWidget* parent, const QString& objectName, const QString& text, const QString& tip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(text);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setFixedSize(buttonSize, buttonSize);
    button->setAutoRaise(false);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

LocationMapView::LocationMapView(std::shared_ptr<const BaseMap> baseMap, QWidget* parent)
    : QWidget(parent), m_baseLayer(baseMap), m_labelLayer(baseMap ? baseMap->places() : nullptr),
      m_animation(new QVariantAnimation(this)),
      m_zoomInButton(
          makeZoomButton(this, QStringLiteral("zoomInButton"), QStringLiteral("+"), QStringLiteral("Zoom In"))),
      m_zoomOutButton(
          makeZoomButton(this, QStringLiteral("zoomOutButton"), QStringLiteral("\u2212"), QStringLiteral("Zoom Out"))),
      m_streetsButton(makeZoomButton(this, QStringLiteral("streetsButton"), QStringLiteral("Streets"),
                                     QStringLiteral("Show Streets")))
{
    setObjectName(QStringLiteral("locationMap"));
    setAccessibleName(QStringLiteral("Map"));
    setCursor(Qt::OpenHandCursor);
    // A click gives the map the focus, and with it the wheel.
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent); // the base layer covers every pixel
    m_viewport.setSize(size());
    m_viewport.setRegion(initialCenter, initialSpan);

    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(recenterMilliseconds);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    // Only the centre is interpolated; the zoom stays as it was when the glide began.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double progress = value.toDouble();
        m_viewport.setCenterWorldPoint(m_animationStart + (m_animationTarget - m_animationStart) * progress);
        update();
    });
    connect(m_zoomInButton, &QToolButton::clicked, this, &LocationMapView::zoomIn);
    connect(m_zoomOutButton, &QToolButton::clicked, this, &LocationMapView::zoomOut);
    m_streetsButton->setCheckable(true);
    m_streetsButton->setFixedSize(streetsButtonWidth, buttonSize);
    m_streetsButton->hide(); // until there is a street layer
    // The tool tip and accessible name say what the next click will do, so they change with the
    // state.
    connect(m_streetsButton, &QToolButton::toggled, this, [this](bool on) {
        if (m_streetLayer)
            m_streetLayer->setEnabled(on);
        const QString action = on ? QStringLiteral("Hide Streets") : QStringLiteral("Show Streets");
        m_streetsButton->setToolTip(action);
        m_streetsButton->setAccessibleName(action);
        update();
    });
    placeButtons();
    followPalette();

    // A zero-interval single shot fires after pending events are handled. Starting it again while
    // it waits merely restarts it, so several paints in a row lead to one round of preparation.
    m_prepareTimer.setSingleShot(true);
    m_prepareTimer.setInterval(0);
    connect(&m_prepareTimer, &QTimer::timeout, this, &LocationMapView::prepareNearbyTiles);
}

LocationMapView::~LocationMapView() = default;

// The view keeps the bare pointer and never deletes it: the overlay must outlive the view or be
// taken out with removeOverlay first. Null and repeated overlays are ignored.
void LocationMapView::addOverlay(const MapOverlay* overlay)
{
    if (overlay && !m_overlays.contains(overlay)) {
        m_overlays.append(overlay);
        update();
    }
}

void LocationMapView::setStreetLayer(std::unique_ptr<StreetTileLayer> layer)
{
    m_streetLayer = std::move(layer);
    // A new layer always starts switched off. If the button was checked, this fires toggled, which
    // already acts on the new layer; if it was not, no signal comes, hence the explicit
    // setEnabled(false) below. A null layer just hides the button.
    m_streetsButton->setChecked(false);
    m_streetsButton->setVisible(m_streetLayer != nullptr);
    if (m_streetLayer) {
        m_streetLayer->setEnabled(false);
        m_streetLayer->setChangedCallback([this] { update(); });
    }
    update();
}

// Place labels give way only while the street layer is both switched on and online.
bool LocationMapView::showsPlaceLabels() const
{
    return !m_streetLayer || !m_streetLayer->isEnabled() || m_streetLayer->isOffline();
}

QString LocationMapView::attributionText() const
{
    const bool streets = m_streetLayer && m_streetLayer->isEnabled();
    return MapPainter::attributionText(streets ? m_streetLayer->source().attribution : QString());
}

void LocationMapView::removeOverlay(const MapOverlay* overlay)
{
    if (m_overlays.removeAll(overlay) > 0)
        update();
}

void LocationMapView::setBaseMap(std::shared_ptr<const BaseMap> baseMap)
{
    // The places are taken before baseMap is moved from on the next line. Both layers are new
    // objects, so the current style has to be handed to them again.
    m_labelLayer = PlaceLabelLayer(baseMap ? baseMap->places() : nullptr);
    m_baseLayer = BaseMapLayer(std::move(baseMap));
    m_labelLayer.setStyle(m_style);
    m_baseLayer.setStyle(m_style);
    update();
}

void LocationMapView::followPalette()
{
    const bool dark = Contrast::relativeLuminance(palette().color(QPalette::Window)) < 0.18;
    const MapStyle style = dark ? MapStyle::dark() : MapStyle::light();
    if (style == m_style)
        return;
    m_style = style;
    m_baseLayer.setStyle(style);
    m_labelLayer.setStyle(style);
    // The sprite keys do not include the style, so pictures drawn in the old colours have to be
    // dropped.
    m_sprites.clear();
    update();
}

void LocationMapView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        followPalette();
}

// The marker follows every coordinate, but the map recentres only when the selection ID changes,
// so an adjusted coordinate under the same ID leaves the view alone. Passing no coordinate also
// forgets the ID, and the same selection can then recentre again.
void LocationMapView::syncAnnotation(std::optional<Coordinate> coordinate, QUuid selectionID, bool recenterOnSelection)
{
    if (!coordinate) {
        m_marker.reset();
        m_lastSelectionID.reset();
        setAccessibleDescription({});
        update();
        return;
    }
    m_marker = coordinate;
    setAccessibleDescription(selectedLocationDescription());
    update();
    if (m_lastSelectionID == selectionID)
        return;
    // Remembered even when recentring is not wanted: a later call with the same ID and
    // recenterOnSelection set does not move the map.
    m_lastSelectionID = selectionID;
    if (recenterOnSelection)
        recenterAnimated(*coordinate);
}

QString LocationMapView::markerTitle() const
{
    return m_marker ? selectedLocationTitle() : QString();
}

// The view as it will be when a running glide has ended, or the current one if there is none.
MapViewport LocationMapView::restingViewport() const
{
    if (!isAnimating())
        return m_viewport;
    MapViewport resting = m_viewport;
    resting.setCenterWorldPoint(m_animationTarget);
    return resting;
}

bool LocationMapView::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void LocationMapView::zoomIn()
{
    zoomAroundCenter(1);
}

void LocationMapView::zoomOut()
{
    zoomAroundCenter(-1);
}

void LocationMapView::zoomAroundCenter(double levels)
{
    // Comes before the marker is located, so that the anchor is computed from a viewport that no
    // longer moves.
    userMovedMap();
    // The selected place stays where it is while it is in view; otherwise the middle of the view does.
    QPointF anchor(width() / 2.0, height() / 2.0);
    if (m_marker) {
        const QPointF marker = m_viewport.pointFor(*m_marker);
        if (QRectF(rect()).contains(marker))
            anchor = marker;
    }
    m_viewport.zoomBy(levels, anchor);
    update();
}

void LocationMapView::showPoints(const QList<Coordinate>& points)
{
    if (points.isEmpty())
        return;
    double south = points.first().latitude, north = south;
    double west = points.first().longitude, east = west;
    for (const Coordinate& point : points) {
        south = std::min(south, point.latitude);
        north = std::max(north, point.latitude);
        west = std::min(west, point.longitude);
        east = std::max(east, point.longitude);
    }
    // A fifth of the extent on each side keeps the ends off the edges and the buttons; a lone point or a
    // very short route is shown at street scale rather than at the deepest zoom.
    constexpr double room = 1.4;
    constexpr double smallestDelta = 0.004;
    // Points 0.1 degrees apart get a span of 0.14, which is 0.02 spare on each side. Points 0.001
    // apart would get 0.0014, so the minimum of 0.004 applies.
    const MapSpan span{std::max((north - south) * room, smallestDelta), std::max((east - west) * room, smallestDelta)};
    stopAnimation();
    m_fitsInitialRegion = false;
    m_viewport.setRegion(Coordinate{(south + north) / 2, (west + east) / 2}, span);
    update();
}

void LocationMapView::recenterAnimated(const Coordinate& center)
{
    // Stopping first makes restingViewport return the view as it stands, so a new glide starts
    // where the interrupted one halted rather than at its old target.
    stopAnimation();
    MapViewport target = restingViewport().recentredOn(center);
    // A place is shown at street scale, unless the map shows it closer already: there is no animation then,
    // a glide across a changing zoom would only blur.
    if (target.zoom() < streetZoom) {
        m_fitsInitialRegion = false;
        target.setZoom(streetZoom);
        target.setCenter(center);
        m_viewport = target;
        update();
        return;
    }
    if (!isVisible()) {
        m_viewport = target; // nothing to animate for; the layout may still fit the span around it
        return;
    }
    m_animationStart = m_viewport.centerWorldPoint();
    m_animationTarget = nearestCopy(m_animationStart, target.centerWorldPoint());
    m_animation->start();
}

// Leaves the map wherever the last step put it; it does not jump to the target.
void LocationMapView::stopAnimation()
{
    if (isAnimating())
        m_animation->stop();
}

// Called before a change to the viewport by hand. Otherwise the next animation step would
// overwrite the new centre, and the next resize would bring back the initial span.
void LocationMapView::userMovedMap()
{
    stopAnimation();
    m_fitsInitialRegion = false;
}

void LocationMapView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The order is the stacking order. The base layer must come first, because the widget promises
    // to paint every pixel and nothing is cleared beforehand.
    m_baseLayer.paint(painter, m_viewport, devicePixelRatioF());
    if (m_streetLayer)
        m_streetLayer->paint(painter, m_viewport);
    if (showsPlaceLabels())
        m_labelLayer.paint(painter, m_viewport, devicePixelRatioF(), controlsArea());
    paintOverlays(painter);
    // Without a map yet (the base map still loading) the view is plain water: the scale, the compass and the
    // credits come with what they describe.
    if (m_baseLayer.hasBaseMap() || (m_streetLayer && m_streetLayer->isEnabled()))
        paintControls(painter);
    // Every paint asks for another round, since the viewport may have moved to tiles not prepared
    // yet.
    m_prepareTimer.start();
}

// Where the controls sit on the map (scale bar, compass, buttons, attribution): labels keep clear of them.
QList<QRectF> LocationMapView::controlsArea() const
{
    QList<QRectF> area{
        QRectF(overlayMargin, overlayMargin, MapPainter::scaleBarMaximumPixels + 4, 24),
        QRectF(width() - overlayMargin - compassSpriteSize.width(), overlayMargin, compassSpriteSize.width(),
               compassSpriteSize.height()),
        QRectF(overlayMargin, height() - overlayMargin - 12, 180, 14),
    };
    for (const QToolButton* button : {m_zoomInButton, m_zoomOutButton, m_streetsButton}) {
        // isHidden() reports only an explicit hide, so buttons count even while the window itself
        // is not on screen yet; the streets button drops out when there is no layer.
        if (!button->isHidden())
            area.append(QRectF(button->geometry()));
    }
    return area;
}

// Everything that sits on the map: the added overlays in order, then the marker above them all.
void LocationMapView::paintOverlays(QPainter& painter)
{
    for (const MapOverlay* overlay : std::as_const(m_overlays)) {
        // Pens, transforms or clips set by one overlay must not carry over to the next or to the
        // marker.
        painter.save();
        overlay->paint(painter, m_viewport);
        painter.restore();
    }
    if (m_marker) {
        const QPointF tip = m_viewport.pointFor(*m_marker);
        const QImage& marker =
            m_sprites.sprite(QStringLiteral("marker"), markerSpriteSize, devicePixelRatioF(), [this](QPainter& sprite) {
                MapPainter::drawMarker(sprite, markerSpriteTip, selectedLocationTitle(), m_style);
            });
        // Shifts the picture so that its tip lands on the place: for a tip at (300, 200) the image
        // goes to (200, 158).
        painter.drawImage(tip - markerSpriteTip, marker);
    }
}

void LocationMapView::paintControls(QPainter& painter)
{
    const qreal ratio = devicePixelRatioF();
    const MapScaleBar bar = MapScale::barFor(m_viewport.metersPerPixel(), MapPainter::scaleBarMaximumPixels);
    const QPointF scaleOrigin(overlayMargin + 2, overlayMargin);
    if (bar.pixels > 0) {
        painter.drawImage(scaleOrigin, m_sprites.sprite(QStringLiteral("scale:") + bar.label, scaleLabelSize, ratio,
                                                        [this, &bar](QPainter& sprite) {
                                                            MapPainter::drawScaleBarLabel(sprite, {}, bar.label,
                                                                                          m_style);
                                                        }));
        // The line is drawn directly because its length varies with the zoom, while the label's
        // picture is keyed by its text alone.
        MapPainter::drawScaleBarLine(painter, scaleOrigin, bar, m_style);
    }
    const QImage& compass = m_sprites.sprite(QStringLiteral("compass"), compassSpriteSize, ratio, [this](QPainter& sprite) {
        MapPainter::drawCompass(sprite, QPointF(compassSpriteSize.width() / 2.0, compassSpriteSize.height() / 2.0),
                                m_style);
    });
    painter.drawImage(QPointF(width() - overlayMargin - compassSpriteSize.width() + 1, overlayMargin), compass);
    const bool streets = m_streetLayer && m_streetLayer->isEnabled();
    paintAttribution(painter, streets ? m_streetLayer->source().attribution : QString());
    if (streets && m_streetLayer->isOffline()) {
        const QString note = StreetTileLayer::offlineNote();
        // The note's top is 40 pixels above the bottom edge and its picture is 16 high, which
        // leaves a gap of 4 above the attribution picture, whose top is at 20.
        painter.drawImage(
            QPointF(overlayMargin - 2, height() - overlayMargin - 2 * attributionSize.height()),
            m_sprites.sprite(QStringLiteral("note:") + note, attributionSize, ratio,
                             [this, &note](QPainter& sprite) {
                                 MapPainter::drawNote(sprite, QPointF(2, 1), note, m_style);
                             }));
    }
}

// The sources' names, drawn once as a picture for each text.
void LocationMapView::paintAttribution(QPainter& painter, const QString& extra)
{
    // The extra text is part of the key, so switching streets on or off selects a different
    // picture.
    const QImage& attribution = m_sprites.sprite(
        QStringLiteral("attribution:") + extra, attributionSize, devicePixelRatioF(), [this, &extra](QPainter& sprite) {
            MapPainter::drawAttribution(sprite, QPointF(2, attributionSize.height() - 2), extra, m_style);
        });
    painter.drawImage(QPointF(overlayMargin - 2, height() - overlayMargin - attributionSize.height() + 4), attribution);
}

// Runs in rounds: missing labels cause a repaint, which starts the timer again, and the timer also
// restarts itself for as long as prepareAround returns true. Once the labels are complete and it
// returns false, the view goes quiet until the next paint.
void LocationMapView::prepareNearbyTiles()
{
    if (showsPlaceLabels() && !m_labelLayer.isComplete())
        update(); // the labels still owed
    if (m_baseLayer.prepareAround(m_viewport, devicePixelRatioF(), tilesPreparedPerTurn))
        m_prepareTimer.start();
}

void LocationMapView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_viewport.setSize(size());
    if (m_fitsInitialRegion) {
        // Read before the animation stops: afterwards restingViewport would return the half-way
        // point, and the resize would lose the place the map was heading for. When the initial
        // span no longer applies, only the size changes and a glide carries on.
        const Coordinate center = restingViewport().center();
        stopAnimation();
        m_viewport.setRegion(center, initialSpan);
    }
    placeButtons();
}

void LocationMapView::placeButtons()
{
    // For a 400 by 300 view, zoom out sits at (366, 266) and zoom in at (366, 238), 2 pixels
    // apart. The wider streets button goes to (334, 50), below the compass.
    const int x = width() - overlayMargin - buttonSize;
    const int bottom = height() - overlayMargin;
    m_zoomOutButton->move(x, bottom - buttonSize);
    m_zoomInButton->move(x, bottom - 2 * buttonSize - 2);
    m_streetsButton->move(width() - overlayMargin - streetsButtonWidth, overlayMargin + compassSpriteSize.height() + 6);
}

void LocationMapView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A set m_pressPosition means that a left press is under way. Whether it becomes a click or a
    // drag is decided by the later move and release.
    m_pressPosition = event->position();
    m_lastDragPosition = event->position();
    m_dragging = false;
    event->accept();
}

void LocationMapView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressPosition || !(event->buttons() & Qt::LeftButton))
        return;
    // Small movements do nothing yet, so an unsteady click does not shift the map.
    if (!m_dragging && MapViewport::isClick(*m_pressPosition, event->position()))
        return;
    if (!m_dragging) {
        m_dragging = true;
        userMovedMap();
        setCursor(Qt::ClosedHandCursor);
    }
    // m_lastDragPosition still holds the press on the first step, so the distance held back by the
    // click threshold is made up and the map stays under the pointer.
    m_viewport.panBy(event->position() - m_lastDragPosition);
    m_lastDragPosition = event->position();
    update();
    event->accept();
}

void LocationMapView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressPosition) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The press state is cleared before the signal goes out, so slots run with the gesture already
    // finished.
    const QPointF press = *std::exchange(m_pressPosition, std::nullopt);
    const bool wasDrag = std::exchange(m_dragging, false);
    setCursor(Qt::OpenHandCursor);
    event->accept();
    // A drag that returns to its starting point is still a drag, because wasDrag rules out the
    // click.
    if (!wasDrag && MapViewport::isClick(press, event->position())) {
        Q_EMIT coordinateSelected(m_viewport.coordinateAt(event->position()));
        return;
    }
    // Covers the movement since the last move event, or the whole way from the press if no move
    // event had started a drag.
    userMovedMap();
    m_viewport.panBy(event->position() - m_lastDragPosition);
    update();
}

void LocationMapView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // The first click of the pair was reported already; the second one zooms in instead.
    m_pressPosition.reset();
    // With the press forgotten, the release that follows the double click finds none and selects
    // nothing.
    m_dragging = false;
    userMovedMap();
    m_viewport.zoomBy(1, event->position());
    update();
    event->accept();
}

void LocationMapView::wheelEvent(QWheelEvent* event)
{
    // A map passed over while the page scrolls leaves the wheel to the page.
    const bool zooms = hasFocus() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // Qt reports 120 units for one notch of an ordinary wheel. A finer device sending 30 gives
    // 0.25 notches and so 0.125 zoom levels; a purely horizontal turn gives 0 and is left to the
    // parent.
    const double notches = event->angleDelta().y() / 120.0;
    if (!zooms || notches == 0) {
        event->ignore();
        return;
    }
    userMovedMap();
    m_viewport.zoomBy(notches * wheelZoomPerNotch, event->position());
    update();
    event->accept();
}

} // namespace sandlark
