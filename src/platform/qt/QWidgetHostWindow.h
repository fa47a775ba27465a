#pragma once

#include "platform/HostWindow.h"

#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace sandlark {

// A top-level QWidget of this application seen as a host window, in window-system coordinates. The frame
// is the whole window, decorations included, as the window system places it. The widget is held weakly:
// once it is destroyed, or while it is hidden, the window counts as gone.
class QWidgetHostWindow final : public HostWindow {
public:
    static constexpr int animationMilliseconds = 200;

    explicit QWidgetHostWindow(QWidget* window);

    QWidget* widget() const { return m_window.data(); }

    bool isAlive() const override;
    std::optional<Rect> frame() const override;
    // Moves and resizes the window; animated, it glides there at its size and takes the new size at the end
    // (the frame reads the target only then).
    void setFrame(const Rect& frame, bool animated) override;
    std::optional<Screen> screen() const override;

private:
    QRect clientGeometry(const Rect& frame) const;

    QPointer<QWidget> m_window;
    QPointer<QVariantAnimation> m_animation;
};

} // namespace sandlark
