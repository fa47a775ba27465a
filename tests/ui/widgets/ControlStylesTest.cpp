/*
 * Checks that a symbol label is redrawn when its symbol, tint or size changes and left alone when
 * none of them does. Drawings are compared as images with what SymbolIcons produces for the same
 * values, and the unchanged case by the pixmap's cache key.
 */
#include "ui/widgets/ControlStyles.h"
#include "ui/widgets/SymbolIcons.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace sandlark {
namespace {

// The label's drawing is the symbol's drawing at the label's size and tint.
QImage shown(const QLabel& label)
{
    return label.pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage drawn(const QString& symbol, const QColor& tint, int size)
{
    return SymbolIcons::pixmap(symbol, tint, size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(ControlStylesTest, ASymbolLabelShowsTheLatestSymbolTintAndSize)
{
    std::unique_ptr<QLabel> label(
        ControlStyles::symbolLabel(QStringLiteral("checklist"), Qt::red, 16, QStringLiteral("symbol")));
    struct Step {
        const char* symbol;
        QColor tint;
        int size;
    };
    // The first three steps change one value each, the tint, the symbol and then the size, so a
    // setter that overlooks one of them fails there. The last step changes the three together,
    // back to what the label was made with.
    for (const Step& step : {Step{"checklist", Qt::blue, 16}, Step{"checkmark.seal.fill", Qt::blue, 16},
                             Step{"checkmark.seal.fill", Qt::blue, 20}, Step{"checklist", Qt::red, 16}}) {
        ControlStyles::setSymbol(label.get(), QLatin1String(step.symbol), step.tint, step.size);
        EXPECT_EQ(shown(*label), drawn(QLatin1String(step.symbol), step.tint, step.size)) << step.symbol;
        EXPECT_EQ(SymbolIcons::symbolOf(label.get()), QLatin1String(step.symbol));
    }
}

TEST(ControlStylesTest, TheSameSymbolSetAgainKeepsItsDrawing)
{
    std::unique_ptr<QLabel> label(
        ControlStyles::symbolLabel(QStringLiteral("checklist"), Qt::red, 16, QStringLiteral("symbol")));
    // A pixmap that is replaced or painted on gets another cache key, so an equal key shows that
    // nothing was drawn again, which equal pixels could not show.
    const qint64 first = label->pixmap().cacheKey();
    ControlStyles::setSymbol(label.get(), QStringLiteral("checklist"), Qt::red, 16);
    EXPECT_EQ(label->pixmap().cacheKey(), first);
    // The same red at about half opacity: the alpha has to count as part of the tint.
    ControlStyles::setSymbol(label.get(), QStringLiteral("checklist"), QColor(255, 0, 0, 128), 16);
    EXPECT_NE(label->pixmap().cacheKey(), first);
}

} // namespace
} // namespace sandlark
