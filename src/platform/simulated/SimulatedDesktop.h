#pragma once

#include "platform/simulated/SimulatedMacState.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace sandlark {

// What pressing an element does on the simulated desktop.
enum class SimulatedPress {
    nothing,             // not pressable (separators, disabled items, windows)
    openDevelopMenu,     // Safari's Develop menu-bar item
    openDeviceMenu,      // a device item of the Develop menu: opens its submenu
    openSubmenu,         // another item with a submenu (groups): opens it
    openInspector,       // a page item: opens (or brings forward) its Web Inspector window
    menuCommand,         // any other menu item: performs its command and closes the menu
    closeInspector,      // the close button of a Web Inspector window
    closeSimulatorWindow // the close button of a Simulator device window
};

enum class SimulatedWindowKind { none, safariBrowser, inspector, simulatorDevice };

// One element of the simulated desktop, as its attributes read now.
struct SimulatedNode {
    QString role;
    QString subrole;
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<bool> enabled;
    QStringList children;
    QString menuBar;     // applications
    QStringList windows; // applications
    QString closeButton; // windows
    SimulatedWindowKind window = SimulatedWindowKind::none;
    std::optional<Point> position;
    std::optional<Size> size;

    SimulatedPress press = SimulatedPress::nothing;
    bool insideDevelopMenu = false; // pressing needs the Develop menu open; AXCancel closes it
    QString deviceUdid;
    qint64 itemId = 0; // page id (page items), window id (inspector windows and their buttons)
    bool operator==(const SimulatedNode&) const = default;
};

using SimulatedNodes = QHash<QString, SimulatedNode>;

// The Develop menu's item for one booted device and everything below it, with what it was built from. With
// many pages it is most of the desktop, so a new desktop takes it over while the device's item title and
// pages stay the same.
struct SimulatedDeviceMenu {
    QString udid;
    QString title;
    QList<SimulatedPage> pages;
    SimulatedNodes nodes;
};

// The desktop that the state describes: Safari with its menu bar, Develop menu and windows, and the
// Simulator with one window per shown device. Every element has a stable key (its path on the desktop), so
// the same on-screen element has the same key, and hash, on every read.
class SimulatedDesktop {
public:
    static constexpr auto safariBundleIdentifier = "com.apple.Safari";
    static constexpr auto simulatorBundleIdentifier = "com.apple.iphonesimulator";
    static constexpr auto safariPath = "/Applications/Safari.app";
    static constexpr auto simulatorPath = "/Applications/Xcode.app/Contents/Developer/Applications/Simulator.app";

    // With `previous`, the device menus that the state still shows as they were are taken over from it
    // rather than built again; the desktop is the same either way.
    explicit SimulatedDesktop(const SimulatedMacState& state, const SimulatedDesktop* previous = nullptr);

    const SimulatedNode* node(const QString& key) const;
    // Every element by its key.
    SimulatedNodes nodes() const;
    // The key of the running application with that process identifier; empty when none runs with it.
    QString applicationKey(qint64 processIdentifier) const;

    static QString deviceItemTitle(const SimulatedMacState& state, const SimulatedDevice& device);
    static QString simulatorWindowTitle(const SimulatedMacState& state, const SimulatedDevice& device);
    static QString pageTitle(const SimulatedPage& page);

private:
    void addSafari(const SimulatedDesktop* previous);
    void addMenuBar(const QString& application, const QStringList& titles, const QString& developKey);
    QString addDevelopMenu(const SimulatedDesktop* previous);
    void addDeviceItem(const QString& menuKey, const SimulatedDevice& device, const SimulatedDesktop* previous);
    void addInspectorWindow(const SimulatedInspectorWindow& window);
    void addSimulator();

    const SimulatedMacState& m_state;
    SimulatedNodes m_nodes; // all but the device menus
    QList<std::shared_ptr<const SimulatedDeviceMenu>> m_deviceMenus;
};

// A stable 64-bit hash of an element key (FNV-1a over its UTF-8 bytes): equal across reads and processes.
quint64 simulatedElementHash(const QString& key);

} // namespace sandlark
