/*
 * Keeps finished pictures by key, all for one pixel ratio: sprite() draws what is missing, while
 * find() only looks.
 */
#include "map/MapSprites.h"

#include <QPainter>

#include <cmath>

namespace sandlark {

const QImage& MapSprites::sprite(const QString& key, QSize size, qreal devicePixelRatio,
                                 const std::function<void(QPainter&)>& draw)
{
    // A key does not include the pixel ratio, so a changed ratio must drop the whole set.
    if (devicePixelRatio != m_devicePixelRatio || m_sprites.size() >= maximumKept) {
        m_sprites.clear();
        m_devicePixelRatio = devicePixelRatio;
    }
    auto found = m_sprites.find(key);
    if (found != m_sprites.end())
        return *found;
    // Rounded up so that a fractional ratio cuts nothing off: 15 pixels at 1.5 become 23.
    QImage image(int(std::ceil(size.width() * devicePixelRatio)), int(std::ceil(size.height() * devicePixelRatio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is moved into the hash.
        QPainter painter(&image);
        draw(painter);
    }
    // The reference points into the hash, so a later call that inserts or clears can invalidate
    // it.
    return *m_sprites.insert(key, std::move(image));
}

const QImage* MapSprites::find(const QString& key, qreal devicePixelRatio) const
{
    if (devicePixelRatio != m_devicePixelRatio)
        return nullptr;
    const auto found = m_sprites.constFind(key);
    return found == m_sprites.constEnd() ? nullptr : &*found;
}

} // namespace sandlark
