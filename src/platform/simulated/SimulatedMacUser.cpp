/*
 * Turns acts of a user at the simulated Mac, such as opening a tab or quitting Safari, into edits
 * of the state file. Each method passes the store's update a lambda that finds its target, edits
 * the state and returns the outcome. The lock is held throughout, and a refused act changes
 * nothing, so nothing is written.
 */
#include "platform/simulated/SimulatedMacUser.h"

namespace sandlark {

SimulatedMacUser::SimulatedMacUser(SimulatedMacStore store) : m_store(std::move(store)) {}

std::optional<qint64> SimulatedMacUser::openPage(const QString& deviceUdid, const QString& url, const QString& title) {
    return m_store.update([&](SimulatedMacState& state) -> std::optional<qint64> {
        SimulatedDevice* device = state.device(deviceUdid);
        if (!device || device->state != QLatin1String("Booted"))
            return std::nullopt;
        const qint64 id = state.openPage(*device, url);
        // Relies on state.openPage having put the new page last in the list.
        if (!title.isEmpty())
            device->pages.last().title = title;
        return id;
    });
}

bool SimulatedMacUser::closePage(const QString& deviceUdid, qint64 pageId) {
    return m_store.update([&](SimulatedMacState& state) {
        SimulatedDevice* device = state.device(deviceUdid);
        // A missing device gives false before its pages are touched; otherwise the number of pages
        // removed decides.
        return device && device->pages.removeIf([pageId](const SimulatedPage& page) { return page.id == pageId; }) > 0;
    });
}

bool SimulatedMacUser::closeInspectorWindow(qint64 windowId) {
    return m_store.update([windowId](SimulatedMacState& state) {
        return state.inspectorWindows.removeIf([windowId](const auto& window) { return window.id == windowId; }) > 0;
    });
}

bool SimulatedMacUser::quitSafari() {
    return m_store.update([](SimulatedMacState& state) {
        const bool wasRunning = state.safariRunning;
        // Cleared even when Safari was not running; only the returned value tells the two cases
        // apart.
        state.safariRunning = false;
        state.inspectorWindows.clear();
        state.developMenuOpen = false;
        state.openDeviceMenu.clear();
        return wasRunning;
    });
}

bool SimulatedMacUser::shutDownDevice(const QString& deviceUdid) {
    return m_store.update([&deviceUdid](SimulatedMacState& state) {
        SimulatedDevice* device = state.device(deviceUdid);
        // Every state but "Shutdown" is accepted, so a device need not have finished booting.
        if (!device || device->state == QLatin1String("Shutdown"))
            return false;
        device->state = QStringLiteral("Shutdown");
        device->bootCompletesAtMs = 0;
        device->pages.clear();
        device->location.reset();
        return true;
    });
}

} // namespace sandlark
