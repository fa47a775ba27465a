#pragma once

#include <QColor>

namespace sandlark {

// The named colours of the interface (accent, primary, secondary, green, red, blue), derived from the
// application's palette of the moment, so that every view draws the same "red" and every text colour reads
// (at least 4.5:1) against the window background, in a light palette and in a dark one alike.
namespace SemanticColors {

// The window background the text colours are made for.
QColor background();
QColor accent();
QColor primary();
QColor secondary();
QColor green();
QColor red();
QColor blue();
// The fill of the prominent button: the accent, deepened where needed so that its white text reads.
QColor prominentFill();
QColor prominentText();
// The keyboard focus ring: the accent, at least 3:1 against the window background.
QColor focusRing();
// The text (and symbol) of every disabled control: plainly fainter than any enabled text (which reads at
// 4.5:1 or more), yet still there to be read, at disabledTextRatio against the window background.
QColor disabledText();
inline constexpr double disabledTextRatio = 2.5;
// The opacity a disabled control's symbols are drawn at.
inline constexpr double disabledSymbolOpacity = 0.4;
// The notice of a stand-in platform ("Simulated Mac").
QColor orange();
// The colour of a capsule's text on a fill of the same colour at `fillOpacity` over the window.
QColor onTintedFill(const QColor& colour, double fillOpacity);
// `colour` at the given opacity (0 to 1).
QColor withOpacity(QColor colour, double opacity);

} // namespace SemanticColors

} // namespace sandlark
