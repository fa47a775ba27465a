/*
 * Builds the simulated desktop as a flat hash from key to node, in which children, windows, menu
 * bars and close buttons name other nodes by key. The constructor fills the hash once from the
 * state, adding just the applications that run; afterwards node and applicationKey look things up.
 * A menu has to be stored before its items, because addItem, addSeparator and addSubmenu append to
 * the child list of the stored parent. Applications, menu bars and windows are instead completed
 * as local nodes and then inserted.
 */
#include "platform/simulated/SimulatedDesktop.h"

namespace sandlark {

namespace {

const QString safariKey = QStringLiteral("safari");
const QString simulatorKey = QStringLiteral("simulator");
// Has to equal the key that addMenuBar builds from "safari", "/menubar/" and the title "Develop",
// since that comparison picks out the Develop item.
const QString developKey = QStringLiteral("safari/menubar/Develop");

// Turns "User Agent" into "user-agent" for use in a key. Just case and spaces change, so two
// titles under one parent that differ in nothing else would share a key.
QString slug(const QString& title) {
    return title.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
}

// Fills what the window kinds have in common; the close button, children and identifiers are left
// to the caller, and the browser window goes without them.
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
    // The title is present but empty, unlike that of a menu bar or menu, where the optional stays
    // unset.
    close.title = QString();
    close.description = QStringLiteral("close button");
    close.enabled = true;
    close.press = press;
    return close;
}

} // namespace

quint64 simulatedElementHash(const QString& key) {
    quint64 hash = 14695981039346656037ULL;
    for (const char byte : key.toUtf8()) {
        // Without the cast, a byte from 0x80 up would be sign-extended where char is signed, and
        // the same key would hash differently between platforms.
        hash ^= static_cast<unsigned char>(byte);
        // The unsigned product wraps modulo 2^64, which the algorithm relies on.
        hash *= 1099511628211ULL;
    }
    return hash;
}

// The state is held by reference and has to outlive the desktop. applicationKey still reads it
// after the nodes are built, so a desktop belongs to one unchanged state.
SimulatedDesktop::SimulatedDesktop(const SimulatedMacState& state) : m_state(state) {
    if (m_state.safariRunning)
        addSafari();
    if (m_state.simulatorRunning)
        addSimulator();
}

// The pointer refers into the hash and is good for as long as the desktop lives, since nodes are
// added during construction alone. An unknown key gives null.
const SimulatedNode* SimulatedDesktop::node(const QString& key) const {
    const auto found = m_nodes.constFind(key);
    return found == m_nodes.cend() ? nullptr : &found.value();
}

QString SimulatedDesktop::applicationKey(qint64 processIdentifier) const {
    // The running flag is tested too, because the state holds a process identifier even while the
    // application is not running.
    if (m_state.safariRunning && processIdentifier == m_state.safariProcessIdentifier)
        return safariKey;
    if (m_state.simulatorRunning && processIdentifier == m_state.simulatorProcessIdentifier)
        return simulatorKey;
    return {};
}

QString SimulatedDesktop::deviceItemTitle(const SimulatedMacState& state, const SimulatedDevice& device) {
    // Gives, for example, "iPhone 16 Pro — iOS 18.2" with an em dash. simulatorWindowTitle joins
    // the same parts with an en dash, so the two titles of one device differ.
    return device.name + QStringLiteral(" \u2014 ") + state.runtimeDisplayName(device.runtimeIdentifier);
}

QString SimulatedDesktop::simulatorWindowTitle(const SimulatedMacState& state, const SimulatedDevice& device) {
    return device.name + QStringLiteral(" \u2013 ") + state.runtimeDisplayName(device.runtimeIdentifier);
}

QString SimulatedDesktop::pageTitle(const SimulatedPage& page) {
    return page.title.isEmpty() ? SimulatedMacState::defaultPageTitle(page.url) : page.title;
}

