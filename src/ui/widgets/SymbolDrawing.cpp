/*
 * Reads a small, flat part of SVG (one svg element holding circles, rectangles and paths) and
 * paints it with QPainter. read() takes tags one at a time from TagScanner, checks the root with
 * readDocument() and turns each element after it into a Shape with readShape(). An element or
 * attribute that is not understood refuses the whole document, so no drawing comes out with a part
 * silently missing. render() then maps the view box onto a square of any size, so one reading
 * serves many sizes.
 */
#include "ui/widgets/SymbolDrawing.h"

#include "ui/widgets/SvgPathData.h"

#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

namespace sandlark {

namespace {

struct Element {
    QByteArray name;
    // Holds no order, so a reader cannot depend on the order in which the attributes were written.
    QHash<QByteArray, QByteArray> attributes;
    bool closed = false;
};

// Reads the elements of the text one by one: a start tag with its attributes (`closed` when it ends in
// "/>"), or an end tag (its name starting with "/"). Anything else (comments, text, entities) ends it.
class TagScanner {
public:
    explicit TagScanner(const QByteArray& text) : m_text(text) {}

    bool atEnd()
    {
        skipSpace();
        return m_at >= m_text.size();
    }

    // Gives nothing both at the end of the text and at something that is no tag. read() need not
    // tell them apart, as either one before "/svg" refuses the document.
    std::optional<Element> next()
    {
        skipSpace();
        if (!take('<'))
            return std::nullopt;
        Element element;
        if (take('/'))
            element.name = "/";
        element.name += name();
        // "!" and "?" are no name characters, so a comment or an XML declaration comes out with an
        // empty name and stops here.
        if (element.name.isEmpty() || element.name == "/")
            return std::nullopt;
        while (true) {
            skipSpace();
            if (take('>'))
                return element;
            if (take('/')) {
                // The slash must be followed at once by ">".
                element.closed = true;
                return take('>') ? std::optional(element) : std::nullopt;
            }
            const QByteArray attribute = name();
            skipSpace();
            // An empty name means a character that can start no attribute; an attribute without a
            // value is refused as well.
            if (attribute.isEmpty() || !take('='))
                return std::nullopt;
            skipSpace();
            const std::optional<QByteArray> value = quoted();
            // XML allows an attribute once per tag, and inserting it again would quietly replace
            // the first value.
            if (!value || element.attributes.contains(attribute))
                return std::nullopt;
            element.attributes.insert(attribute, *value);
        }
    }

private:
    void skipSpace()
    {
        while (m_at < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_at])))
            ++m_at;
    }

    bool take(char wanted)
    {
        if (m_at >= m_text.size() || m_text[m_at] != wanted)
            return false;
        ++m_at;
        return true;
    }

    // May give an empty name without moving on, so callers have to check for it.
    QByteArray name()
    {
        const qsizetype start = m_at;
        while (m_at < m_text.size() &&
               (std::isalnum(static_cast<unsigned char>(m_text[m_at])) || m_text[m_at] == '-' || m_text[m_at] == ':'))
            ++m_at;
        return m_text.sliced(start, m_at - start);
    }

    // The value ends at the same kind of quote that opened it, so the other kind may stand inside.
    std::optional<QByteArray> quoted()
    {
        if (m_at >= m_text.size() || (m_text[m_at] != '"' && m_text[m_at] != '\''))
            return std::nullopt;
        const char quote = m_text[m_at++];
        const qsizetype end = m_text.indexOf(quote, m_at);
        if (end < 0)
            return std::nullopt;
        const QByteArray value = m_text.sliced(m_at, end - m_at);
        m_at = end + 1;
        // Entities and markup inside a value are not read.
        if (value.contains('&') || value.contains('<'))
            return std::nullopt;
        return value;
    }

    // A reference, not a copy: the text must outlive the scanner.
    const QByteArray& m_text;
    qsizetype m_at = 0;
};

// A number as SVG writes one: Qt's reading also takes "inf" and "nan", which are none.
std::optional<qreal> number(const QByteArray& text)
{
    // A unit makes the conversion fail, so "12" passes and "12px" does not.
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<qreal>(value) : std::nullopt;
}

