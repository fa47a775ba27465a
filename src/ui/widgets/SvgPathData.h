#pragma once

#include <QByteArrayView>
#include <QPainterPath>

#include <optional>

namespace sandlark {

// The outline that an SVG path's data (`d`) describes: every command of the path grammar, absolute and
// relative, with implicit repeats; elliptical arcs become cubic curves of at most a quarter turn each.
// Text that does not follow the grammar gives nothing.
std::optional<QPainterPath> svgPathData(QByteArrayView data);

} // namespace sandlark
