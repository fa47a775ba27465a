#pragma once

#include <QColor>
#include <QIcon>
#include <QStringList>

class QWidget;

namespace sandlark {

// The symbols the views name (for example "checkmark.circle.fill") and the icons that draw them, in one
// place: the desktop's icon theme where it has a matching icon, otherwise a small drawing bundled with the
// program. A tinted symbol is always the bundled drawing, in the tint.
namespace SymbolIcons {

// The name of the dynamic property that records on a widget the symbol it shows (for tests and tools).
inline constexpr char symbolProperty[] = "sandlarkSymbol";

QStringList symbolNames();
bool hasSymbol(const QString& symbol);

// The symbol in the text colour, from the theme when it has it. An unknown symbol gives a null icon.
QIcon icon(const QString& symbol);
// The bundled drawing in `tint`.
QIcon icon(const QString& symbol, const QColor& tint);
// The bundled drawing's SVG text in `tint`; empty for an unknown symbol.
QByteArray drawing(const QString& symbol, const QColor& tint);
// The symbol drawn at `size` pixels (device-independent) in `tint`.
QPixmap pixmap(const QString& symbol, const QColor& tint, int size, qreal devicePixelRatio = 1.0);

// Records on `widget` the symbol it shows.
void tag(QWidget* widget, const QString& symbol);
QString symbolOf(const QWidget* widget);

// "MenuBarIcon": the menu-bar image (a template: drawn in the given colour).
QIcon menuBarIcon(const QColor& colour);
QIcon applicationIcon();

} // namespace SymbolIcons

} // namespace sandlark
