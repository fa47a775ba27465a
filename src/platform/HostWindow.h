#pragma once

#include "core/Geometry.h"
#include "platform/ScreenList.h"

#include <optional>

namespace sandlark {

// A window of this application (the control window), seen in window-system coordinates.
// Holders keep it weakly (std::weak_ptr): the window may close at any time, and isAlive() says so.
class HostWindow {
public:
    virtual ~HostWindow() = default;
    virtual bool isAlive() const = 0;
    virtual std::optional<Rect> frame() const = 0;
    virtual void setFrame(const Rect& frame, bool animated) = 0;
    // The screen that holds the window, if any.
    virtual std::optional<Screen> screen() const = 0;
};

} // namespace sandlark
