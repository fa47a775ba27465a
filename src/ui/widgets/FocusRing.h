#pragma once

class QWidget;

namespace sandlark {

// Draws a clear ring (2 pixels of the focus colour, rounded by `radius`) just inside `control` while it has
// the keyboard focus, over whatever the control's own style draws. The ring is a child of the control and
// lets the mouse through.
void addFocusRing(QWidget* control, int radius);

} // namespace sandlark
