/*
 * Converts rectangles between Qt's downward y and the window system's upward y by subtracting from
 * the flip height, a formula that is its own inverse.
 */
#include "platform/qt/QtScreenCoordinates.h"

#include <QGuiApplication>
#include <QScreen>

namespace sandlark::QtScreenCoordinates {

double flipHeight()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return 0;
    const QRect geometry = primary->geometry();
    return geometry.y() + geometry.height();
}

// The resulting y is the bottom edge: with a flip height of 1080, a rect at y 100 and 200 high
// gets 1080 - 300 = 780.
Rect fromQt(const QRectF& rect, double flipHeight)
{
    return Rect{rect.x(), flipHeight - (rect.y() + rect.height()), rect.width(), rect.height()};
}

QRectF toQt(const Rect& rect, double flipHeight)
{
    return QRectF(rect.x, flipHeight - (rect.y + rect.height), rect.width, rect.height);
}

QRect toQtRounded(const Rect& rect, double flipHeight)
{
    return toQt(rect, flipHeight).toRect();
}

Screen screen(const QScreen& qtScreen, double flipHeight)
{
    return Screen{qtScreen.name(), fromQt(QRectF(qtScreen.geometry()), flipHeight),
                  fromQt(QRectF(qtScreen.availableGeometry()), flipHeight)};
}

} // namespace sandlark::QtScreenCoordinates
