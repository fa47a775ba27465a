#pragma once

#include "core/Coordinate.h"
#include "map/BaseMap.h"
#include "map/BaseMapLayer.h"
#include "map/MapSprites.h"
#include "map/MapViewport.h"
#include "map/PlaceLabelLayer.h"
#include "map/StreetTileLayer.h"

#include <QList>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>

class QToolButton;
class QVariantAnimation;

namespace sandlark {

class MapOverlay;

// An interactive map of the world that shows the selected position as one marker.
//
// Drag to pan, the wheel (once a click gave the map the focus, or with Ctrl, Alt or Meta held), a double click
// or the + and − buttons to zoom; a click (a press and release without a drag)
// is reported by coordinateSelected and changes nothing by itself. syncAnnotation is the one way in:
// it places or removes the marker on every call and, once per new selection identifier, recentres
// the map when asked to: animated at the same zoom when that shows the place at street scale or closer, else
// at once at street scale. The zoom buttons zoom around the marker while it is in view.
class LocationMapView : public QWidget {
    Q_OBJECT

public:
    static constexpr Coordinate initialCenter{41.3874, 2.1686};
    static constexpr MapSpan initialSpan{0.1, 0.1};
    // The zoom a selected place is shown at (a few streets across), unless the map is closer already.
    static constexpr double streetZoom = 15;
    static QString selectedLocationTitle() { return QStringLiteral("Selected Location"); }
    static QString selectedLocationDescription() { return QStringLiteral("Selected location"); }

    // `baseMap` may be null: the map then shows water only.
    explicit LocationMapView(std::shared_ptr<const BaseMap> baseMap, QWidget* parent = nullptr);
    ~LocationMapView() override;

    // Replaces the base map and the places labelled (null: water only), as when data loaded later arrives.
    void setBaseMap(std::shared_ptr<const BaseMap> baseMap);

    void syncAnnotation(std::optional<Coordinate> coordinate, QUuid selectionID, bool recenterOnSelection);
    // Shows all the points (a route just imported, say) with some room around them, at the largest zoom that
    // holds them. Nothing happens without points.
    void showPoints(const QList<Coordinate>& points);

    // Overlays are drawn in the order added, above the base map and below the marker; the map does not own
    // them, and an overlay must be removed before it is destroyed. Call update() when one changes.
    void addOverlay(const MapOverlay* overlay);
    // Gives the map its optional street layer, which the "Streets" button then turns on and off (off at first).
    void setStreetLayer(std::unique_ptr<StreetTileLayer> layer);
    StreetTileLayer* streetLayer() const { return m_streetLayer.get(); }
    // Whether place labels are drawn: not while street tiles (which carry their own names) are shown.
    bool showsPlaceLabels() const;
    // The sources the map credits in its corner now: the tile server's while its tiles are shown.
    QString attributionText() const;
    void removeOverlay(const MapOverlay* overlay);

    std::optional<Coordinate> markerCoordinate() const { return m_marker; }
    // "Selected Location" while a marker is shown, else empty.
    QString markerTitle() const;
    // The region shown now.
    const MapViewport& viewport() const { return m_viewport; }
    // Where the map comes to rest once a running recentre animation ends (the current region otherwise).
    MapViewport restingViewport() const;
    bool isAnimating() const;
    const BaseMapLayer& baseLayer() const { return m_baseLayer; }
    const PlaceLabelLayer& labelLayer() const { return m_labelLayer; }
    // The style the map is drawn in: the dark one in a dark palette.
    const MapStyle& style() const { return m_style; }

    QSize sizeHint() const override { return {480, 250}; }
    QSize minimumSizeHint() const override { return {120, 100}; }

public Q_SLOTS:
    void zoomIn();
    void zoomOut();

Q_SIGNALS:
    void coordinateSelected(sandlark::Coordinate coordinate);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // A change between a light and a dark palette draws the map in the matching style.
    void changeEvent(QEvent* event) override;

private:
    void recenterAnimated(const Coordinate& center);
    void stopAnimation();
    void userMovedMap();
    void zoomAroundCenter(double levels);
    void placeButtons();
    void paintOverlays(QPainter& painter);
    void paintControls(QPainter& painter);
    QList<QRectF> controlsArea() const;
    void paintAttribution(QPainter& painter, const QString& extra);
    void prepareNearbyTiles();
    void followPalette();

    BaseMapLayer m_baseLayer;
    PlaceLabelLayer m_labelLayer;
    std::unique_ptr<StreetTileLayer> m_streetLayer;
    // Draws the tiles just outside the view while the event loop is idle, a few at a time.
    QTimer m_prepareTimer;
    QList<const MapOverlay*> m_overlays;
    MapSprites m_sprites;
    MapStyle m_style = MapStyle::light();
    MapViewport m_viewport;
    // The initial span is fitted again on each resize (around the centre of the moment) until the user
    // first moves the map, so that the layout settling the size does not leave a stray zoom.
    bool m_fitsInitialRegion = true;

    std::optional<Coordinate> m_marker;
    std::optional<QUuid> m_lastSelectionID;

    std::optional<QPointF> m_pressPosition;
    QPointF m_lastDragPosition;
    bool m_dragging = false;

    QVariantAnimation* m_animation;
    QPointF m_animationStart;
    QPointF m_animationTarget;
    QToolButton* m_zoomInButton;
    QToolButton* m_zoomOutButton;
    QToolButton* m_streetsButton;
};

} // namespace sandlark
