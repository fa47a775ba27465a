#pragma once

#include "platform/ScreenList.h"
#include "platform/simulated/SimulatedMacStore.h"

namespace sandlark {

// The screens the state lists (window-system coordinates); the first is the primary and the main screen.
// An unreadable state gives no screens.
class SimulatedScreenList : public ScreenList {
public:
    explicit SimulatedScreenList(SimulatedMacStore store);
    QList<Screen> screens() const override;
    std::optional<Screen> mainScreen() const override;

private:
    SimulatedMacStore m_store;
};

} // namespace sandlark
