#include "platform/qt/QWidgetHostWindow.h"

#include "platform/qt/QtScreenCoordinates.h"

#include <QScreen>
#include <QVariantAnimation>

namespace sandlark {

QWidgetHostWindow::QWidgetHostWindow(QWidget* window) : m_window(window) {}

bool QWidgetHostWindow::isAlive() const
{
    return m_window && m_window->isVisible();
}

std::optional<Rect> QWidgetHostWindow::frame() const
{
    if (!m_window)
        return std::nullopt;
    return QtScreenCoordinates::fromQt(QRectF(m_window->frameGeometry()), QtScreenCoordinates::flipHeight());
}

// The geometry Qt sets is the client area: the target frame less the decorations the window has now.
QRect QWidgetHostWindow::clientGeometry(const Rect& frame) const
{
    const QRect target = QtScreenCoordinates::toQtRounded(frame, QtScreenCoordinates::flipHeight());
    const QRect outer = m_window->frameGeometry();
    const QRect inner = m_window->geometry();
    // QRect's right() and bottom() lie one short of the true edge, but the differences cancel that
    // out: outer 0..99 and inner 4..95 give margins of 4 on both sides.
    const QMargins decorations(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                               outer.bottom() - inner.bottom());
    return target.marginsRemoved(decorations);
}

void QWidgetHostWindow::setFrame(const Rect& frame, bool animated)
{
    if (!m_window)
        return;
    if (m_animation)
        m_animation->stop();
    const QRect target = clientGeometry(frame);
    if (!animated || !m_window->isVisible()) {
        m_window->setGeometry(target);
        return;
    }
    // A resize lays out and repaints the whole window: it glides at its size, then takes the new one once.
    auto* animation = new QVariantAnimation(m_window);
    animation->setDuration(animationMilliseconds);
    animation->setStartValue(m_window->geometry().topLeft());
    animation->setEndValue(target.topLeft());
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    QWidget* window = m_window;
    QObject::connect(animation, &QVariantAnimation::valueChanged, window, [window](const QVariant& value) {
        window->setGeometry(QRect(value.toPoint(), window->geometry().size()));
    });
    QObject::connect(animation, &QAbstractAnimation::finished, window,
                     [window, target] { window->setGeometry(target); });
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

std::optional<Screen> QWidgetHostWindow::screen() const
{
    if (!m_window)
        return std::nullopt;
    const QScreen* screen = m_window->screen();
    if (!screen)
        return std::nullopt;
    return QtScreenCoordinates::screen(*screen, QtScreenCoordinates::flipHeight());
}

} // namespace sandlark
