#include "ui/widgets/WheelNeedsFocus.h"

#include <QEvent>
#include <QWidget>

namespace sandlark {

namespace {

class WheelFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel || static_cast<QWidget*>(watched)->hasFocus())
            return false;
        // Taken from the control but left unaccepted: Qt hands the turn on to the control's parents.
        event->ignore();
        return true;
    }
};

} // namespace

void acceptWheelOnlyWithFocus(QWidget* control)
{
    control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(new WheelFilter(control));
}

} // namespace sandlark
