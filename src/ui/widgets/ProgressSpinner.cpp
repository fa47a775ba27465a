/*
 * Turns a 100 degree arc over a faint full circle, 30 degrees every 80 ms, so once round in just
 * under a second. The timer runs between showEvent() and hideEvent(), and a spinner shown again
 * goes on from the angle it had.
 */
#include "ui/widgets/ProgressSpinner.h"

#include "ui/widgets/SemanticColors.h"

#include <QPainter>

namespace sandlark {

ProgressSpinner::ProgressSpinner(QWidget* parent, int diameter) : QWidget(parent), m_diameter(diameter)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_timer.setInterval(80);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

QSize ProgressSpinner::sizeHint() const
{
    return QSize(m_diameter, m_diameter);
}

void ProgressSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal pen = qMax(1.5, m_diameter / 7.0);
    // A stroke reaches half its width past its line, so the inset keeps it inside the widget.
    const QRectF area = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    painter.setPen(QPen(SemanticColors::withOpacity(SemanticColors::secondary(), 0.25), pen));
    painter.drawEllipse(area);
    painter.setPen(QPen(SemanticColors::secondary(), pen, Qt::SolidLine, Qt::RoundCap));
    // Qt counts sixteenths of a degree, anticlockwise; the minus makes the arc turn clockwise.
    painter.drawArc(area, -m_angle * 16, 100 * 16);
}

void ProgressSpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void ProgressSpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

} // namespace sandlark
