#include "ui/widgets/PaletteFollower.h"

#include "ui/widgets/ControlStyles.h"

#include "ui/widgets/SemanticColors.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QWidget>

namespace sandlark {

PaletteFollower::PaletteFollower(QObject* parent) : QObject(parent)
{
    qApp->installEventFilter(this);
    apply();
}

bool PaletteFollower::eventFilter(QObject* watched, QEvent* event)
{
    // After the change has reached every widget: setting the palette again inside its delivery would nest.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange && !m_settingPalette)
        QMetaObject::invokeMethod(this, &PaletteFollower::apply, Qt::QueuedConnection);
    return false;
}

void PaletteFollower::apply()
{
    QPalette palette = QApplication::palette();
    const QColor dimmed = SemanticColors::disabledText();
    bool changed = false;
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        if (palette.color(QPalette::Disabled, role) != dimmed) {
            palette.setColor(QPalette::Disabled, role, dimmed);
            changed = true;
        }
    }
    // The same palette again would be a change of its own, and this would run forever.
    if (changed) {
        m_settingPalette = true;
        QApplication::setPalette(palette);
        m_settingPalette = false;
        // The windows are told of the change by a posted event, and each passes it on to all its widgets then;
        // told now, a window that is still being made passes it on to no widget, as its widgets take the new
        // palette when they are made.
        for (QWidget* window : QApplication::topLevelWidgets())
            QCoreApplication::sendPostedEvents(window, QEvent::ApplicationPaletteChange);
    }
    ControlStyles::recolourTextRoles();
}

} // namespace sandlark
