#pragma once

#include "platform/ScreenList.h"

namespace sandlark {

// The screens as they were when the snapshot was taken. A plain value: any thread may read it, while
// the screen list it was taken from may be one that only the UI thread may ask.
class ScreenSnapshot final : public ScreenList {
public:
    explicit ScreenSnapshot(const ScreenList& screens) : m_screens(screens.screens()), m_main(screens.mainScreen()) {}

    QList<Screen> screens() const override { return m_screens; }
    std::optional<Screen> mainScreen() const override { return m_main; }

private:
    QList<Screen> m_screens;
    std::optional<Screen> m_main;
};

} // namespace sandlark
