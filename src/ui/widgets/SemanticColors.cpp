#include "ui/widgets/SemanticColors.h"

#include "ui/widgets/Contrast.h"

#include <QGuiApplication>
#include <QPalette>

namespace sandlark::SemanticColors {

namespace {

// A little above the 4.5:1 minimum, so that panels a shade off the window background still read.
constexpr double textRatio = 5.0;

bool isDark()
{
    return Contrast::relativeLuminance(background()) < 0.18;
}

// The system-like tone for the palette's brightness, made to read on the window background.
QColor tone(QColor light, QColor dark)
{
    return Contrast::readableOn(isDark() ? dark : light, background(), textRatio);
}

} // namespace

QColor background()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Window);
}

QColor accent()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

QColor primary()
{
    return Contrast::readableOn(QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText), background(),
                                textRatio);
}

QColor secondary()
{
    // Between the text and the background, as far towards the background as still reads.
    const QColor text = QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText);
    return Contrast::readableOn(Contrast::composite(withOpacity(text, 0.5), background()), background(), textRatio);
}

QColor green()
{
    return tone(QColor(0x28, 0xa7, 0x45), QColor(0x32, 0xd7, 0x4b));
}

QColor red()
{
    return tone(QColor(0xe0, 0x3a, 0x30), QColor(0xff, 0x45, 0x3a));
}

QColor blue()
{
    return tone(QColor(0x0a, 0x7a, 0xff), QColor(0x0a, 0x84, 0xff));
}

QColor orange()
{
    return tone(QColor(0xc2, 0x6a, 0x00), QColor(0xff, 0x9f, 0x0a));
}

QColor focusRing()
{
    return Contrast::readableOn(accent(), background(), 3.0);
}

QColor disabledText()
{
    // From the background itself, moved just far enough towards the text to reach the ratio.
    return Contrast::readableOn(background(), background(), disabledTextRatio);
}

QColor prominentText()
{
    return QColor(Qt::white);
}

QColor prominentFill()
{
    return Contrast::readableOn(accent(), prominentText(), textRatio);
}

QColor onTintedFill(const QColor& colour, double fillOpacity)
{
    return Contrast::readableOn(colour, Contrast::composite(withOpacity(colour, fillOpacity), background()), textRatio);
}

QColor withOpacity(QColor colour, double opacity)
{
    colour.setAlphaF(static_cast<float>(qBound(0.0, opacity, 1.0)));
    return colour;
}

} // namespace sandlark::SemanticColors
