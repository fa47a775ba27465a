/*
 * Tells a callback which window a widget sits in, by watching the widget's own parent-change and
 * show events. `WindowAccessor` holds the callback and hands it to the views it makes or updates.
 */
#include "ui/widgets/WindowCaptureView.h"

#include <QEvent>

namespace sandlark {

WindowCaptureView::WindowCaptureView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("windowCaptureView"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(0, 0);
}

QWidget* WindowCaptureView::currentWindow() const
{
    // Without a parent `window()` would return this widget itself, not a window that holds it.
    if (!parentWidget())
        return nullptr;
    return window();
}

void WindowCaptureView::report()
{
    if (m_onWindow)
        m_onWindow(currentWindow());
}

bool WindowCaptureView::event(QEvent* event)
{
    // The base class goes first, so the callback runs after Qt's own handling.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        report();
    return handled;
}

WindowCaptureView* WindowAccessor::makeView(QWidget* parent) const
{
    auto* view = new WindowCaptureView(parent);
    // Set without reporting: the first report comes from an update or from a move into a window.
    view->setOnWindow(m_onWindow);
    return view;
}

void WindowAccessor::updateView(WindowCaptureView& view) const
{
    view.setOnWindow(m_onWindow);
    view.report();
}

} // namespace sandlark
