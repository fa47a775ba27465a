#include "ui/widgets/Contrast.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sandlark::Contrast {

namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// The same for a channel given as QColor keeps it (16 bits) and as a fraction. Colours are drawn, and the readable
// ones looked for, in whole 8-bit channels: theirs are worked out once.
double linear(quint16 wide, float channel)
{
    static const std::array<double, 256> narrow = [] {
        std::array<double, 256> values{};
        for (int value = 0; value < 256; ++value)
            values[value] = linear(QColor(value, 0, 0).redF());
        return values;
    }();
    return wide % 257 == 0 ? narrow[wide / 257] : linear(channel);
}

// In whole 8-bit channels, as the colour will be drawn.
QColor mixed(const QColor& from, const QColor& to, double amount)
{
    const auto channel = [amount](int a, int b) { return qRound(a + (b - a) * amount); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}

double luminanceRatio(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace

double relativeLuminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    const QRgba64 wide = rgb.rgba64();
    return 0.2126 * linear(wide.red(), rgb.redF()) + 0.7152 * linear(wide.green(), rgb.greenF()) +
           0.0722 * linear(wide.blue(), rgb.blueF());
}

double ratio(const QColor& first, const QColor& second)
{
    return luminanceRatio(relativeLuminance(first), relativeLuminance(second));
}

QColor composite(const QColor& over, const QColor& under)
{
    return mixed(under.toRgb(), over.toRgb(), over.alphaF());
}

QColor readableOn(const QColor& colour, const QColor& background, double minimumRatio)
{
    const QColor opaque(colour.red(), colour.green(), colour.blue());
    // The background's luminance once, not at every step.
    const double backgroundLuminance = relativeLuminance(background);
    if (luminanceRatio(relativeLuminance(opaque), backgroundLuminance) >= minimumRatio)
        return opaque;
    // Towards black on a light background, towards white on a dark one, in small steps: the first step
    // that reads is the one closest to the colour asked for.
    const QColor end = backgroundLuminance > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    for (int step = 1; step <= 100; ++step) {
        const QColor candidate = mixed(opaque, end, step / 100.0);
        if (luminanceRatio(relativeLuminance(candidate), backgroundLuminance) >= minimumRatio)
            return candidate;
    }
    return end;
}

} // namespace sandlark::Contrast
