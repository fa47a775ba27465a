#pragma once

#include <QColor>

class QWidget;

namespace sandlark {

// What the ring lies on, and so what it reads against (at 3:1 at least).
enum class FocusRingSurface {
    // The control's own face (the palette's button colour): a bordered button, a map.
    control,
    // The window around the control: a filled button whose own edge turns the text colour inside the ring.
    window,
};

// Draws a clear ring (2 pixels of the focus colour, rounded by `radius`) just inside `control` while it has
// the keyboard focus, over whatever the control's own style draws. The ring is a child of the control and
// lets the mouse through.
void addFocusRing(QWidget* control, int radius, FocusRingSurface surface = FocusRingSurface::control);
// The colour of the ring on `surface` for `control`.
QColor focusRingColour(const QWidget* control, FocusRingSurface surface);

} // namespace sandlark