// A colour, "none" (an empty optional inside), or nothing when it is neither.
std::optional<std::optional<QColor>> paint(const QByteArray& text)
{
    if (text == "none")
        return std::optional<QColor>();
    // Only the "#" forms are read; a colour name such as "red" refuses the shape.
    if (!text.startsWith('#'))
        return std::nullopt;
    const QColor colour(QString::fromLatin1(text));
    if (!colour.isValid())
        return std::nullopt;
    return std::optional<QColor>(colour);
}

std::optional<Qt::PenCapStyle> cap(const QByteArray& text)
{
    if (text == "butt")
        return Qt::FlatCap;
    if (text == "round")
        return Qt::RoundCap;
    if (text == "square")
        return Qt::SquareCap;
    return std::nullopt;
}

std::optional<Qt::PenJoinStyle> join(const QByteArray& text)
{
    // This join falls back to a bevel past the miter limit, as SVG asks; Qt's plain miter join
    // cuts the tip off instead.
    if (text == "miter")
        return Qt::SvgMiterJoin;
    if (text == "round")
        return Qt::RoundJoin;
    if (text == "bevel")
        return Qt::BevelJoin;
    return std::nullopt;
}

// Takes the fill and stroke attributes of a shape; false when one of them is not understood.
bool readPaint(const QByteArray& attribute, const QByteArray& value, SymbolDrawing::Shape& shape)
{
    if (attribute == "fill" || attribute == "stroke") {
        // Two layers: the outer one is empty when the value is not understood, the inner one when
        // it is "none", which is stored so that render() leaves that part out.
        const std::optional<std::optional<QColor>> colour = paint(value);
        if (colour)
            (attribute == "fill" ? shape.fill : shape.stroke) = *colour;
        return colour.has_value();
    }
    if (attribute == "fill-opacity" || attribute == "stroke-opacity" || attribute == "stroke-width") {
        const std::optional<qreal> amount = number(value);
        if (!amount)
            return false;
        if (attribute == "fill-opacity")
            shape.fillOpacity = std::clamp(*amount, 0.0, 1.0);
        else if (attribute == "stroke-opacity")
            shape.strokeOpacity = std::clamp(*amount, 0.0, 1.0);
        else
            shape.strokeWidth = *amount;
        // Too much is cut to the limit but a negative amount is an error: a fill-opacity of 1.5
        // counts as 1, while -0.5 refuses the shape whatever was stored above.
        return *amount >= 0;
    }
    if (attribute == "stroke-linecap") {
        const std::optional<Qt::PenCapStyle> style = cap(value);
        if (style)
            shape.cap = *style;
        return style.has_value();
    }
    if (attribute == "stroke-linejoin") {
        const std::optional<Qt::PenJoinStyle> style = join(value);
        if (style)
            shape.join = *style;
        return style.has_value();
    }
    return false;
}

// The geometry attributes that an element needs, read as numbers; the ones missing count as `fallback`.
std::optional<QList<qreal>> numbers(const Element& element, const QList<QByteArray>& names,
                                    std::optional<qreal> fallback)
{
    QList<qreal> values;
    for (const QByteArray& attribute : names) {
        const auto found = element.attributes.constFind(attribute);
        // An empty `fallback` makes each of the names required. An attribute that is present but
        // unreadable fails even when there is a fallback.
        const std::optional<qreal> value = found == element.attributes.constEnd() ? fallback : number(*found);
        if (!value)
            return std::nullopt;
        values.append(*value);
    }
    return values;
}

// A rectangle's round corners: a missing radius is the other one, neither goes past the middle of its side,
// and both are whole percentages of half the side (the fraction dropped, as the image plugin keeps them).
// False when a radius is no number.
bool roundCorners(const Element& element, SymbolDrawing::Shape& shape)
{
    std::optional<qreal> rx;
    std::optional<qreal> ry;
    for (auto [name, radius] : {std::pair{"rx", &rx}, std::pair{"ry", &ry}}) {
        if (!element.attributes.contains(name))
            continue;
        *radius = number(element.attributes.value(name));
        // Tested before the radii fill in for each other, so one bad radius is not covered up by
        // the other.
        if (!*radius || **radius < 0)
            return false;
    }
    if (!rx)
        rx = ry;
    if (!ry)
        ry = rx;
    const qreal width = shape.bounds.width();
    const qreal height = shape.bounds.height();
    // In a rectangle of 20 by 10 with only rx = 3, both radii are 3 and lie under the limits of 10
    // and 5. The percentages are then 30 across and 60 down. The divisions below need sides above
    // zero, which readShape() has checked.
    qreal x = std::min(rx.value_or(0), width / 2);
    qreal y = std::min(ry.value_or(0), height / 2);
    x = std::trunc(x * (100 / (width / 2)));
    y = std::trunc(y * (100 / (height / 2)));
    // Radii under one percent have been cut to 0 by now; when both are, the shape stays a plain
    // rectangle.
    if (x > 0 || y > 0) {
        shape.outline = SymbolDrawing::Outline::roundedRectangle;
        shape.xRadius = x;
        shape.yRadius = y;
    }
    return true;
}

