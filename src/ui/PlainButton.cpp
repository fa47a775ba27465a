/*
 * Acts as a button that takes its size from its layout and paints nothing but a faint tint. Enter
 * and leave events keep the hover flag that paintEvent reads.
 */
#include "ui/PlainButton.h"

#include <QLayout>
#include <QPainter>

namespace sandlark {

PlainButton::PlainButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAttribute(Qt::WA_Hover);
}

void PlainButton::letMouseThroughContent()
{
    // Reaches nested children too, but only those that exist now; widgets added later need another
    // call.
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize PlainButton::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QSize(0, 0);
}

QSize PlainButton::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QSize(0, 0);
}

void PlainButton::paintEvent(QPaintEvent*)
{
    // Keyboard focus tints like hovering, so a button reached with Tab can be seen; pressing
    // doubles the tint.
    if (!m_hovered && !isDown() && !hasFocus())
        return;
    QColor tint = palette().color(QPalette::Text);
    tint.setAlphaF(isDown() ? 0.12 : 0.06);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRoundedRect(QRectF(rect()), 4, 4);
}

void PlainButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PlainButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace sandlark
