/*
 * Checks the icons and pixmaps that SymbolIcons makes from its named drawings. An icon must give
 * the same picture as a direct pixmap at each size tried, and look different when disabled.
 * Unknown names, broken documents and sizes without pixels must end in null results, which callers
 * can test for.
 */
#include "ui/widgets/SymbolIcons.h"
#include "ui/widgets/LazySvgIconEngine.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include <utility>

namespace sandlark {
namespace {

// Counts pixels that are not fully transparent; an alpha of 1 is enough, so smoothed edges count
// too.
int opaquePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return count;
}

TEST(SymbolIconsTest, AnIconIsTheDrawingAtWhateverSizeItIsAskedFor)
{
    const QColor tint(200, 30, 40);
    for (const QString& symbol : SymbolIcons::symbolNames()) {
        const QIcon icon = SymbolIcons::icon(symbol, tint);
        ASSERT_FALSE(icon.isNull()) << symbol.toStdString();
        for (int size : {16, 24, 37, 64}) {
            const QImage drawn = icon.pixmap(size).toImage();
            EXPECT_EQ(drawn.size(), QSize(size, size)) << symbol.toStdString() << " at " << size;
            // Without this, an icon and a pixmap that were both blank would pass the comparison
            // below.
            EXPECT_GT(opaquePixels(drawn), 0) << symbol.toStdString() << " at " << size;
            // Both sides are converted to one format first, because images in different formats do
            // not compare as equal.
            EXPECT_EQ(drawn.convertToFormat(QImage::Format_ARGB32),
                      SymbolIcons::pixmap(symbol, tint, size).toImage().convertToFormat(QImage::Format_ARGB32))
                << symbol.toStdString() << " at " << size;
        }
    }
}

TEST(SymbolIconsTest, ADisabledIconLooksDifferentFromTheNormalOne)
{
    const QIcon icon = SymbolIcons::icon(QStringLiteral("play.fill"), QColor(20, 90, 220));
    EXPECT_NE(icon.pixmap(24, QIcon::Disabled).toImage(), icon.pixmap(24, QIcon::Normal).toImage());
}

TEST(SymbolIconsTest, UnknownSymbolsGiveNullIcons)
{
    // Asked both without a tint and with one, so neither way of calling may turn an unknown name
    // into a blank icon.
    EXPECT_TRUE(SymbolIcons::icon(QStringLiteral("no.such.symbol")).isNull());
    EXPECT_TRUE(SymbolIcons::icon(QStringLiteral("no.such.symbol"), Qt::red).isNull());
    EXPECT_TRUE(SymbolIcons::pixmap(QStringLiteral("no.such.symbol"), Qt::red, 16).isNull());
    EXPECT_FALSE(SymbolIcons::applicationIcon().pixmap(128).isNull());
}

TEST(SymbolIconsTest, NoDocumentAndNoPixelsDrawNothing)
{
    const QByteArray star = SymbolIcons::drawing(QStringLiteral("star"), Qt::black);
    // Shows that the star draws at 16 pixels, so its null results at 0 and -3 below come from the
    // size and not from the document.
    ASSERT_FALSE(LazySvgIconEngine::render(star, 16).isNull());
    // The first two pairs vary the size with a good document, the last two the document, an
    // unfinished tag and no data, at a good size.
    for (const auto& [svg, pixels] : {std::pair{star, 0}, {star, -3}, {QByteArray("<svg"), 16}, {QByteArray(), 16}})
        EXPECT_TRUE(LazySvgIconEngine::render(svg, pixels).isNull()) << svg.toStdString() << " at " << pixels;
}

} // namespace
} // namespace sandlark
