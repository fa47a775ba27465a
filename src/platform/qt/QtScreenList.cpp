/*
 * Lists Qt's screens and picks the main one, converting them with the flip height of the moment of
 * the call. Without a screen the list is empty and there is no main screen.
 */
#include "platform/qt/QtScreenList.h"

#include "platform/qt/QtScreenCoordinates.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace sandlark {

QList<Screen> QtScreenList::screens() const
{
    const double flip = QtScreenCoordinates::flipHeight();
    QList<Screen> result;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        result.append(QtScreenCoordinates::screen(*primary, flip));
    // The primary screen was added above, so it is skipped here to keep it first without listing
    // it twice.
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary)
            result.append(QtScreenCoordinates::screen(*screen, flip));
    }
    return result;
}

std::optional<Screen> QtScreenList::mainScreen() const
{
    const QScreen* screen = nullptr;
    if (const QWindow* focused = QGuiApplication::focusWindow())
        screen = focused->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return QtScreenCoordinates::screen(*screen, QtScreenCoordinates::flipHeight());
}

} // namespace sandlark
