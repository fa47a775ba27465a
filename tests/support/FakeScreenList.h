/*
 * Returns the screens and the main screen a test has set. The two are stored separately:
 * setScreens() leaves the main screen as it was, and setMainScreen() adds nothing to the list.
 */
#pragma once

#include "platform/ScreenList.h"

namespace sandlark::testing {

// A fixed list of screens; the first is the primary one.
class FakeScreenList final : public ScreenList {
public:
    FakeScreenList() = default;
    // Without a main argument, mainScreen() is nullopt even when the list has screens.
    explicit FakeScreenList(QList<Screen> screens, std::optional<Screen> main = std::nullopt)
        : m_screens(std::move(screens)), m_main(std::move(main))
    {
    }

    void setScreens(QList<Screen> screens) { m_screens = std::move(screens); }
    void setMainScreen(std::optional<Screen> main) { m_main = std::move(main); }

    QList<Screen> screens() const override { return m_screens; }
    std::optional<Screen> mainScreen() const override { return m_main; }

private:
    QList<Screen> m_screens;
    std::optional<Screen> m_main;
};

} // namespace sandlark::testing
