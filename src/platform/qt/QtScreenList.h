#pragma once

#include "platform/ScreenList.h"

namespace sandlark {

// The screens Qt knows (QScreen), converted to window-system coordinates. The primary screen comes first;
// the main screen is the one that holds the active window, else the primary screen.
class QtScreenList final : public ScreenList {
public:
    QList<Screen> screens() const override;
    std::optional<Screen> mainScreen() const override;
};

} // namespace sandlark