void SimulatedDesktop::addSafari() {
    SimulatedNode application;
    application.role = QStringLiteral("AXApplication");
    application.title = QStringLiteral("Safari");
    application.menuBar = safariKey + QStringLiteral("/menubar");
    QStringList menus{QStringLiteral("Apple"),     QStringLiteral("Safari"), QStringLiteral("File"),
                      QStringLiteral("Edit"),      QStringLiteral("View"),   QStringLiteral("History"),
                      QStringLiteral("Bookmarks"), QStringLiteral("Window"), QStringLiteral("Help")};
    QString developMenu;
    if (m_state.safariDeveloperFeatures) {
        // Develop takes the place of Window, index 7 in the list above, and pushes Window and Help
        // one further.
        menus.insert(menus.indexOf(QStringLiteral("Window")), QStringLiteral("Develop"));
        // The menu is built before the menu-bar item that opens it; that works because the item
        // refers to it by key.
        developMenu = addDevelopMenu();
    }
    addMenuBar(safariKey, menus, developMenu);

    for (const SimulatedInspectorWindow& window : m_state.inspectorWindows) {
        addInspectorWindow(window);
        // This key has to be composed exactly as in addInspectorWindow, or the application would
        // list a window that node cannot find.
        application.windows.append(safariKey + QStringLiteral("/window/inspector/") + QString::number(window.id));
    }
    const QString browser = safariKey + QStringLiteral("/window/browser");
    m_nodes.insert(browser, windowNode(QStringLiteral("Start Page"), m_state.safariWindowPosition,
                                       m_state.safariWindowSize, SimulatedWindowKind::safariBrowser));
    // The browser window comes last, after the inspector windows in the order of the state.
    application.windows.append(browser);
    application.children = QStringList{application.menuBar} + application.windows;
    m_nodes.insert(safariKey, application);
}

