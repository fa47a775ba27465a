#include "app/SafariAXInspector.h"

#include "app/WorkspaceAutomationError.h"
#include "core/TextComparison.h"

#include <QStringList>

#include <chrono>

namespace sandlark {

namespace {

using namespace std::chrono_literals;

const QString safariBundleIdentifier = QStringLiteral("com.apple.Safari");
const QString safariApplicationPath = QStringLiteral("/Applications/Safari.app");
const QString developMenuTitle = QStringLiteral("Develop");
constexpr int deviceItemDepthLimit = 5;
constexpr auto menuPause = 120ms;
constexpr auto inspectorPollInterval = 200ms;
constexpr int inspectorPollRounds = 30;
// Real menus are a handful of levels deep; the limit only stops an application whose tree never ends.
constexpr int snapshotDepthLimit = 64;

QString nodeId(const QList<int>& path, const QString& label)
{
    QStringList indices;
    for (int index : path)
        indices.append(QString::number(index));
    return indices.join(QLatin1Char('.')) + QLatin1Char('|') + label;
}

} // namespace

SafariAXInspector::SafariAXInspector(AccessibilityApi& accessibility, ApplicationServices& applications,
                                     ScreenList& screens, Scheduler& scheduler)
    : m_ax(accessibility, applications, screens), m_applications(applications), m_scheduler(scheduler)
{
}

quint64 SafariAXInspector::hashOf(const AccessibilityElement& element) const
{
    return m_ax.accessibility().elementHash(element);
}

bool SafariAXInspector::isAmongInspectorWindows(const AccessibilityElement& window) const
{
    const quint64 hash = hashOf(window);
    for (const AccessibilityElement& candidate : inspectorWindows())
        if (hashOf(candidate) == hash)
            return true;
    return false;
}

bool SafariAXInspector::managedInspectorIsPresent() const
{
    return m_managedInspectorWindow && isAmongInspectorWindows(*m_managedInspectorWindow);
}

Task<void> SafariAXInspector::ensureSafariRunning()
{
    if (!m_applications.runningApplications(safariBundleIdentifier).isEmpty())
        co_return;
    std::optional<QString> failure;
    try {
        co_await m_applications.openApplication(safariApplicationPath, false);
    } catch (const Error& error) {
        failure = error.description();
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (failure)
        throw WorkspaceAutomationError::safariCouldNotLaunch(*failure);
}

void SafariAXInspector::activateSafari()
{
    const QList<RunningApplication> running = m_applications.runningApplications(safariBundleIdentifier);
    if (!running.isEmpty())
        m_applications.activate(running.first(), true);
}

std::optional<AccessibilityElement> SafariAXInspector::safariMenuBar() const
{
    const std::optional<AccessibilityElement> safari = m_ax.application(safariBundleIdentifier);
    if (!safari)
        return std::nullopt;
    return m_ax.element(*safari, QStringLiteral("AXMenuBar"));
}

bool SafariAXInspector::developerFeaturesAvailable() const
{
    const std::optional<AccessibilityElement> menuBar = safariMenuBar();
    if (!menuBar)
        return false;
    for (const AccessibilityElement& item : m_ax.children(*menuBar))
        if (localizedCaseInsensitiveEquals(m_ax.label(item), developMenuTitle))
            return true;
    return false;
}

Task<SafariAXInspector::DeviceMenu> SafariAXInspector::openDeviceMenu(QString deviceName)
{
    if (!m_ax.isProcessTrusted())
        throw WorkspaceAutomationError::accessibilityPermissionMissing();
    const std::optional<AccessibilityElement> menuBar = safariMenuBar();
    if (!menuBar)
        throw WorkspaceAutomationError::developMenuUnavailable();

    std::optional<AccessibilityElement> developItem;
    for (const AccessibilityElement& item : m_ax.children(*menuBar)) {
        if (localizedCaseInsensitiveEquals(m_ax.label(item), developMenuTitle)) {
            developItem = item;
            break;
        }
    }
    if (!developItem)
        throw WorkspaceAutomationError::safariDeveloperFeaturesMissing();

    m_ax.perform(*developItem, QStringLiteral("AXPress"));
    co_await sleepIgnoringCancellation(m_scheduler, menuPause);

    const std::optional<AccessibilityElement> deviceItem = m_ax.firstDescendant(
        *developItem, deviceItemDepthLimit, [this, &deviceName](const AccessibilityElement& element) {
            return localizedCaseInsensitiveContains(m_ax.label(element), deviceName);
        });
    if (!deviceItem) {
        closeMenu(*developItem);
        throw WorkspaceAutomationError::simulatorMenuUnavailable(deviceName);
    }

    m_ax.perform(*deviceItem, QStringLiteral("AXPress"));
    co_await sleepIgnoringCancellation(m_scheduler, menuPause);
    co_return DeviceMenu{*developItem, *deviceItem};
}

void SafariAXInspector::closeMenu(const AccessibilityElement& developItem) const
{
    m_ax.perform(developItem, QStringLiteral("AXCancel"));
}

AccessibilityMenuNode SafariAXInspector::makeNode(const AccessibilityElement& element, const QList<int>& path,
                                                  ElementMap& elementMap, QList<quint64>& ancestors) const
{
    const QString label = m_ax.label(element);
    const QString id = nodeId(path, label);
    elementMap.insert(id, element);

    QList<AccessibilityMenuNode> children;
    if (path.size() < snapshotDepthLimit) {
        ancestors.append(hashOf(element));
        const QList<AccessibilityElement> childElements = m_ax.children(element);
        for (int i = 0; i < childElements.size(); ++i) {
            // An element listed below itself would make the walk endless.
            if (ancestors.contains(hashOf(childElements[i])))
                continue;
            QList<int> childPath = path;
            childPath.append(i);
            children.append(makeNode(childElements[i], childPath, elementMap, ancestors));
        }
        ancestors.removeLast();
    }

    const std::optional<double> enabled = m_ax.number(element, QStringLiteral("AXEnabled"));
    return AccessibilityMenuNode(id, label, enabled ? *enabled != 0 : true, children);
}

AccessibilityMenuNode SafariAXInspector::snapshot(const AccessibilityElement& deviceItem, ElementMap& elementMap) const
{
    QList<quint64> ancestors;
    return makeNode(deviceItem, {}, elementMap, ancestors);
}

Task<QList<SafariTarget>> SafariAXInspector::snapshotTargets(QString deviceName)
{
    const DeviceMenu menu = co_await openDeviceMenu(deviceName);
    ElementMap elements;
    const AccessibilityMenuNode root = snapshot(menu.deviceItem, elements);
    m_targetElements = std::move(elements);
    QList<SafariTarget> targets = SafariMenuTargetParser::targets(root, deviceName);
    closeMenu(menu.developItem);
    co_return targets;
}

QList<AccessibilityElement> SafariAXInspector::inspectorWindows() const
{
    const std::optional<AccessibilityElement> safari = m_ax.application(safariBundleIdentifier);
    if (!safari)
        return {};
    QList<AccessibilityElement> windows;
    for (const AccessibilityElement& window : m_ax.windows(*safari))
        if (m_ax.isWebInspectorWindow(window))
            windows.append(window);
    return windows;
}

Task<AccessibilityElement> SafariAXInspector::waitForInspectorWindow(QSet<quint64> excluding)
{
    for (int round = 0; round < inspectorPollRounds; ++round) {
        for (const AccessibilityElement& window : inspectorWindows())
            if (!excluding.contains(hashOf(window)))
                co_return window;
        co_await sleepIgnoringCancellation(m_scheduler, inspectorPollInterval);
    }
    // Safari may have reused the inspector window that was already open.
    if (m_managedInspectorWindow && isAmongInspectorWindows(*m_managedInspectorWindow))
        co_return *m_managedInspectorWindow;
    throw WorkspaceAutomationError::inspectorWindowUnavailable();
}

Task<void> SafariAXInspector::attach(SafariTarget target, QString deviceName)
{
    QSet<quint64> excluded;
    for (const AccessibilityElement& window : inspectorWindows())
        excluded.insert(hashOf(window));
    const std::optional<AccessibilityElement> previous = m_managedInspectorWindow;

    const DeviceMenu menu = co_await openDeviceMenu(deviceName);
    ElementMap elements;
    snapshot(menu.deviceItem, elements);
    m_targetElements = elements;

    const auto item = elements.constFind(target.id);
    if (item == elements.constEnd()) {
        closeMenu(menu.developItem);
        throw WorkspaceAutomationError::targetUnavailable(target.title);
    }
    // After a successful press Safari closes the menu itself.
    if (!m_ax.perform(*item, QStringLiteral("AXPress"))) {
        closeMenu(menu.developItem);
        throw WorkspaceAutomationError::targetUnavailable(target.title);
    }

    const AccessibilityElement window = co_await waitForInspectorWindow(excluded);
    if (previous && hashOf(*previous) != hashOf(window)) {
        if (const std::optional<AccessibilityElement> closeButton =
                m_ax.element(*previous, QStringLiteral("AXCloseButton")))
            m_ax.perform(*closeButton, QStringLiteral("AXPress"));
    }
    m_managedInspectorWindow = window;
}

} // namespace sandlark