// Reads the geometry by the element's name first, then takes each remaining attribute as paint.
std::optional<SymbolDrawing::Shape> readShape(const Element& element)
{
    SymbolDrawing::Shape shape;
    // The attributes dealt with as geometry. The loop at the end passes over them, since
    // readPaint() would refuse them.
    QList<QByteArray> geometry;
    if (element.name == "circle") {
        geometry = {"cx", "cy", "r"};
        const std::optional<QList<qreal>> at = numbers(element, {"cx", "cy"}, 0.0);
        // Without a fallback, so a circle must state its radius, while a missing centre counts as
        // 0.
        const std::optional<QList<qreal>> radius = numbers(element, {"r"}, std::nullopt);
        if (!at || !radius || (*radius)[0] <= 0)
            return std::nullopt;
        const qreal r = (*radius)[0];
        shape.outline = SymbolDrawing::Outline::ellipse;
        shape.bounds = QRectF((*at)[0] - r, (*at)[1] - r, r * 2, r * 2);
    } else if (element.name == "rect") {
        geometry = {"x", "y", "width", "height", "rx", "ry"};
        const std::optional<QList<qreal>> at = numbers(element, {"x", "y"}, 0.0);
        const std::optional<QList<qreal>> size = numbers(element, {"width", "height"}, std::nullopt);
        if (!at || !size || (*size)[0] <= 0 || (*size)[1] <= 0)
            return std::nullopt;
        shape.outline = SymbolDrawing::Outline::rectangle;
        shape.bounds = QRectF((*at)[0], (*at)[1], (*size)[0], (*size)[1]);
        // Needs shape.bounds, so it comes after they are set.
        if (!roundCorners(element, shape))
            return std::nullopt;
    } else if (element.name == "path") {
        geometry = {"d"};
        // A missing "d" arrives as empty data, which svgPathData() refuses.
        const std::optional<QPainterPath> path = svgPathData(element.attributes.value("d"));
        if (!path)
            return std::nullopt;
        shape.path = *path;
    } else {
        return std::nullopt;
    }
    for (auto it = element.attributes.constBegin(); it != element.attributes.constEnd(); ++it) {
        // Attributes such as "transform" or "style" end here: ignoring them would draw a different
        // picture.
        if (!geometry.contains(it.key()) && !readPaint(it.key(), it.value(), shape))
            return std::nullopt;
    }
    return shape;
}

struct Document {
    QRectF viewBox;
    qreal opacity = 1;
};

std::optional<Document> readDocument(const Element& element)
{
    // A self-closed root has no shapes and no end tag for read() to stop at.
    if (element.name != "svg" || element.closed)
        return std::nullopt;
    Document document;
    for (auto it = element.attributes.constBegin(); it != element.attributes.constEnd(); ++it) {
        if (it.key() == "viewBox") {
            // White space is merged before the commas become spaces, so "0, 0, 24, 24" splits with
            // empty parts in between. Those are no numbers and drop out below, which leaves the
            // four.
            const QList<QByteArray> parts = it.value().simplified().replace(',', ' ').split(' ');
            QList<qreal> box;
            for (const QByteArray& part : parts) {
                if (const std::optional<qreal> value = number(part))
                    box.append(*value);
            }
            if (box.size() != 4 || box[2] <= 0 || box[3] <= 0)
                return std::nullopt;
            document.viewBox = QRectF(box[0], box[1], box[2], box[3]);
        } else if (it.key() == "opacity") {
            const std::optional<qreal> opacity = number(it.value());
            if (!opacity)
                return std::nullopt;
            // Unlike a shape's opacities, a negative value counts as 0 here and does not refuse
            // the document.
            document.opacity = std::clamp(*opacity, 0.0, 1.0);
        } else if (it.key() != "xmlns" && it.key() != "width" && it.key() != "height") {
            // "xmlns", "width" and "height" pass without being read, as render() gets its size
            // from the caller.
            return std::nullopt;
        }
    }
    // Also true when there was no viewBox at all. render() divides by its sides, so neither may be
    // zero.
    if (document.viewBox.isEmpty())
        return std::nullopt;
    return document;
}

} // namespace