void SimulatedDesktop::addMenuBar(const QString& application, const QStringList& titles, const QString& developMenu) {
    SimulatedNode bar;
    bar.role = QStringLiteral("AXMenuBar");
    for (const QString& title : titles) {
        const QString key = application + QStringLiteral("/menubar/") + title;
        SimulatedNode item;
        item.role = QStringLiteral("AXMenuBarItem");
        item.title = title;
        item.enabled = true;
        // The application's prefix is part of the key, so a "Develop" title in another
        // application's bar would stay a plain command.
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

QString SimulatedDesktop::addDevelopMenu() {
    const QString menuKey = developKey + QStringLiteral("/menu");
    SimulatedNode menu;
    menu.role = QStringLiteral("AXMenu");
    menu.insideDevelopMenu = true;
    // Stored while still empty, because the calls below append to the stored node; inserting this
    // local node again later would wipe its children.
    m_nodes.insert(menuKey, menu);

    addItem(menuKey, {}, QStringLiteral("Open Page With"), true);
    addItem(menuKey, {}, QStringLiteral("User Agent"), true);
    // Separators have no title to form a key from, so the index must be unique within the parent.
    addSeparator(menuKey, 0);
    const QString mac = addItem(menuKey, {}, QStringLiteral("Simulated Mac"), true, SimulatedPress::openSubmenu);
    addSubmenu(mac, {QStringLiteral("No Inspectable Applications")}, false);
    for (const SimulatedDevice& device : m_state.devices) {
        // A device still "Booting" stays out of the menu until settle has turned it to "Booted".
        if (device.state == QLatin1String("Booted"))
            addDeviceItem(menuKey, device);
    }
    addSeparator(menuKey, 1);
    for (const char* title : {"Show Web Inspector", "Show JavaScript Console", "Show Page Source",
                              "Show Page Resources", "Start Element Selection"})
        addItem(menuKey, {}, QLatin1String(title), true);
    addSeparator(menuKey, 2);
    for (const char* title : {"Empty Caches", "Disable Caches", "Disable Images", "Disable JavaScript"})
        addItem(menuKey, {}, QLatin1String(title), true);
    return menuKey;
}

void SimulatedDesktop::addDeviceItem(const QString& menuKey, const SimulatedDevice& device) {
    // Built from the udid and not from the title, so renaming a device or its runtime keeps the
    // element's key.
    const QString itemKey = developKey + QStringLiteral("/device/") + device.udid;
    const QString submenuKey = itemKey + QStringLiteral("/menu");
    SimulatedNode item;
    item.role = QStringLiteral("AXMenuItem");
    item.title = deviceItemTitle(m_state, device);
    item.enabled = true;
    item.press = SimulatedPress::openDeviceMenu;
    item.insideDevelopMenu = true;
    item.deviceUdid = device.udid;
    item.children = QStringList{submenuKey};
    // The item has to be in the hash before its key is listed, and the submenu below before
    // addItem appends to it.
    m_nodes.insert(itemKey, item);
    m_nodes[menuKey].children.append(itemKey);

    SimulatedNode submenu;
    submenu.role = QStringLiteral("AXMenu");
    submenu.insideDevelopMenu = true;
    m_nodes.insert(submenuKey, submenu);

    // The settings and groups that real device submenus carry around the pages.
    addItem(submenuKey, {}, QStringLiteral("Connect via Network"), true);
    addSeparator(submenuKey, 0);
    addItem(submenuKey, {}, QStringLiteral("Automatically Show Web Inspector for JSContexts"), true);
    addItem(submenuKey, {}, QStringLiteral("Automatically Pause Connecting to JSContexts"), true);
    addSeparator(submenuKey, 1);
    addItem(submenuKey, {}, QStringLiteral("Safari"), false);
    // A disabled line takes the place of the pages when there are none.
    if (device.pages.isEmpty())
        addItem(submenuKey, {}, QStringLiteral("No Inspectable Pages"), false);
    QStringList serviceWorkers;
    for (const SimulatedPage& page : device.pages) {
        // Pages get an explicit key with their id, because two pages with the same title would
        // otherwise share a slug and the later one would replace the earlier.
        const QString key = submenuKey + QStringLiteral("/page/") + QString::number(page.id);
        addItem(submenuKey, key, pageTitle(page), true, SimulatedPress::openInspector);
        // addItem knows neither device nor page, so both are filled in on the stored node;
        // together they tell which page a press refers to.
        m_nodes[key].deviceUdid = device.udid;
        m_nodes[key].itemId = page.id;
        const QString host = SimulatedMacState::defaultPageTitle(page.url).section(QLatin1Char('/'), 0, 0);
        // One entry per host, since the titles become keys and a repeated one would list the same
        // element twice.
        if (!serviceWorkers.contains(host + QStringLiteral(" \u2014 Service Worker")))
            serviceWorkers.append(host + QStringLiteral(" \u2014 Service Worker"));
    }
    addSeparator(submenuKey, 2);
    const QString workers =
        addItem(submenuKey, {}, QStringLiteral("Service Workers"), true, SimulatedPress::openSubmenu);
    // Without pages the submenu holds a disabled "None", and the last argument makes the entries
    // pressable just when there are workers.
    addSubmenu(workers, serviceWorkers.isEmpty() ? QStringList{QStringLiteral("None")} : serviceWorkers,
               !serviceWorkers.isEmpty());
    const QString apps =
        addItem(submenuKey, {}, QStringLiteral("Home Screen Web Apps"), true, SimulatedPress::openSubmenu);
    addSubmenu(apps, {QStringLiteral("None")}, false);
    const QString extensions = addItem(submenuKey, {}, QStringLiteral("Extensions"), true, SimulatedPress::openSubmenu);
    addSubmenu(extensions, {QStringLiteral("None")}, false);
}

// The item has to be stored already: the hash's index operator would otherwise create a blank node
// for it.
QString SimulatedDesktop::addSubmenu(const QString& itemKey, const QStringList& itemTitles, bool enabled) {
    const QString menuKey = itemKey + QStringLiteral("/menu");
    SimulatedNode menu;
    menu.role = QStringLiteral("AXMenu");
    menu.insideDevelopMenu = true;
    m_nodes.insert(menuKey, menu);
    m_nodes[itemKey].children.append(menuKey);
    for (const QString& title : itemTitles)
        addItem(menuKey, {}, title, enabled);
    return menuKey;
}

QString SimulatedDesktop::addItem(const QString& parent, const QString& key, const QString& title, bool enabled,
                                  SimulatedPress press) {
    // An empty key is derived from the parent and the title, for example the menu's key followed
    // by "/user-agent".
    const QString itemKey = key.isEmpty() ? parent + QLatin1Char('/') + slug(title) : key;
    SimulatedNode item;
    item.role = QStringLiteral("AXMenuItem");
    item.title = title;
    item.enabled = enabled;
    // A disabled item loses its press action whatever the caller passed, which matters because the
    // default is menuCommand.
    item.press = enabled ? press : SimulatedPress::nothing;
    item.insideDevelopMenu = true;
    m_nodes.insert(itemKey, item);
    m_nodes[parent].children.append(itemKey);
    return itemKey;
}

QString SimulatedDesktop::addSeparator(const QString& parent, int index) {
    const QString key = parent + QStringLiteral("/separator-") + QString::number(index);
    SimulatedNode separator;
    separator.role = QStringLiteral("AXMenuItem");
    separator.title = QString();
    separator.enabled = false;
    separator.insideDevelopMenu = true;
    m_nodes.insert(key, separator);
    m_nodes[parent].children.append(key);
    return key;
}

void SimulatedDesktop::addInspectorWindow(const SimulatedInspectorWindow& window) {
    const QString key = safariKey + QStringLiteral("/window/inspector/") + QString::number(window.id);
    SimulatedNode node = windowNode(window.title, window.position, window.size, SimulatedWindowKind::inspector);
    // The window and its close button carry the same id, so pressing the button tells which window
    // to close.
    node.itemId = window.id;
    node.closeButton = key + QStringLiteral("/close");

    SimulatedNode close = closeButtonNode(SimulatedPress::closeInspector);
    close.itemId = window.id;
    m_nodes.insert(node.closeButton, close);

    const QString tabsKey = key + QStringLiteral("/tabs");
    SimulatedNode tabs;
    tabs.role = QStringLiteral("AXTabGroup");
    for (const char* name : {"Elements", "Console", "Sources", "Network", "Timelines", "Storage"}) {
        SimulatedNode tab;
        tab.role = QStringLiteral("AXRadioButton");
        // Tabs carry their name in the description, with an empty title, and their press action
        // stays at nothing.
        tab.title = QString();
        tab.description = QLatin1String(name);
        tab.enabled = true;
        const QString tabKey = tabsKey + QLatin1Char('/') + QLatin1String(name);
        m_nodes.insert(tabKey, tab);
        tabs.children.append(tabKey);
    }
    m_nodes.insert(tabsKey, tabs);
    node.children = {node.closeButton, tabsKey};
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
        // The flag alone decides; the boot state of the device is not looked at.
        if (!device.shownInSimulator)
            continue;
        const QString key = simulatorKey + QStringLiteral("/window/") + device.udid;
        SimulatedNode window = windowNode(simulatorWindowTitle(m_state, device), device.windowPosition,
                                          device.windowSize, SimulatedWindowKind::simulatorDevice);
        window.deviceUdid = device.udid;
        window.closeButton = key + QStringLiteral("/close");
        window.children = {window.closeButton};
        SimulatedNode close = closeButtonNode(SimulatedPress::closeSimulatorWindow);
        // The button names its device by udid, where an inspector's button uses the window id.
        close.deviceUdid = device.udid;
        m_nodes.insert(window.closeButton, close);
        m_nodes.insert(key, window);
        application.windows.append(key);
    }
    // The menu bar comes first among the children, followed by the windows, as for Safari.
    application.children = QStringList{application.menuBar} + application.windows;
    m_nodes.insert(simulatorKey, application);
}

} // namespace sandlark
