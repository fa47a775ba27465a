#pragma once

#include <QByteArray>
#include <QImage>

namespace sandlark::TileImage {

// The largest tile decoded, either side: tile servers send 256 or 512 pixels.
inline constexpr int maximumSide = 512;

// The picture of a tile server's answer, in the form the screen draws fastest; a null image for anything
// else. Only PNG, JPEG and WebP are read (told by the bytes, whatever the server calls them: an SVG would
// draw what it names), and the size in the header is checked before anything is decoded. Safe on any thread.
QImage decode(const QByteArray& bytes);

} // namespace sandlark::TileImage
