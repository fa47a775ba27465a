#pragma once

class QWidget;

namespace sandlark {

// Lets `control` (a picker, a spin box, a slider) take wheel turns only while it has the keyboard focus;
// without it a turn over the control scrolls whatever holds it, as if the control were not there. The
// control takes the focus by a click or the Tab key, never by a turn of the wheel.
void acceptWheelOnlyWithFocus(QWidget* control);

} // namespace sandlark
