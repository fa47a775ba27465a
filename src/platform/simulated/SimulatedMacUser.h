#pragma once

#include "platform/simulated/SimulatedMacStore.h"

#include <optional>

namespace sandlark {

// The person in front of the simulated Mac, for tests and the demo: things that happen on the desktop
// without the system doing them. Each action changes the state file at once; false or none when the thing
// acted on is not there.
class SimulatedMacUser {
public:
    explicit SimulatedMacUser(SimulatedMacStore store);

    // A link opens a new tab in the booted device's Safari; an empty title reads as host and path.
    // Returns the new page's id.
    std::optional<qint64> openPage(const QString& deviceUdid, const QString& url, const QString& title = {});
    // The tab is closed: the page leaves the Develop menu (its inspector window stays, as in Safari).
    bool closePage(const QString& deviceUdid, qint64 pageId);
    // The user clicks the inspector window's close button.
    bool closeInspectorWindow(qint64 windowId);
    // Safari quits: its windows and menus go away.
    bool quitSafari();
    // The device shuts down: its pages go, its Simulator window stays.
    bool shutDownDevice(const QString& deviceUdid);

private:
    SimulatedMacStore m_store;
};

} // namespace sandlark
