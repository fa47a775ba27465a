#pragma once

#include "core/Geometry.h"

#include <QList>
#include <QString>

#include <optional>

namespace sandlark {

struct Screen {
    QString name;
    Rect frame;        // the whole screen
    Rect visibleFrame; // without the menu bar and the Dock
    bool operator==(const Screen&) const = default;
};

// The screens, in window-system coordinates (bottom-left origin, y up). The first is the primary
// screen, whose frame's maximum y is the height that flips accessibility coordinates.
class ScreenList {
public:
    virtual ~ScreenList() = default;
    virtual QList<Screen> screens() const = 0;
    // The screen with the keyboard focus, if the system says.
    virtual std::optional<Screen> mainScreen() const = 0;
};

} // namespace sandlark
