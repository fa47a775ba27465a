/*
 * Supplies the interface colours: accent and primary follow the application palette at each call,
 * the others are constants that ignore it.
 */
#include "ui/SemanticColors.h"

#include <QGuiApplication>
#include <QPalette>

namespace sandlark::SemanticColors {

QColor accent()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

QColor primary()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText);
}

QColor secondary()
{
    return QColor(0x8e, 0x8e, 0x93);
}

QColor green()
{
    return QColor(0x28, 0xa7, 0x45);
}

QColor red()
{
    return QColor(0xe0, 0x3a, 0x30);
}

QColor blue()
{
    return QColor(0x0a, 0x7a, 0xff);
}

QColor withOpacity(QColor colour, double opacity)
{
    // Out-of-range opacities are clamped: 1.4 becomes 1.0 and -0.2 becomes 0.
    colour.setAlphaF(static_cast<float>(qBound(0.0, opacity, 1.0)));
    return colour;
}

} // namespace sandlark::SemanticColors
