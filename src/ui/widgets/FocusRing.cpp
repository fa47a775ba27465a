/*
 * Draws a focus ring just inside a control's edges while it is focused and enabled. The ring is a
 * transparent child widget that filters the control's events and adjusts its own size and
 * visibility after the relevant ones. Its colour is worked out at each paint, from the palette of
 * that moment.
 */
#include "ui/widgets/FocusRing.h"

#include "ui/widgets/Contrast.h"
#include "ui/widgets/SemanticColors.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

namespace sandlark {

namespace {

// As a child of the control it is deleted with it, so nobody else has to keep it.
class FocusRingOverlay final : public QWidget {
public:
    FocusRingOverlay(QWidget* control, int radius, FocusRingSurface surface)
        : QWidget(control), m_radius(radius), m_surface(surface)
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
        // The ring only watches: the control still handles the event.
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(focusRingColour(parentWidget(), m_surface), 2));
        painter.setBrush(Qt::NoBrush);
        // The pen is centred on its path, so the 1 pixel inset keeps the whole stroke visible: in
        // a 100 by 30 control the path runs from (1, 1) to (99, 29).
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
    FocusRingSurface m_surface;
};

} // namespace

// Each call adds another overlay, so call it once per control.
void addFocusRing(QWidget* control, int radius, FocusRingSurface surface)
{
    new FocusRingOverlay(control, radius, surface);
}

QColor focusRingColour(const QWidget* control, FocusRingSurface surface)
{
    // The focus colour already reads on the window; on a control's face it may need deepening.
    if (surface == FocusRingSurface::window)
        return SemanticColors::focusRing();
    return Contrast::readableOn(SemanticColors::focusRing(), control->palette().color(QPalette::Button), 3.0);
}

} // namespace sandlark
