/*
 * Turns a tile's bytes into a picture, checking the format, then the header's size, then the
 * decoded pixels, and gives a null image at the first failure.
 */
#include "map/TileImage.h"

#include <QBuffer>
#include <QImageReader>

namespace sandlark::TileImage {

QImage decode(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format().toLower();
    if (format != "png" && format != "jpeg" && format != "jpg" && format != "webp")
        return {};
    const QSize size = reader.size();
    // A reader that cannot tell the size gives an invalid QSize, which is refused too; a side of
    // 512 passes, 513 does not.
    if (!size.isValid() || size.width() > maximumSide || size.height() > maximumSide)
        return {};
    const QImage image = reader.read();
    if (image.isNull() || image.width() > maximumSide || image.height() > maximumSide)
        return {};
    // Tile servers often send palette pictures.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

} // namespace sandlark::TileImage
