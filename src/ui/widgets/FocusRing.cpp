#include "ui/widgets/FocusRing.h"

#include "ui/widgets/Contrast.h"
#include "ui/widgets/SemanticColors.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

namespace sandlark {

namespace {

class FocusRingOverlay final : public QWidget {
public:
    FocusRingOverlay(QWidget* control, int radius) : QWidget(control), m_radius(radius)
    {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        control->installEventFilter(this);
        follow(control);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Resize:
        case QEvent::EnabledChange:
            follow(static_cast<QWidget*>(watched));
            break;
        default:
            break;
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Readable on the window and on the control's own surface.
        const QColor ring =
            Contrast::readableOn(SemanticColors::focusRing(), parentWidget()->palette().color(QPalette::Button), 3.0);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), m_radius, m_radius);
    }

private:
    void follow(QWidget* control)
    {
        setGeometry(control->rect());
        setVisible(control->hasFocus() && control->isEnabled());
        raise();
    }

    int m_radius;
};

} // namespace

void addFocusRing(QWidget* control, int radius)
{
    new FocusRingOverlay(control, radius);
}

} // namespace sandlark
