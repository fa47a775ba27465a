/*
 * Turns a simulated state into a tree of accessibility nodes, stored flat under path-like keys and
 * linked by lists of child keys. The constructor builds the Safari and Simulator branches for
 * whichever of them runs. Most nodes go into m_nodes, but each listed device's Develop submenu is
 * a separate shared map in m_deviceMenus, so that an unchanged one can be taken over from the
 * previous desktop. node() and nodes() hide that split from callers. A parent menu has to be
 * inserted before its items, because adding an item also appends its key to the parent's children.
 */
#include "platform/simulated/SimulatedDesktop.h"

namespace sandlark {

namespace {

const QString safariKey = QStringLiteral("safari");
const QString simulatorKey = QStringLiteral("simulator");
// Has to equal the key addMenuBar composes for Safari's "Develop" title, since that method
// recognises the Develop item by comparing the two.
const QString developKey = QStringLiteral("safari/menubar/Develop");

// "Connect via Network" becomes "connect-via-network". Equal titles under one parent would get the
// same key, and the later node would replace the earlier.
QString slug(const QString& title) {
    return title.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
}

// Sets what all windows share; the caller adds the close button, children and identifiers where
// the window has them.
SimulatedNode windowNode(const QString& title, Point position, Size size, SimulatedWindowKind kind) {
    SimulatedNode node;
    node.role = QStringLiteral("AXWindow");
    node.subrole = QStringLiteral("AXStandardWindow");
    node.title = title;
    node.window = kind;
    node.position = position;
    node.size = size;
    return node;
}

// A window's close button, untitled and described as the platform describes it.
SimulatedNode closeButtonNode(SimulatedPress press) {
    SimulatedNode close;
    close.role = QStringLiteral("AXButton");
    close.subrole = QStringLiteral("AXCloseButton");
    close.title = QString();
    close.description = QStringLiteral("close button");
    close.enabled = true;
    close.press = press;
    return close;
}

// Inserts an item and appends it to the parent's children, so the order of calls is the order in
// the menu. An empty `key` is derived from the parent and title: "User Agent" under
// "safari/menubar/Develop/menu" gets "safari/menubar/Develop/menu/user-agent". The parent must
// already exist, as the lookup by operator[] would otherwise create a blank node. Returns the key
// used.
QString addItem(SimulatedNodes& nodes, const QString& parent, const QString& key, const QString& title,
                bool enabled, SimulatedPress press = SimulatedPress::menuCommand) {
    const QString itemKey = key.isEmpty() ? parent + QLatin1Char('/') + slug(title) : key;
    SimulatedNode item;
    item.role = QStringLiteral("AXMenuItem");
    item.title = title;
    item.enabled = enabled;
    // A disabled item does nothing when pressed, whatever press the caller passed.
    item.press = enabled ? press : SimulatedPress::nothing;
    item.insideDevelopMenu = true;
    nodes.insert(itemKey, item);
    nodes[parent].children.append(itemKey);
    return itemKey;
}

// Hangs one menu node below the item and fills it; `enabled` applies to all the titles alike. The
// item itself must already be in `nodes`.
QString addSubmenu(SimulatedNodes& nodes, const QString& itemKey, const QStringList& itemTitles, bool enabled) {
    const QString menuKey = itemKey + QStringLiteral("/menu");
    SimulatedNode menu;
    menu.role = QStringLiteral("AXMenu");
    menu.insideDevelopMenu = true;
    nodes.insert(menuKey, menu);
    nodes[itemKey].children.append(menuKey);
    for (const QString& title : itemTitles)
        addItem(nodes, menuKey, {}, title, enabled);
    return menuKey;
}

// A separator is an untitled, disabled menu item. Having no title to derive a key from, it takes
// `index`, which must differ within one menu but is not its position there.
QString addSeparator(SimulatedNodes& nodes, const QString& parent, int index) {
    const QString key = parent + QStringLiteral("/separator-") + QString::number(index);
    SimulatedNode separator;
    separator.role = QStringLiteral("AXMenuItem");
    separator.title = QString();
    separator.enabled = false;
    separator.insideDevelopMenu = true;
    nodes.insert(key, separator);
    nodes[parent].children.append(key);
    return key;
}

// Device items are children of the Develop menu, yet their keys start with ".../Develop/device/"
// rather than ".../Develop/menu/". That separate prefix lets node() tell from the key alone which
// map to search; an empty udid yields the prefix itself.
QString deviceItemKey(const QString& udid) {
    return developKey + QStringLiteral("/device/") + udid;
}

// The device's item and its submenu: the settings and groups that real device submenus carry around the pages.
std::shared_ptr<const SimulatedDeviceMenu> deviceMenu(const QString& title, const SimulatedDevice& device) {
    // The title and pages are stored beside the nodes so that addDeviceItem can later compare them
    // with the current device. The result is handed out as const because several desktops may
    // share it.
    auto menu = std::make_shared<SimulatedDeviceMenu>(SimulatedDeviceMenu{device.udid, title, device.pages, {}});
    SimulatedNodes& nodes = menu->nodes;
    const QString itemKey = deviceItemKey(device.udid);
    const QString submenuKey = itemKey + QStringLiteral("/menu");
    // Built by hand instead of through addItem, as its parent, the Develop menu, is not in this
    // map; addDeviceItem makes that link.
    SimulatedNode item;
    item.role = QStringLiteral("AXMenuItem");
    item.title = title;
    item.enabled = true;
    item.press = SimulatedPress::openDeviceMenu;
    item.insideDevelopMenu = true;
    item.deviceUdid = device.udid;
    item.children = QStringList{submenuKey};
    nodes.insert(itemKey, item);

    // Must be inserted before the items below, which append themselves to its children.
    SimulatedNode submenu;
    submenu.role = QStringLiteral("AXMenu");
    submenu.insideDevelopMenu = true;
    nodes.insert(submenuKey, submenu);

    addItem(nodes, submenuKey, {}, QStringLiteral("Connect via Network"), true);
    addSeparator(nodes, submenuKey, 0);
    addItem(nodes, submenuKey, {}, QStringLiteral("Automatically Show Web Inspector for JSContexts"), true);
    addItem(nodes, submenuKey, {}, QStringLiteral("Automatically Pause Connecting to JSContexts"), true);
    addSeparator(nodes, submenuKey, 1);
    // A disabled item that stands above the pages like a group heading.
    addItem(nodes, submenuKey, {}, QStringLiteral("Safari"), false);
    if (device.pages.isEmpty())
        addItem(nodes, submenuKey, {}, QStringLiteral("No Inspectable Pages"), false);
    QStringList serviceWorkers;
    for (const SimulatedPage& page : device.pages) {
        // Keyed by page id rather than title, so pages with equal titles stay apart and a page
        // keeps its key when its title changes.
        const QString key = submenuKey + QStringLiteral("/page/") + QString::number(page.id);
        addItem(nodes, submenuKey, key, SimulatedDesktop::pageTitle(page), true, SimulatedPress::openInspector);
        // addItem knows nothing of devices or pages, so the node is completed after insertion; the
        // two fields together say which page on which device the item opens.
        nodes[key].deviceUdid = device.udid;
        nodes[key].itemId = page.id;
        // Keeps what precedes the first slash: a default title of "example.com/shop" gives
        // "example.com". Several pages of one host therefore add a single service worker entry.
        const QString host = SimulatedMacState::defaultPageTitle(page.url).section(QLatin1Char('/'), 0, 0);
        if (!serviceWorkers.contains(host + QStringLiteral(" \u2014 Service Worker")))
            serviceWorkers.append(host + QStringLiteral(" \u2014 Service Worker"));
    }
    addSeparator(nodes, submenuKey, 2);
    const QString workers =
        addItem(nodes, submenuKey, {}, QStringLiteral("Service Workers"), true, SimulatedPress::openSubmenu);
    // Without pages the list is empty, and the submenu shows one disabled "None" instead of being
    // blank.
    addSubmenu(nodes, workers, serviceWorkers.isEmpty() ? QStringList{QStringLiteral("None")} : serviceWorkers,
               !serviceWorkers.isEmpty());
    const QString apps =
        addItem(nodes, submenuKey, {}, QStringLiteral("Home Screen Web Apps"), true, SimulatedPress::openSubmenu);
    addSubmenu(nodes, apps, {QStringLiteral("None")}, false);
    const QString extensions =
        addItem(nodes, submenuKey, {}, QStringLiteral("Extensions"), true, SimulatedPress::openSubmenu);
    addSubmenu(nodes, extensions, {QStringLiteral("None")}, false);
    return menu;
}

} // namespace

// The 64-bit FNV-1a hash of the key's UTF-8 bytes: no seed is mixed in, so equal keys hash alike
// in every run. The multiplication is meant to wrap, which is well defined for unsigned integers.
quint64 simulatedElementHash(const QString& key) {
    quint64 hash = 14695981039346656037ULL;
    for (const char byte : key.toUtf8()) {
        // The cast matters where char is signed: a byte such as 0xC3 would otherwise be widened
        // with its upper bits set and change the whole hash.
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ULL;
    }
    return hash;
}

// `previous` may be null and serves just as a source of device menus to reuse. If neither
// application runs, the desktop has no nodes.
SimulatedDesktop::SimulatedDesktop(const SimulatedMacState& state, const SimulatedDesktop* previous)
    : m_state(state) {
    if (m_state.safariRunning)
        addSafari(previous);
    if (m_state.simulatorRunning)
        addSimulator();
}

// Gives null for an unknown key. The pointer leads into this desktop's own or shared maps, so it
// must not be used after the desktop is gone.
const SimulatedNode* SimulatedDesktop::node(const QString& key) const {
    static const QString devicePrefix = deviceItemKey({});
    if (key.startsWith(devicePrefix)) {
        const QStringView rest = QStringView(key).mid(devicePrefix.size());
        // From the last, as a device listed twice shows its last entry.
        for (auto menu = m_deviceMenus.crbegin(); menu != m_deviceMenus.crend(); ++menu) {
            // Merely a quick filter: with devices "A" and "A1", a key for "A1" passes for both,
            // and the lookup of the full key decides.
            if (!rest.startsWith((*menu)->udid))
                continue;
            const auto found = (*menu)->nodes.constFind(key);
            if (found != (*menu)->nodes.cend())
                return &found.value();
        }
        // No device key is ever put into m_nodes, so searching there would be pointless.
        return nullptr;
    }
    const auto found = m_nodes.constFind(key);
    return found == m_nodes.cend() ? nullptr : &found.value();
}

// Merges the device menus into a copy of the other nodes. Inserting in list order lets a later
// menu replace equal keys, which agrees with node() searching from the last.
SimulatedNodes SimulatedDesktop::nodes() const {
    SimulatedNodes all = m_nodes;
    for (const auto& menu : m_deviceMenus)
        all.insert(menu->nodes);
    return all;
}

// The identifier counts only while its application runs; otherwise the key is empty, even if the
// state still holds that number.
QString SimulatedDesktop::applicationKey(qint64 processIdentifier) const {
    if (m_state.safariRunning && processIdentifier == m_state.safariProcessIdentifier)
        return safariKey;
    if (m_state.simulatorRunning && processIdentifier == m_state.simulatorProcessIdentifier)
        return simulatorKey;
    return {};
}

// Joins name and runtime with an em dash, while simulatorWindowTitle uses an en dash, so the two
// titles of one device are not equal strings.
QString SimulatedDesktop::deviceItemTitle(const SimulatedMacState& state, const SimulatedDevice& device) {
    return device.name + QStringLiteral(" \u2014 ") + state.runtimeDisplayName(device.runtimeIdentifier);
}

QString SimulatedDesktop::simulatorWindowTitle(const SimulatedMacState& state, const SimulatedDevice& device) {
    return device.name + QStringLiteral(" \u2013 ") + state.runtimeDisplayName(device.runtimeIdentifier);
}

QString SimulatedDesktop::pageTitle(const SimulatedPage& page) {
    return page.title.isEmpty() ? SimulatedMacState::defaultPageTitle(page.url) : page.title;
}

// Adds the menu bar and windows first and the application node last, because insertion stores a
// copy and the list of windows has to be complete by then.
void SimulatedDesktop::addSafari(const SimulatedDesktop* previous) {
    SimulatedNode application;
    application.role = QStringLiteral("AXApplication");
    application.title = QStringLiteral("Safari");
    application.menuBar = safariKey + QStringLiteral("/menubar");
    QStringList menus{QStringLiteral("Apple"),     QStringLiteral("Safari"), QStringLiteral("File"),
                      QStringLiteral("Edit"),      QStringLiteral("View"),   QStringLiteral("History"),
                      QStringLiteral("Bookmarks"), QStringLiteral("Window"), QStringLiteral("Help")};
    QString developMenu;
    if (m_state.safariDeveloperFeatures) {
        // Develop goes directly before Window: that is at index 7, so Develop takes 7 and Window
        // moves to 8.
        menus.insert(menus.indexOf(QStringLiteral("Window")), QStringLiteral("Develop"));
        developMenu = addDevelopMenu(previous);
    }
    // With developer features off, `developMenu` is empty, but the titles then lack "Develop" and
    // it goes unused.
    addMenuBar(safariKey, menus, developMenu);

    for (const SimulatedInspectorWindow& window : m_state.inspectorWindows) {
        addInspectorWindow(window);
        // The same key is composed in addInspectorWindow; if the two differed, the application
        // would list a window that node() cannot find.
        application.windows.append(safariKey + QStringLiteral("/window/inspector/") + QString::number(window.id));
    }
    // Present whenever Safari runs, listed after the inspector windows, and given no close button.
    const QString browser = safariKey + QStringLiteral("/window/browser");
    m_nodes.insert(browser, windowNode(QStringLiteral("Start Page"), m_state.safariWindowPosition,
                                       m_state.safariWindowSize, SimulatedWindowKind::safariBrowser));
    application.windows.append(browser);
    application.children = QStringList{application.menuBar} + application.windows;
    m_nodes.insert(safariKey, application);
}

// Titles enter the keys unchanged, so the Simulator's "I/O" gets "simulator/menubar/I/O"; lookups
// match whole keys and do not split them at slashes. `developMenu` is used for Safari's Develop
// item alone, which is why the Simulator can pass an empty one.
void SimulatedDesktop::addMenuBar(const QString& application, const QStringList& titles, const QString& developMenu) {
    SimulatedNode bar;
    bar.role = QStringLiteral("AXMenuBar");
    for (const QString& title : titles) {
        const QString key = application + QStringLiteral("/menubar/") + title;
        SimulatedNode item;
        item.role = QStringLiteral("AXMenuBarItem");
        item.title = title;
        item.enabled = true;
        if (key == developKey) {
            item.press = SimulatedPress::openDevelopMenu;
            item.insideDevelopMenu = true;
            item.children = QStringList{developMenu};
        } else {
            item.press = SimulatedPress::menuCommand;
        }
        m_nodes.insert(key, item);
        bar.children.append(key);
    }
    m_nodes.insert(application + QStringLiteral("/menubar"), bar);
}

// Runs before the menu bar item that owns this menu exists. That works because the tree is linked
// by keys: the returned key becomes the item's child in addMenuBar.
QString SimulatedDesktop::addDevelopMenu(const SimulatedDesktop* previous) {
    const QString menuKey = developKey + QStringLiteral("/menu");
    SimulatedNode menu;
    menu.role = QStringLiteral("AXMenu");
    menu.insideDevelopMenu = true;
    m_nodes.insert(menuKey, menu);

    addItem(m_nodes, menuKey, {}, QStringLiteral("Open Page With"), true);
    addItem(m_nodes, menuKey, {}, QStringLiteral("User Agent"), true);
    addSeparator(m_nodes, menuKey, 0);
    const QString mac =
        addItem(m_nodes, menuKey, {}, QStringLiteral("Simulated Mac"), true, SimulatedPress::openSubmenu);
    addSubmenu(m_nodes, mac, {QStringLiteral("No Inspectable Applications")}, false);
    for (const SimulatedDevice& device : m_state.devices) {
        // A booted device can still be missing from the menu when the state names it in
        // developMenuOmits. Those that remain keep the state's order.
        if (device.state == QLatin1String("Booted") && !m_state.developMenuOmits.contains(device.udid))
            addDeviceItem(menuKey, device, previous);
    }
    addSeparator(m_nodes, menuKey, 1);
    for (const char* title : {"Show Web Inspector", "Show JavaScript Console", "Show Page Source",
                              "Show Page Resources", "Start Element Selection"})
        addItem(m_nodes, menuKey, {}, QLatin1String(title), true);
    addSeparator(m_nodes, menuKey, 2);
    for (const char* title : {"Empty Caches", "Disable Caches", "Disable Images", "Disable JavaScript"})
        addItem(m_nodes, menuKey, {}, QLatin1String(title), true);
    return menuKey;
}

// Takes over the previous desktop's submenu if udid, title and pages are unchanged, and builds a
// new one otherwise. These are the inputs deviceMenu works from, so moving a device's window
// reuses the menu, while a new name changes the title and rebuilds it. If deviceMenu comes to read
// another device field, the comparison has to include it, or stale menus would be kept.
void SimulatedDesktop::addDeviceItem(const QString& menuKey, const SimulatedDevice& device,
                                     const SimulatedDesktop* previous) {
    const QString title = deviceItemTitle(m_state, device);
    std::shared_ptr<const SimulatedDeviceMenu> menu;
    if (previous) {
        for (const auto& kept : previous->m_deviceMenus) {
            if (kept->udid == device.udid && kept->title == title && kept->pages == device.pages)
                menu = kept;
        }
    }
    // Sharing ownership keeps a reused menu alive after the previous desktop is destroyed.
    m_deviceMenus.append(menu ? menu : deviceMenu(title, device));
    m_nodes[menuKey].children.append(deviceItemKey(device.udid));
}

// The window's id is stored on both the window and its close button, so a press on the button
// identifies the window without going through its parent.
void SimulatedDesktop::addInspectorWindow(const SimulatedInspectorWindow& window) {
    const QString key = safariKey + QStringLiteral("/window/inspector/") + QString::number(window.id);
    SimulatedNode node = windowNode(window.title, window.position, window.size, SimulatedWindowKind::inspector);
    node.itemId = window.id;
    node.closeButton = key + QStringLiteral("/close");

    SimulatedNode close = closeButtonNode(SimulatedPress::closeInspector);
    close.itemId = window.id;
    m_nodes.insert(node.closeButton, close);

    const QString tabsKey = key + QStringLiteral("/tabs");
    SimulatedNode tabs;
    tabs.role = QStringLiteral("AXTabGroup");
    // Tabs are radio buttons with an empty title; their name is in the description, so a search by
    // title does not find them.
    for (const char* name : {"Elements", "Console", "Sources", "Network", "Timelines", "Storage"}) {
        SimulatedNode tab;
        tab.role = QStringLiteral("AXRadioButton");
        tab.title = QString();
        tab.description = QLatin1String(name);
        tab.enabled = true;
        const QString tabKey = tabsKey + QLatin1Char('/') + QLatin1String(name);
        m_nodes.insert(tabKey, tab);
        tabs.children.append(tabKey);
    }
    m_nodes.insert(tabsKey, tabs);
    node.children = {node.closeButton, tabsKey};
    // Inserted last, once the close button and tab group keys are filled in, since later changes
    // to the local node would not reach the stored copy.
    m_nodes.insert(key, node);
}

void SimulatedDesktop::addSimulator() {
    SimulatedNode application;
    application.role = QStringLiteral("AXApplication");
    application.title = QStringLiteral("Simulator");
    application.menuBar = simulatorKey + QStringLiteral("/menubar");
    addMenuBar(simulatorKey,
               {QStringLiteral("Apple"), QStringLiteral("Simulator"), QStringLiteral("File"), QStringLiteral("Edit"),
                QStringLiteral("Device"), QStringLiteral("I/O"), QStringLiteral("Features"), QStringLiteral("Debug"),
                QStringLiteral("Window"), QStringLiteral("Help")},
               {});
    for (const SimulatedDevice& device : m_state.devices) {
        // Whether a window appears depends on this flag alone; the device's booted state is not
        // consulted.
        if (!device.shownInSimulator)
            continue;
        // Keyed by udid, not title, so devices with the same name and runtime get separate
        // windows.
        const QString key = simulatorKey + QStringLiteral("/window/") + device.udid;
        SimulatedNode window = windowNode(simulatorWindowTitle(m_state, device), device.windowPosition,
                                          device.windowSize, SimulatedWindowKind::simulatorDevice);
        window.deviceUdid = device.udid;
        window.closeButton = key + QStringLiteral("/close");
        window.children = {window.closeButton};
        SimulatedNode close = closeButtonNode(SimulatedPress::closeSimulatorWindow);
        // Lets a press on the button be matched to its device directly.
        close.deviceUdid = device.udid;
        m_nodes.insert(window.closeButton, close);
        m_nodes.insert(key, window);
        application.windows.append(key);
    }
    // The menu bar comes first, then the device windows in the state's order; with no device
    // shown, the menu bar is the sole child.
    application.children = QStringList{application.menuBar} + application.windows;
    m_nodes.insert(simulatorKey, application);
}

} // namespace sandlark
