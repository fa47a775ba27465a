#pragma once

#include <QHash>
#include <QIconEngine>
#include <QPixmap>

namespace sandlark {

// An icon drawn from SVG text only when a size of it is first asked for, then kept at that size. The
// disabled and selected looks are derived from the drawing as the style derives them for any icon.
class LazySvgIconEngine final : public QIconEngine {
public:
    explicit LazySvgIconEngine(QByteArray svg);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;
    bool isNull() override;

    // The drawing rendered by Qt's SVG renderer into a transparent square of `pixels`; nothing when the text
    // is no SVG document or the square has no pixels.
    static QPixmap render(const QByteArray& svg, int pixels);

private:
    QPixmap drawn(int pixels);

    QByteArray m_svg;
    QHash<int, QPixmap> m_drawn;
};

} // namespace sandlark
