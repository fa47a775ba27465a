#pragma once

#include "platform/ScreenList.h"

#include <atomic>
#include <thread>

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

    QList<Screen> screens() const override
    {
        noteReader();
        return m_screens;
    }
    std::optional<Screen> mainScreen() const override
    {
        noteReader();
        return m_main;
    }
    // Whether a thread other than the one that made the list read it (the real list is the UI thread's).
    bool readOffItsThread() const { return m_readOffItsThread; }

private:
    void noteReader() const
    {
        if (std::this_thread::get_id() != m_owner)
            m_readOffItsThread = true;
    }

    std::thread::id m_owner = std::this_thread::get_id();
    mutable std::atomic<bool> m_readOffItsThread = false;
    QList<Screen> m_screens;
    std::optional<Screen> m_main;
};

} // namespace sandlark::testing
