/*
 * Holds SymbolDrawing to the output of Qt's SVG image plugin, pixel for pixel. SymbolDrawing::read
 * either understands a whole document and gives a drawing, or gives nothing. The tests compare
 * accepted documents with the plugin's rendering at several sizes, and check that a range of other
 * documents is refused, since a wrong drawing would be worse than none. Most documents are put
 * together by document(), which wraps shapes in a root with a 24 by 24 view box.
 */
#include "ui/widgets/SymbolDrawing.h"
#include "ui/widgets/SymbolIcons.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>

namespace sandlark {
namespace {

// The reference rendering. The scaled size is set before reading, so the plugin draws the shapes
// at that size. If the plugin is missing or fails, the result is a null image, which does not
// equal a drawing of the requested size, so the comparison fails instead of passing unnoticed.
QImage drawnByImagePlugin(const QByteArray& svg, int pixels)
{
    QBuffer buffer;
    buffer.setData(svg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "svg");
    reader.setScaledSize(QSize(pixels, pixels));
    return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Extra root attributes are pasted straight after the closing quote of viewBox, so they must begin
// with a space.
QByteArray document(const QByteArray& shapes, const QByteArray& rootAttributes = {})
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\"" +
           rootAttributes + ">" + shapes + "</svg>";
}

TEST(SymbolDrawingTest, EveryBundledSymbolLooksExactlyAsTheImagePluginDrawsIt)
{
    for (const QString& symbol : SymbolIcons::symbolNames()) {
        // An opaque tint, one at about half opacity and white: the second shows whether
        // transparency is applied the way the plugin does it.
        for (const QColor& tint : {QColor(200, 30, 40), QColor(20, 90, 220, 128), QColor(Qt::white)}) {
            const QByteArray svg = SymbolIcons::drawing(symbol, tint);
            const std::optional<SymbolDrawing> drawing = SymbolDrawing::read(svg);
            ASSERT_TRUE(drawing) << symbol.toStdString();
            // Includes sizes such as 37, where edges fall between pixels and a difference in
            // smoothing would show. The images must be equal in every pixel, with no tolerance.
            for (int pixels : {12, 16, 24, 28, 37, 64}) {
                EXPECT_EQ(drawing->render(pixels), drawnByImagePlugin(svg, pixels))
                    << symbol.toStdString() << " in " << tint.name(QColor::HexArgb).toStdString() << " at "
                    << pixels;
            }
        }
    }
}

TEST(SymbolDrawingTest, ShapesAndPaintBeyondTheBundledOnesLookAsTheImagePluginDrawsThem)
{
    // In the first rectangle the single ry of 3 serves as rx too. In the second, an rx of 30 on a
    // width of 18 stops at 9. In the last path the arc spans 16 units with radii of 1, which SVG
    // enlarges to 8 so that the ends can be reached, and the stroke width .5e1 is 5.
    const QList<QByteArray> cases{
        // Rectangles: one radius stands for both; radii past the middle of a side stop there; square corners.
        document("<rect x=\"3\" y=\"5\" width=\"18\" height=\"10\" ry=\"3\" fill=\"#336699\"/>"),
        document("<rect x=\"3\" y=\"5\" width=\"18\" height=\"10\" rx=\"30\" ry=\"2\" fill=\"#336699\"/>"),
        document("<rect x=\"3\" y=\"5\" width=\"18\" height=\"10\" stroke=\"#000000\" fill=\"none\"/>"),
        // Opacities of fill, stroke and the whole drawing; square caps and bevel joins.
        document("<circle cx=\"12\" cy=\"12\" r=\"8\" fill=\"#ff0000\" fill-opacity=\"0.4\" stroke=\"#0000ff\""
                 " stroke-opacity=\"0.7\" stroke-width=\"3\"/>",
                 " opacity=\"0.6\""),
        document("<path d=\"M4 4L20 8 6 20\" fill=\"none\" stroke=\"#000000\" stroke-width=\"3\""
                 " stroke-linecap=\"square\" stroke-linejoin=\"bevel\"/>"),
        // Path commands: absolute and relative curves, smooth curves, quadratics, arcs with every flag.
        document("<path d=\"M3 12C3 4 10 4 12 12S21 20 21 12\" fill=\"none\" stroke=\"#000000\"/>"),
        document("<path d=\"m3 12q4-9 9 0t9 0z\" fill=\"#000000\"/>"),
        document("<path d=\"M4 12A8 5 30 1 1 20 12a8 5 -30 0 0-16 0Z\" fill=\"#008000\" stroke=\"#000000\"/>"),
        document("<path d=\"M4 12A1 1 0 0 1 20 12\" fill=\"none\" stroke=\"#000000\" stroke-width=\".5e1\"/>"),
    };
    for (const QByteArray& svg : cases) {
        const std::optional<SymbolDrawing> drawing = SymbolDrawing::read(svg);
        ASSERT_TRUE(drawing) << svg.toStdString();
        // One size below the 24 units of the view box and one above it that is no multiple of it.
        for (int pixels : {16, 37}) {
            EXPECT_EQ(drawing->render(pixels), drawnByImagePlugin(svg, pixels))
                << svg.toStdString() << " at " << pixels;
        }
    }
}

TEST(SymbolDrawingTest, WhatItDoesNotKnowIsLeftToTheImagePlugin)
{
    // Being refused does not mean that a document is bad SVG: fill="red", a group and an ellipse
    // are valid and merely outside what read accepts. The entity &#35; stands for "#", so a colour
    // written that way is refused although it would decode to a known form. An arc flag of 2 is
    // neither 0 nor 1. Chopping 6 characters removes exactly the closing tag, and the case after
    // it has two root elements.
    const QList<QByteArray> cases{
        // Gradients, groups, transforms, text, other elements and attributes.
        document("<defs><linearGradient id=\"g\"/></defs><rect width=\"4\" height=\"4\" fill=\"url(#g)\"/>"),
        document("<g><circle cx=\"1\" cy=\"1\" r=\"1\"/></g>"),
        document("<circle cx=\"1\" cy=\"1\" r=\"1\" transform=\"rotate(4)\"/>"),
        document("hello"),
        document("<ellipse cx=\"1\" cy=\"1\" rx=\"1\" ry=\"2\"/>"),
        document("<path d=\"M1 1h2\" style=\"fill:red\"/>"),
        document("<path d=\"M1 1h2\" fill=\"red\"/>"),
        document("<path d=\"M1 1h2\" stroke-linecap=\"pointed\"/>"),
        document("<path d=\"M1 1h2\" stroke-width=\"2px\"/>"),
        document("<path d=\"M1 1h2\" fill=\"#000000\" fill=\"#ffffff\"/>"),
        document("<path d=\"M1 1h2\" fill=\"&#35;000000\"/>"),
        document("<circle cx=\"1\" cy=\"1\" r=\"1\"></circle>"),
        // Shapes and paths that are not drawable as written.
        document("<circle cx=\"1\" cy=\"1\"/>"),
        document("<rect width=\"4\" height=\"0\"/>"),
        document("<rect width=\"4\" height=\"4\" rx=\"a\"/>"),
        // Words that Qt reads as numbers but SVG does not.
        document("<circle cx=\"1\" cy=\"1\" r=\"inf\"/>"),
        document("<circle cx=\"nan\" cy=\"1\" r=\"1\"/>"),
        document("<path d=\"M1 1h2\" stroke=\"#000000\" stroke-width=\"inf\"/>"),
        document("", " opacity=\"nan\""),
        "<svg viewBox=\"0 0 inf 24\"></svg>",
        document("<path d=\"L1 1\"/>"),
        document("<path d=\"M1\"/>"),
        document("<path d=\"M1 1 X 2 2\"/>"),
        document("<path d=\"M1 1 A 1 1 0 2 0 3 3\"/>"),
        document("<path d=\"M1 1 z 2\"/>"),
        // Documents without a usable view box, with other root attributes, or cut short.
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\"><circle cx=\"1\" cy=\"1\" r=\"1\"/></svg>",
        document("", " preserveAspectRatio=\"none\""),
        "<svg viewBox=\"0 0 0 24\"></svg>",
        "<?xml version=\"1.0\"?>" + document(""),
        document("<circle cx=\"1\" cy=\"1\" r=\"1\"/>").chopped(6),
        document("") + "<svg viewBox=\"0 0 1 1\"></svg>",
        "",
    };
    // The check is on the optional being empty, not on what a drawing looks like: a document with
    // one unknown detail must not yield a partial drawing.
    for (const QByteArray& svg : cases)
        EXPECT_FALSE(SymbolDrawing::read(svg)) << svg.toStdString();
}

TEST(SymbolDrawingTest, NumbersInPathsNeedNoSeparatorWhereTheGrammarAllowsNone)
{
    // "1.5.5" is two numbers, a sign starts a new one, arc flags stand alone: each pair draws the same path.
    const QList<std::pair<QByteArray, QByteArray>> cases{
        {"M1.5.5L-2-3", "M 1.5 0.5 L -2 -3"},
        {"M1,1l2,0,0,2", "M 1 1 l 2 0 l 0 2"},
        {"M2 2a1 1 0 012 0", "M 2 2 a 1 1 0 0 1 2 0"},
        {"M1e1 1E+1h1e-1", "M 10 10 h 0.1"},
    };
    // In "l2,0,0,2" the second pair repeats the command, giving two lines. In "012 0" the first
    // two digits are the arc flags 0 and 1 and the 2 is the end's x. "1e1" is 10 and "1e-1" is
    // 0.1.
    for (const auto& [compact, spaced] : cases) {
        const std::optional<SymbolDrawing> left =
            SymbolDrawing::read(document("<path d=\"" + compact + "\" stroke=\"#000000\"/>"));
        const std::optional<SymbolDrawing> right =
            SymbolDrawing::read(document("<path d=\"" + spaced + "\" stroke=\"#000000\"/>"));
        // Both have to be read before either is dereferenced; two refusals would otherwise look
        // like agreement.
        ASSERT_TRUE(left && right) << compact.toStdString();
        // 48 pixels for 24 units make each unit two pixels wide, so a number split in the wrong
        // place moves the line visibly.
        EXPECT_EQ(left->render(48), right->render(48)) << compact.toStdString();
    }
}

TEST(SymbolDrawingTest, NothingIsDrawnIntoNoPixels)
{
    const std::optional<SymbolDrawing> drawing = SymbolDrawing::read(document("<circle cx=\"4\" cy=\"4\" r=\"2\"/>"));
    ASSERT_TRUE(drawing);
    // Zero pixels give a null image, and a valid size gives a square of that many pixels whatever
    // the view box measures.
    EXPECT_TRUE(drawing->render(0).isNull());
    EXPECT_EQ(drawing->render(8).size(), QSize(8, 8));
}

} // namespace
} // namespace sandlark
