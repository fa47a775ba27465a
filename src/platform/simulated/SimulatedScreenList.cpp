/*
 * Lists the screens by reading the state file anew on each call, so changes to the file show at
 * once; mainScreen builds on screens.
 */
#include "platform/simulated/SimulatedScreenList.h"

namespace sandlark {

SimulatedScreenList::SimulatedScreenList(SimulatedMacStore store) : m_store(std::move(store)) {}

QList<Screen> SimulatedScreenList::screens() const {
    QList<Screen> result;
    try {
        // The loop keeps the temporary state alive until it ends.
        for (const SimulatedScreen& screen : m_store.read().screens)
            result.append({screen.name, screen.frame, screen.visibleFrame});
    } catch (const SimulatedStateError&) {
    }
    return result;
}

std::optional<Screen> SimulatedScreenList::mainScreen() const {
    const QList<Screen> all = screens();
    if (all.isEmpty())
        return std::nullopt;
    return all.first();
}

} // namespace sandlark
