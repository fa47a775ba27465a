/*
 * Keeps a window's frame, screen and open state in memory. setFrame() logs each request and
 * updates what frame() reports, while close() makes frame() and screen() answer nullopt for good,
 * as no method opens the window again.
 */
#pragma once

#include "platform/HostWindow.h"

#include <QList>

namespace sandlark::testing {

// A control window in memory that records how its frame was set.
class FakeHostWindow final : public HostWindow {
public:
    struct FrameChange {
        Rect frame;
        bool animated = false;
        bool operator==(const FrameChange&) const = default;
    };

    explicit FakeHostWindow(Rect frame, std::optional<Screen> screen = std::nullopt)
        : m_frame(frame), m_screen(std::move(screen))
    {
    }

    void close() { m_alive = false; }
    void setScreen(std::optional<Screen> screen) { m_screen = std::move(screen); }
    const QList<FrameChange>& frameChanges() const { return m_changes; }

    bool isAlive() const override { return m_alive; }
    std::optional<Rect> frame() const override
    {
        if (!m_alive)
            return std::nullopt;
        return m_frame;
    }
    void setFrame(const Rect& frame, bool animated) override
    {
        // Logged even after close(), so a test can see a request that reached a closed window;
        // m_frame then keeps its last value.
        m_changes.append({frame, animated});
        if (m_alive)
            m_frame = frame;
    }
    // Moving the frame does not pick another screen; a test that needs both must also call
    // setScreen().
    std::optional<Screen> screen() const override { return m_alive ? m_screen : std::nullopt; }

private:
    Rect m_frame;
    std::optional<Screen> m_screen;
    bool m_alive = true;
    QList<FrameChange> m_changes;
};

} // namespace sandlark::testing
