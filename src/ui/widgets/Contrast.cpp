#include "ui/widgets/Contrast.h"

#include <algorithm>
#include <cmath>

namespace sandlark::Contrast {

namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// In whole 8-bit channels, as the colour will be drawn.
QColor mixed(const QColor& from, const QColor& to, double amount)
{
    const auto channel = [amount](int a, int b) { return qRound(a + (b - a) * amount); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}

} // namespace

double relativeLuminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double ratio(const QColor& first, const QColor& second)
{
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor composite(const QColor& over, const QColor& under)
{
    return mixed(under.toRgb(), over.toRgb(), over.alphaF());
}

QColor readableOn(const QColor& colour, const QColor& background, double minimumRatio)
{
    const QColor opaque(colour.red(), colour.green(), colour.blue());
    if (ratio(opaque, background) >= minimumRatio)
        return opaque;
    // Towards black on a light background, towards white on a dark one, in small steps: the first step
    // that reads is the one closest to the colour asked for.
    const QColor end = relativeLuminance(background) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    for (int step = 1; step <= 100; ++step) {
        const QColor candidate = mixed(opaque, end, step / 100.0);
        if (ratio(candidate, background) >= minimumRatio)
            return candidate;
    }
    return end;
}

} // namespace sandlark::Contrast
