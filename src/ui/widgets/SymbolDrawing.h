#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRectF>

#include <optional>

class QPainter;

namespace sandlark {

// A symbol's SVG drawing read into shapes and drawn with QPainter, without the SVG image plugin: reading one
// takes microseconds where the plugin's document costs about 0.1 ms, and the window draws a score of symbols
// before it first appears. It knows the part of SVG the bundled symbols use (circles, rectangles with round
// corners, paths; fill and stroke colours, opacities, stroke widths, caps and joins; the document's opacity)
// and draws each shape with the painter calls the plugin makes, so a symbol looks the same either way.
// Anything else makes `read` give nothing: the caller then leaves the drawing to the plugin.
class SymbolDrawing {
public:
    enum class Outline { path, ellipse, rectangle, roundedRectangle };

    struct Shape {
        Outline outline = Outline::path;
        QPainterPath path;
        QRectF bounds;
        // Round corners as percentages of half the width and height.
        qreal xRadius = 0;
        qreal yRadius = 0;
        // No fill colour means "none"; an unstated fill is black.
        std::optional<QColor> fill = QColor(Qt::black);
        qreal fillOpacity = 1;
        std::optional<QColor> stroke;
        qreal strokeOpacity = 1;
        qreal strokeWidth = 1;
        Qt::PenCapStyle cap = Qt::FlatCap;
        Qt::PenJoinStyle join = Qt::SvgMiterJoin;
    };

    static std::optional<SymbolDrawing> read(const QByteArray& svg);

    // The drawing scaled into a transparent square of `pixels` (premultiplied ARGB).
    QImage render(int pixels) const;

private:
    SymbolDrawing(const QRectF& viewBox, qreal opacity, QList<Shape> shapes);

    static void drawOutline(QPainter& painter, const Shape& shape);

    QRectF m_viewBox;
    qreal m_opacity = 1;
    QList<Shape> m_shapes;
};

} // namespace sandlark