// Takes its values as they are; the view box must already have sides above zero.
SymbolDrawing::SymbolDrawing(const QRectF& viewBox, qreal opacity, QList<Shape> shapes)
    : m_viewBox(viewBox), m_opacity(opacity), m_shapes(std::move(shapes))
{
}

// Gives a drawing only if the text is one svg element from start to end. One without shapes is
// accepted and renders as a transparent square.
std::optional<SymbolDrawing> SymbolDrawing::read(const QByteArray& svg)
{
    TagScanner scanner(svg);
    const std::optional<Element> root = scanner.next();
    const std::optional<Document> document = root ? readDocument(*root) : std::nullopt;
    if (!document)
        return std::nullopt;
    QList<Shape> shapes;
    while (true) {
        const std::optional<Element> element = scanner.next();
        if (!element)
            return std::nullopt;
        // Comes before the check for a self-closed tag, which an end tag would fail.
        if (element->name == "/svg")
            break;
        // An open tag, such as a group or a path with a separate end tag, is refused: shapes do
        // not nest.
        const std::optional<Shape> shape = element->closed ? readShape(*element) : std::nullopt;
        if (!shape)
            return std::nullopt;
        shapes.append(*shape);
    }
    // White space may follow the end tag, nothing else.
    if (!scanner.atEnd())
        return std::nullopt;
    return SymbolDrawing(document->viewBox, document->opacity, std::move(shapes));
}

QImage SymbolDrawing::render(int pixels) const
{
    if (pixels <= 0)
        return {};
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Each axis has its own scale, so a view box that is not square is stretched to fill the
    // square. A box of "4 0 24 12" at 48 pixels gives scales of 2 and 4 and a shift of -8, which
    // puts x = 4 at 0 and x = 28 at 48.
    const qreal xScale = pixels / m_viewBox.width();
    const qreal yScale = pixels / m_viewBox.height();
    // Shifted before scaling, so the shift is in pixels and has to carry the scale itself.
    painter.translate(-m_viewBox.x() * xScale, -m_viewBox.y() * yScale);
    painter.scale(xScale, yScale);
    // Each shape is filled, then its outline stroked over the fill, each with its own opacity.
    for (const Shape& shape : m_shapes) {
        if (shape.fill) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(*shape.fill);
            // The document's opacity is multiplied into each part: 0.5 with a fill-opacity of 0.5
            // paints at 0.25.
            painter.setOpacity(m_opacity * shape.fillOpacity);
            drawOutline(painter, shape);
        }
        // The width is tested because Qt draws a pen of width 0 as a line one pixel wide, where
        // SVG draws none.
        if (shape.stroke && shape.strokeWidth > 0) {
            QPen pen(QBrush(*shape.stroke), shape.strokeWidth, Qt::SolidLine, shape.cap, shape.join);
            // SVG's default limit, where a Qt pen starts at 2. An attribute that sets another one
            // is refused by readPaint().
            pen.setMiterLimit(4);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.setOpacity(m_opacity * shape.strokeOpacity);
            drawOutline(painter, shape);
        }
    }
    return image;
}

// Draws with the pen and brush that render() has just set, so the same call serves for the fill
// and for the stroke.
void SymbolDrawing::drawOutline(QPainter& painter, const Shape& shape)
{
    switch (shape.outline) {
    case Outline::path:
        painter.drawPath(shape.path);
        return;
    case Outline::ellipse:
        painter.drawEllipse(shape.bounds);
        return;
    case Outline::rectangle:
        painter.drawRect(shape.bounds);
        return;
    case Outline::roundedRectangle:
        // Relative size reads the radii as percentages of half the sides, the form roundCorners()
        // stores them in.
        painter.drawRoundedRect(shape.bounds, shape.xRadius, shape.yRadius, Qt::RelativeSize);
        return;
    }
}

} // namespace sandlark
