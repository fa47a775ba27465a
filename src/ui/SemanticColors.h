#pragma once

#include <QColor>

namespace sandlark {

// The named colours of the interface (accent, secondary, green, red, blue), mapped once to the palette or
// to fixed system-like tones, so that every view draws the same "red".
namespace SemanticColors {

QColor accent();
QColor primary();
QColor secondary();
QColor green();
QColor red();
QColor blue();
// `colour` at the given opacity (0 to 1).
QColor withOpacity(QColor colour, double opacity);

} // namespace SemanticColors

} // namespace sandlark
