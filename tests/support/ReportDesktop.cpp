/*
 * Rebuilds in the fakes the desktop that a JSON report describes: its screens, and the windows and
 * menus of Safari and the simulator. The constructor does all the building, with build() turning
 * each node of a tree into an element and application() registering a process with its windows.
 * After that the desktop changes through press handlers, which open inspector windows and close
 * windows by rewriting the window list of the application concerned. These handlers hold a pointer
 * to this object, so it must stay alive and in place for as long as elements may be pressed.
 */
#include "support/ReportDesktop.h"

#include <QJsonArray>

namespace sandlark::testing {

namespace {

// The window list lives in this attribute alone; the handlers and windowsOf() read it anew each
// time, so there is no second copy to keep in step.
const QString windowsAttribute = QStringLiteral("AXWindows");

// Takes the numbers in the order of Rect's fields. Reading past the end of a const QJsonArray
// gives an undefined value, so a missing or short array yields 0 for what is absent.
Rect rectFrom(const QJsonValue& value)
{
    const QJsonArray numbers = value.toArray();
    return Rect{numbers[0].toDouble(), numbers[1].toDouble(), numbers[2].toDouble(), numbers[3].toDouble()};
}

// The leaves below an element: what a device's submenu offers.
void collectLeaves(const FakeAccessibility& desktop, const AccessibilityElement& element,
                   QList<AccessibilityElement>& leaves)
{
    const std::optional<AccessibilityValue> children = desktop.attribute(element, QStringLiteral("AXChildren"));
    const auto* list = children ? std::get_if<QList<AccessibilityElement>>(&*children) : nullptr;
    // An element without children is its own leaf, so the result is never empty.
    if (!list || list->isEmpty()) {
        leaves.append(element);
        return;
    }
    for (const AccessibilityElement& child : *list)
        collectLeaves(desktop, child, leaves);
}

// A missing attribute, or one holding another kind of value, gives an empty list, so callers can
// loop without checking first.
QList<AccessibilityElement> childrenOf(const FakeAccessibility& desktop, const AccessibilityElement& element)
{
    const std::optional<AccessibilityValue> children = desktop.attribute(element, QStringLiteral("AXChildren"));
    const auto* list = children ? std::get_if<QList<AccessibilityElement>>(&*children) : nullptr;
    return list ? *list : QList<AccessibilityElement>();
}

QString titleOf(const FakeAccessibility& desktop, const AccessibilityElement& element)
{
    const std::optional<AccessibilityValue> title = desktop.attribute(element, QStringLiteral("AXTitle"));
    const auto* text = title ? std::get_if<QString>(&*title) : nullptr;
    return text ? *text : QString();
}

} // namespace

ReportDesktop::ReportDesktop(const QJsonObject& report, FakeAccessibility& desktop,
                             FakeApplicationServices& applications, FakeScreenList& screens)
    : m_desktop(desktop)
{
    QList<Screen> shown;
    for (const QJsonValue screen : report.value(QLatin1String("screens")).toArray())
        shown.append(Screen{screen[QLatin1String("name")].toString(), rectFrom(screen[QLatin1String("frame")]),
                            rectFrom(screen[QLatin1String("visibleFrame")])});
    screens.setScreens(shown);
    // The report's first screen becomes the main one; with no screens, the main screen is left as
    // it was.
    if (!shown.isEmpty())
        screens.setMainScreen(shown.first());

    const QJsonObject trees = report.value(QLatin1String("accessibility")).toObject();
    desktop.setTrusted(trees.value(QLatin1String("trusted")).toBool());
    const QJsonObject safari = trees.value(QLatin1String("safari")).toObject();
    // When Safari is not running, m_safari is not set here, and the null element later keeps it
    // out of the running applications and gives safariWindows() an empty list.
    if (safari.value(QLatin1String("running")).toBool()) {
        m_safari = application(safari, safariProcess);
        applications.setApplicationPath(QStringLiteral("com.apple.Safari"), QStringLiteral("/Applications/Safari.app"));
        const AccessibilityElement menuBar = build(safari.value(QLatin1String("menuBar")).toObject());
        desktop.setAttribute(m_safari, QStringLiteral("AXMenuBar"), menuBar);
        // The way to a page is menu bar, "Develop" item, its menu, an entry with a submenu, and
        // then the leaves below that entry, however deeply they are nested.
        for (const AccessibilityElement& item : childrenOf(desktop, menuBar)) {
            if (titleOf(desktop, item) != QLatin1String("Develop"))
                continue;
            for (const AccessibilityElement& menu : childrenOf(desktop, item))
                for (const AccessibilityElement& entry : childrenOf(desktop, menu)) {
                    // An entry without a submenu is a plain command. collectLeaves() would return
                    // the entry itself, and pressing it would open an inspector.
                    if (childrenOf(desktop, entry).isEmpty())
                        continue;
                    QList<AccessibilityElement> pages;
                    collectLeaves(desktop, entry, pages);
                    for (const AccessibilityElement& page : pages)
                        openInspectorOnPress(page);
                }
        }
    }
    const QJsonObject simulator = trees.value(QLatin1String("simulator")).toObject();
    if (simulator.value(QLatin1String("running")).toBool())
        m_simulator = application(simulator, simulatorProcess);
    // Done once both trees are built, since the element being set is what tells that an
    // application runs.
    for (const qint64 process : {safariProcess, simulatorProcess}) {
        const AccessibilityElement running = process == safariProcess ? m_safari : m_simulator;
        if (!running.isNull())
            applications.addRunningApplication(
                {process, process == safariProcess ? QStringLiteral("com.apple.Safari")
                                                   : QStringLiteral("com.apple.iphonesimulator")});
    }
}

// Builds a node and, through recursion, everything below it. What the report leaves out is not set
// as an attribute, rather than given a default, so that a test can tell "not reported" from a real
// value.
AccessibilityElement ReportDesktop::build(const QJsonObject& node)
{
    const AccessibilityElement element = m_desktop.createElement(node.value(QLatin1String("title")).toString(),
                                                                 node.value(QLatin1String("description")).toString());
    for (const auto& [key, attribute] : {std::pair{"role", "AXRole"}, std::pair{"subrole", "AXSubrole"}}) {
        const QString text = node.value(QLatin1String(key)).toString();
        if (!text.isEmpty())
            m_desktop.setAttribute(element, QString::fromLatin1(attribute), text);
    }
    // The flag is stored as a number, 1.0 or 0.0, and only when the report has it.
    if (node.contains(QLatin1String("enabled")))
        m_desktop.setAttribute(element, QStringLiteral("AXEnabled"), node.value(QLatin1String("enabled")).toBool() ? 1.0 : 0.0);
    const QJsonArray position = node.value(QLatin1String("position")).toArray();
    if (position.size() == 2)
        m_desktop.setAttribute(element, QStringLiteral("AXPosition"), Point{position[0].toDouble(), position[1].toDouble()});
    const QJsonArray size = node.value(QLatin1String("size")).toArray();
    if (size.size() == 2)
        m_desktop.setAttribute(element, QStringLiteral("AXSize"), Size{size[0].toDouble(), size[1].toDouble()});
    QList<AccessibilityElement> children;
    for (const QJsonValue child : node.value(QLatin1String("children")).toArray())
        children.append(build(child.toObject()));
    m_desktop.setChildren(element, children);
    return element;
}

AccessibilityElement ReportDesktop::application(const QJsonObject& tree, qint64 process)
{
    const AccessibilityElement element = m_desktop.createElement();
    m_desktop.registerApplication(process, element);
    QList<AccessibilityElement> windows;
    for (const QJsonValue window : tree.value(QLatin1String("windows")).toArray()) {
        const AccessibilityElement built = build(window.toObject());
        // Every reported window gets a close button of its own, reached through the window's
        // attribute and not added to its children.
        const AccessibilityElement closeButton = m_desktop.createElement(QString(), QStringLiteral("close button"));
        m_desktop.setAttribute(built, QStringLiteral("AXCloseButton"), closeButton);
        closeOnPress(closeButton, built);
        windows.append(built);
    }
    m_desktop.setAttribute(element, windowsAttribute, windows);
    return element;
}

void ReportDesktop::openInspectorOnPress(const AccessibilityElement& page)
{
    // The title is read now and copied into the handler, so a later change of the page's title
    // does not reach the inspector's.
    const QString title = titleOf(m_desktop, page);
    m_desktop.setActionHandler(page, QStringLiteral("AXPress"), [this, title] {
        // Each press makes another window; pressing a page twice leaves two inspectors with the
        // same title.
        const AccessibilityElement window = m_desktop.createWindow(
            QStringLiteral("Web Inspector \u2014 ") + title, Point{700, 90}, Size{800, 600});
        const AccessibilityElement closeButton = m_desktop.createElement(QString(), QStringLiteral("close button"));
        m_desktop.setAttribute(window, QStringLiteral("AXCloseButton"), closeButton);
        closeOnPress(closeButton, window);
        // Safari's list is read at the time of the press and the new window put at its end, so
        // windows opened or closed since then are respected.
        m_desktop.setAttribute(m_safari, windowsAttribute, windowsOf(m_safari) + QList<AccessibilityElement>{window});
        return true;
    });
}

void ReportDesktop::closeOnPress(const AccessibilityElement& button, const AccessibilityElement& window)
{
    m_desktop.setActionHandler(button, QStringLiteral("AXPress"), [this, window] {
        // The handler does not know which application owns the window, so it tries both and
        // rewrites only the list that held it.
        for (const AccessibilityElement& owner : {m_safari, m_simulator}) {
            if (owner.isNull())
                continue;
            QList<AccessibilityElement> windows = windowsOf(owner);
            if (windows.removeAll(window) > 0)
                m_desktop.setAttribute(owner, windowsAttribute, windows);
        }
        // Destroyed last, when neither application lists the window any more.
        m_desktop.destroy(window);
        return true;
    });
}

QList<AccessibilityElement> ReportDesktop::windowsOf(const AccessibilityElement& application) const
{
    const std::optional<AccessibilityValue> windows = m_desktop.attribute(application, windowsAttribute);
    const auto* list = windows ? std::get_if<QList<AccessibilityElement>>(&*windows) : nullptr;
    return list ? *list : QList<AccessibilityElement>();
}

QList<AccessibilityElement> ReportDesktop::safariWindows() const
{
    // A null element stands for an application that is not running; it has no attributes to ask
    // for.
    return m_safari.isNull() ? QList<AccessibilityElement>() : windowsOf(m_safari);
}

QList<AccessibilityElement> ReportDesktop::simulatorWindows() const
{
    return m_simulator.isNull() ? QList<AccessibilityElement>() : windowsOf(m_simulator);
}

} // namespace sandlark::testing
