/*
 * Plays the accessibility interface of a Mac over a simulated state kept in a store. Elements
 * carry just a key; each call looks that key up in a view, the tree of nodes built from the
 * current state. Reads answer from the node, while changes run inside the store's update and edit
 * the state, using the node to learn what to change. Reading attributes, setting them and
 * performing actions need the state's trust flag, and a state that cannot be read gives the same
 * refusal as a missing element.
 */
#include "platform/simulated/SimulatedAccessibility.h"

#include "platform/simulated/SimulatedDesktop.h"

namespace sandlark {

namespace {

struct ElementKey {
    QString key;
};

QList<AccessibilityElement> elements(const QStringList& keys) {
    QList<AccessibilityElement> result;
    for (const QString& key : keys)
        result.append(SimulatedAccessibility::elementFor(key));
    return result;
}

// An attribute the node does not have gives nullopt, but the lists are returned even when empty. A
// title that is set to an empty text is still a value, whereas an empty subrole counts as absent.
std::optional<AccessibilityValue> attributeOf(const SimulatedNode& node, const QString& attribute) {
    const auto text = [](const std::optional<QString>& value) -> std::optional<AccessibilityValue> {
        if (!value)
            return std::nullopt;
        return AccessibilityValue(*value);
    };
    if (attribute == QLatin1String("AXRole"))
        return AccessibilityValue(node.role);
    if (attribute == QLatin1String("AXSubrole"))
        return node.subrole.isEmpty() ? std::nullopt : text(node.subrole);
    if (attribute == QLatin1String("AXTitle"))
        return text(node.title);
    if (attribute == QLatin1String("AXDescription"))
        return text(node.description);
    // Booleans travel as numbers, 1.0 or 0.0; a node that does not say whether it is enabled falls
    // through to nullopt.
    if (attribute == QLatin1String("AXEnabled") && node.enabled)
        return AccessibilityValue(*node.enabled ? 1.0 : 0.0);
    if (attribute == QLatin1String("AXChildren"))
        return AccessibilityValue(elements(node.children));
    if (attribute == QLatin1String("AXMenuBar") && !node.menuBar.isEmpty())
        return AccessibilityValue(SimulatedAccessibility::elementFor(node.menuBar));
    if (attribute == QLatin1String("AXWindows") && node.role == QLatin1String("AXApplication"))
        return AccessibilityValue(elements(node.windows));
    if (attribute == QLatin1String("AXCloseButton") && !node.closeButton.isEmpty())
        return AccessibilityValue(SimulatedAccessibility::elementFor(node.closeButton));
    if (attribute == QLatin1String("AXPosition") && node.position)
        return AccessibilityValue(*node.position);
    if (attribute == QLatin1String("AXSize") && node.size)
        return AccessibilityValue(*node.size);
    return std::nullopt;
}

// Point and size of a window, wherever the state keeps them.
struct WindowGeometry {
    // Both pointers are set or both are null, so testing one is enough. They point into the state
    // passed to geometryOf and must not outlive it or a change to its window lists.
    Point* position = nullptr;
    Size* size = nullptr;
};

// The node comes from a const view, so its window kind and identifiers are used to find the
// matching fields in the state being edited.
WindowGeometry geometryOf(SimulatedMacState& state, const SimulatedNode& node) {
    switch (node.window) {
    case SimulatedWindowKind::safariBrowser:
        return {&state.safariWindowPosition, &state.safariWindowSize};
    case SimulatedWindowKind::inspector:
        for (SimulatedInspectorWindow& window : state.inspectorWindows) {
            if (window.id == node.itemId)
                return {&window.position, &window.size};
        }
        return {};
    case SimulatedWindowKind::simulatorDevice:
        if (SimulatedDevice* device = state.device(node.deviceUdid))
            return {&device->windowPosition, &device->windowSize};
        return {};
    case SimulatedWindowKind::none:
        return {};
    }
    return {};
}

void closeMenus(SimulatedMacState& state) {
    state.developMenuOpen = false;
    state.openDeviceMenu.clear();
}

// Safari opens the page's Web Inspector, or brings forward the one already open for it.
void openInspector(SimulatedMacState& state, const QString& udid, qint64 pageId) {
    for (qsizetype i = 0; i < state.inspectorWindows.size(); ++i) {
        if (state.inspectorWindows[i].deviceUdid == udid && state.inspectorWindows[i].pageId == pageId) {
            // The front of the list is the frontmost inspector; opening and raising both rely on
            // this order.
            state.inspectorWindows.move(i, 0);
            return;
        }
    }
    const SimulatedDevice* device = state.device(udid);
    QString title = QStringLiteral("Web Inspector");
    if (device) {
        title += QStringLiteral(" \u2014 ") + device->name;
        for (const SimulatedPage& page : device->pages) {
            if (page.id == pageId)
                title += QStringLiteral(" \u2014 ") + SimulatedDesktop::pageTitle(page);
        }
    }
    // Each inspector already open shifts the new one by 24 in both directions: the first opens at
    // (700, 90), and with two open the next is at (748, 138).
    const double offset = 24.0 * double(state.inspectorWindows.size());
    state.inspectorWindows.prepend(
        {state.nextIdentifier++, udid, pageId, title, {700 + offset, 90 + offset}, {800, 600}});
}

bool press(SimulatedMacState& state, const SimulatedNode& node) {
    // Items of the Develop menu react only while it is open, so the caller has to press the menu
    // itself first.
    if (node.insideDevelopMenu && node.press != SimulatedPress::openDevelopMenu && !state.developMenuOpen)
        return false;
    switch (node.press) {
    case SimulatedPress::nothing:
        return false;
    case SimulatedPress::openDevelopMenu:
        state.developMenuOpen = true;
        state.openDeviceMenu.clear();
        return true;
    case SimulatedPress::openDeviceMenu:
        state.openDeviceMenu = node.deviceUdid;
        return true;
    case SimulatedPress::openSubmenu:
        return true;
    case SimulatedPress::openInspector:
        // The page's own device menu must be the open one; a page listed under another device is
        // refused.
        if (state.openDeviceMenu != node.deviceUdid)
            return false;
        // Clearing the open device here leaves node.deviceUdid intact, because the node belongs to
        // the view and not to this state.
        closeMenus(state);
        openInspector(state, node.deviceUdid, node.itemId);
        return true;
    case SimulatedPress::menuCommand:
        closeMenus(state);
        return true;
    case SimulatedPress::closeInspector:
        // Succeeds only if a window was really removed, so closing the same inspector twice fails
        // the second time.
        return state.inspectorWindows.removeIf([&node](const auto& window) { return window.id == node.itemId; }) > 0;
    case SimulatedPress::closeSimulatorWindow:
        if (SimulatedDevice* device = state.device(node.deviceUdid)) {
            device->shownInSimulator = false;
            return true;
        }
        return false;
    }
    return false;
}

// Inspectors have a stacking order to change. Raising another kind of window succeeds without
// changing anything, and an element that is no window fails.
bool raise(SimulatedMacState& state, const SimulatedNode& node) {
    if (node.window != SimulatedWindowKind::inspector)
        return node.window != SimulatedWindowKind::none;
    for (qsizetype i = 0; i < state.inspectorWindows.size(); ++i) {
        if (state.inspectorWindows[i].id == node.itemId)
            state.inspectorWindows.move(i, 0);
    }
    return true;
}

} // namespace

SimulatedAccessibility::SimulatedAccessibility(SimulatedMacStore store) : m_store(std::move(store)) {}

std::shared_ptr<const SimulatedAccessibility::View> SimulatedAccessibility::currentView() const {
    // Fetched before the mutex is taken. The update callbacks below call this function from inside
    // the store, so calling the store with the mutex held would reverse the lock order and could
    // deadlock.
    std::shared_ptr<const SimulatedMacState> state = m_store.current();
    const std::lock_guard<std::mutex> guard(m_viewMutex);
    // States are compared by pointer: the view is rebuilt when the store hands out another state
    // object. The old view stays alive during the rebuild, since the new one is given its desktop.
    if (!m_view || m_view->state != state)
        m_view = std::make_shared<const View>(std::move(state), m_view ? &m_view->desktop : nullptr);
    return m_view;
}

// Expects an element made by elementFor, as the stored object is read as an ElementKey. A null
// element gives an empty key.
QString SimulatedAccessibility::keyOf(const AccessibilityElement& element) {
    if (element.isNull())
        return {};
    return element.objectAs<ElementKey>()->key;
}

// The element holds no pointer into a state, so it can be kept across changes and is looked up
// afresh at each use.
AccessibilityElement SimulatedAccessibility::elementFor(const QString& key) {
    return AccessibilityElement(std::make_shared<const ElementKey>(ElementKey{key}), simulatedElementHash(key));
}

bool SimulatedAccessibility::isProcessTrusted() const {
    try {
        return m_store.current()->accessibilityTrusted;
    } catch (const SimulatedStateError&) {
        return false;
    }
}

bool SimulatedAccessibility::isProcessTrustedWithOptions(bool prompt) {
    try {
        return m_store.update([prompt](SimulatedMacState& state) {
            // Without a prompt this is a plain query. With one, an untrusted process has the
            // prompt counted, and the state's own setting decides whether trust is granted.
            if (state.accessibilityTrusted || !prompt)
                return state.accessibilityTrusted;
            ++state.trustPromptsShown;
            state.accessibilityTrusted = state.grantsTrustWhenPrompted;
            return state.accessibilityTrusted;
        });
    } catch (const SimulatedStateError&) {
        return false;
    }
}

// Needs no trust, unlike reading the element's attributes. Process 512 without a key of its own
// gets "process/512", and so does a process whose state cannot be read.
AccessibilityElement SimulatedAccessibility::applicationElement(qint64 processIdentifier) {
    try {
        const QString key = currentView()->desktop.applicationKey(processIdentifier);
        // Like the platform, a handle is made for any process; one that does not run answers nothing.
        return elementFor(key.isEmpty() ? QStringLiteral("process/") + QString::number(processIdentifier) : key);
    } catch (const SimulatedStateError&) {
        return elementFor(QStringLiteral("process/") + QString::number(processIdentifier));
    }
}

std::optional<AccessibilityValue> SimulatedAccessibility::copyAttributeValue(const AccessibilityElement& element,
                                                                             const QString& attribute) {
    try {
        // Keeps the view alive while the raw node pointer is in use, even if another thread
        // replaces the current view meanwhile.
        const std::shared_ptr<const View> view = currentView();
        if (!view->state->accessibilityTrusted)
            return std::nullopt;
        const SimulatedNode* node = view->desktop.node(keyOf(element));
        return node ? attributeOf(*node, attribute) : std::nullopt;
    } catch (const SimulatedStateError&) {
        return std::nullopt;
    }
}

bool SimulatedAccessibility::setAttributeValue(const AccessibilityElement& element, const QString& attribute,
                                               const AccessibilityValue& value) {
    const QString key = keyOf(element);
    try {
        return m_store.update([&](SimulatedMacState& state) {
            if (!state.accessibilityTrusted)
                return false;
            // The node only describes the element; what changes is found in `state` itself. Under the lock the
            // file stays as `state` was read from it, so the current view is that of `state`.
            const std::shared_ptr<const View> view = currentView();
            const SimulatedNode* node = view->desktop.node(key);
            if (!node)
                return false;
            const WindowGeometry geometry = geometryOf(state, *node);
            if (!geometry.position)
                return false;
            if (attribute == QLatin1String("AXPosition") && std::holds_alternative<Point>(value)) {
                *geometry.position = clampedToSimulatedRange(std::get<Point>(value));
                return true;
            }
            if (attribute == QLatin1String("AXSize") && std::holds_alternative<Size>(value)) {
                const Size size = std::get<Size>(value);
                // Written as a negation so that NaN is refused along with zero and negative sizes.
                if (!(size.width > 0) || !(size.height > 0))
                    return false;
                *geometry.size = clampedToSimulatedRange(size);
                return true;
            }
            return false;
        });
    } catch (const SimulatedStateError&) {
        return false;
    }
}

bool SimulatedAccessibility::performAction(const AccessibilityElement& element, const QString& action) {
    const QString key = keyOf(element);
    try {
        return m_store.update([&](SimulatedMacState& state) {
            if (!state.accessibilityTrusted)
                return false;
            // The node only describes the element; what changes is found in `state` itself. Under the lock the
            // file stays as `state` was read from it, so the current view is that of `state`.
            const std::shared_ptr<const View> view = currentView();
            const SimulatedNode* node = view->desktop.node(key);
            if (!node)
                return false;
            if (action == QLatin1String("AXPress"))
                return press(state, *node);
            // Cancelling from an element inside the Develop menu closes the whole menu, the open
            // device menu included; with the menu already closed it fails.
            if (action == QLatin1String("AXCancel")) {
                if (!node->insideDevelopMenu || !state.developMenuOpen)
                    return false;
                closeMenus(state);
                return true;
            }
            if (action == QLatin1String("AXRaise"))
                return raise(state, *node);
            return false;
        });
    } catch (const SimulatedStateError&) {
        return false;
    }
}

} // namespace sandlark
