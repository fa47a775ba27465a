#pragma once

#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

class QPainter;

namespace sandlark {

// Small pictures a map view draws again and again (the marker, the compass, texts with their halo), drawn
// once and kept: drawing text as outlined paths costs far more than placing a finished picture.
class MapSprites {
public:
    // Kept pictures at most; beyond that the oldest set is dropped and drawn again when asked for.
    static constexpr int maximumKept = 1024;

    // The picture for `key`, drawn by `draw` on a transparent `size` (logical pixels) the first time, or again
    // when the pixel ratio changed.
    const QImage& sprite(const QString& key, QSize size, qreal devicePixelRatio,
                         const std::function<void(QPainter&)>& draw);
    // The picture kept for `key` at this pixel ratio, or null when it has not been drawn yet.
    const QImage* find(const QString& key, qreal devicePixelRatio) const;
    int keptCount() const { return int(m_sprites.size()); }
    // Forgets every picture (a new style draws them afresh).
    void clear() { m_sprites.clear(); }

private:
    QHash<QString, QImage> m_sprites;
    qreal m_devicePixelRatio = 0;
};

} // namespace sandlark
