#pragma once

#include "core/Geometry.h"
#include "platform/ScreenList.h"

#include <QRect>

class QScreen;

namespace sandlark {

// Qt places windows in top-left coordinates with y growing downwards; the window system's frames have
// their origin at the bottom left of the primary screen with y growing upwards. The primary screen's
// bottom edge (in Qt's coordinates) is the height that flips one into the other.
namespace QtScreenCoordinates {

// The primary screen's bottom edge in Qt's coordinates; 0 without a screen.
double flipHeight();

Rect fromQt(const QRectF& rect, double flipHeight);
QRectF toQt(const Rect& rect, double flipHeight);
QRect toQtRounded(const Rect& rect, double flipHeight);

// The screen as the window system describes it.
Screen screen(const QScreen& qtScreen, double flipHeight);

} // namespace QtScreenCoordinates

} // namespace sandlark
