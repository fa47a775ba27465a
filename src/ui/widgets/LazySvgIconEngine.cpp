/*
 * Turns SVG text into square icon pixmaps. paint() and pixmap() both go through scaledPixmap(),
 * which takes the plain drawing from a cache and derives the disabled or selected look from it on
 * each call. The cache is keyed by device pixels, so a 16 at scale 2 shares the entry of a 32 at
 * scale 1.
 */
#include "ui/widgets/LazySvgIconEngine.h"

#include "ui/widgets/SemanticColors.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <algorithm>

namespace sandlark {

namespace {

// The sizes the views ask for; the icon draws any other size as well.
constexpr int commonSizes[] = {16, 24, 32, 48, 64};

} // namespace

LazySvgIconEngine::LazySvgIconEngine(QByteArray svg) : m_svg(std::move(svg)) {}

QPixmap LazySvgIconEngine::render(const QByteArray& svg, int pixels)
{
    if (pixels <= 0)
        return {};
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    // The painter has to let go of the image before the image is moved away.
    painter.end();
    return QPixmap::fromImage(std::move(image));
}

// Text that does not render is kept as a null pixmap, so it is parsed once per size and not on
// every paint.
QPixmap LazySvgIconEngine::drawn(int pixels)
{
    auto found = m_drawn.constFind(pixels);
    if (found == m_drawn.constEnd())
        found = m_drawn.insert(pixels, render(m_svg, pixels));
    return *found;
}

void LazySvgIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QSize side = actualSize(rect.size(), mode, state);
    // The square is centred: a 40 by 20 rectangle gets a side of 20, starting 10 in from the left.
    const QRect target(rect.x() + (rect.width() - side.width()) / 2, rect.y() + (rect.height() - side.height()) / 2,
                       side.width(), side.height());
    painter->drawPixmap(target, scaledPixmap(side, mode, state, scale));
}

QSize LazySvgIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State)
{
    const int side = std::max(0, std::min(size.width(), size.height()));
    return {side, side};
}

QPixmap LazySvgIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return scaledPixmap(size, mode, state, 1.0);
}

QPixmap LazySvgIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale)
{
    // Logical to device pixels: a side of 16 at scale 1.5 is drawn at 24.
    const int pixels = qRound(actualSize(size, mode, state).width() * scale);
    if (pixels <= 0 || m_svg.isEmpty())
        return {};
    QPixmap result = drawn(pixels);
    if (mode == QIcon::Disabled) {
        // Dimmed like the disabled control's text, not just greyed: a white symbol would stay white.
        QPixmap dimmed(result.size());
        dimmed.fill(Qt::transparent);
        QPainter painter(&dimmed);
        painter.setOpacity(SemanticColors::disabledSymbolOpacity);
        painter.drawPixmap(0, 0, result);
        painter.end();
        result = dimmed;
    } else if (mode == QIcon::Selected) {
        const QStyleOption option;
        if (QStyle* style = QApplication::style())
            result = style->generatedIconPixmap(mode, result, &option);
    }
    // Set last, as the dimming above works in raw pixels. This acts on this copy alone, so the
    // cached pixmap keeps a ratio of 1 and serves other scales.
    result.setDevicePixelRatio(scale);
    return result;
}

QList<QSize> LazySvgIconEngine::availableSizes(QIcon::Mode, QIcon::State)
{
    QList<QSize> sizes;
    for (int side : commonSizes)
        sizes.append(QSize(side, side));
    return sizes;
}

QIconEngine* LazySvgIconEngine::clone() const
{
    return new LazySvgIconEngine(*this);
}

QString LazySvgIconEngine::key() const
{
    return QStringLiteral("LazySvgIconEngine");
}

bool LazySvgIconEngine::isNull()
{
    return m_svg.isEmpty();
}

} // namespace sandlark
