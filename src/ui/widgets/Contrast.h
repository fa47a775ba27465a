#pragma once

#include <QColor>

namespace sandlark {

// Text contrast as the accessibility guidelines for the web measure it.
namespace Contrast {

// The smallest ratio for body text.
constexpr double minimumTextRatio = 4.5;

// The relative luminance of an opaque colour, 0 (black) to 1 (white).
double relativeLuminance(const QColor& colour);
// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white. Alpha is ignored.
double ratio(const QColor& first, const QColor& second);
// `over` (with its alpha) laid on the opaque `under`.
QColor composite(const QColor& over, const QColor& under);
// `colour`, darkened on a light background or lightened on a dark one just enough to reach `minimumRatio`
// against `background`; its hue kept as far as the ratio allows.
QColor readableOn(const QColor& colour, const QColor& background, double minimumRatio = minimumTextRatio);

} // namespace Contrast

} // namespace sandlark
