/*
 * Opens a device's submenu in Safari's Develop menu through accessibility calls, reads the pages
 * listed there, presses one and tracks the inspector window that appears. Work starts on the UI
 * thread, which looks up Safari's process and hands it by value to lambdas run on a one-thread
 * pool; the results come back through the awaited tasks. Listing and attaching both go through
 * openDeviceMenu, which presses the Develop item, pauses, presses the device item and pauses
 * again. Page ids are positions in the open menu plus a label, so an attach walks the live menu
 * again and checks the label before pressing. The remembered windows change on the UI thread and
 * are handles that may have gone stale, so presence is checked against Safari's current window
 * list.
 */
#include "app/SafariAXInspector.h"

#include "app/WorkspaceAutomationError.h"
#include "core/DeviceLabelMatch.h"
#include "core/TextComparison.h"

#include <QLoggingCategory>
#include <QStringList>

#include <algorithm>

#include <chrono>

namespace sandlark {

// Two steps of driving the Develop menu follow the design but have not been seen on a Mac yet: the press
// that opens it while Safari stays in the background, and the cancel that closes it, whose result nothing
// else reads. Their results go to this category (off by default: QT_LOGGING_RULES="sandlark.safari.menu=true").
Q_LOGGING_CATEGORY(safariMenuLog, "sandlark.safari.menu", QtWarningMsg)

namespace {

using namespace std::chrono_literals;

const QString safariBundleIdentifier = QStringLiteral("com.apple.Safari");
const QString developMenuTitle = QStringLiteral("Develop");
// Levels below the Develop item that the search for a device item may go down.
constexpr int deviceItemDepthLimit = 5;
constexpr auto inspectorPollInterval = 200ms;
// Thirty rounds with a 200 ms sleep after each give a new window about 6 s, plus the time the
// listings themselves take.
constexpr int inspectorPollRounds = 30;
// Real menus are a handful of levels deep; the limit only stops an application whose tree never ends.
constexpr int snapshotDepthLimit = 64;

// A step that read nothing may have met a permission withdrawn meanwhile: that is the error to report then.
WorkspaceAutomationError unlessUntrusted(const AXSupport& ax, WorkspaceAutomationError error)
{
    // Trust is asked for again at the moment of failure, because the check at the start of
    // openDeviceMenu may be out of date by then.
    return WorkspaceAutomationError::unlessUntrusted(ax.isProcessTrusted(), std::move(error));
}

// Joins the child indices with dots and puts the label after a bar: path {0, 2} and label
// "Example" give "0.2|Example". The device item itself has an empty path and gives "|Example".
// itemAt takes this format apart again, so the two must change together.
QString nodeId(const QList<int>& path, const QString& label)
{
    QStringList indices;
    for (int index : path)
        indices.append(QString::number(index));
    return indices.join(QLatin1Char('.')) + QLatin1Char('|') + label;
}

} // namespace

SafariAXInspector::SafariAXInspector(AccessibilityApi& accessibility, ApplicationServices& applications,
                                     ScreenList& screens, Scheduler& scheduler, MenuPauses menuPauses)
    : m_ax(accessibility, applications, screens), m_applications(applications), m_scheduler(scheduler),
      m_menuPauses(menuPauses)
{
    // One accessibility conversation with Safari at a time, as the menu it drives is one.
    m_worker.setMaxThreadCount(1);
}

// Takes the first running instance, or none when Safari is not running. Callers evaluate it in the
// lambda's capture list, so the lookup happens on the UI thread and the worker gets a plain
// number.
std::optional<qint64> SafariAXInspector::safariProcess() const
{
    const QList<RunningApplication> running = m_applications.runningApplications(safariBundleIdentifier);
    if (running.isEmpty())
        return std::nullopt;
    return running.first().processIdentifier;
}

// With no window remembered the answer is false without a trip to the worker.
Task<bool> SafariAXInspector::managedInspectorIsPresent()
{
    const bool present = co_await isPresent(m_managedInspectorWindow);
    co_return present;
}

// Gives the remembered handle without asking Safari, so the window may be closed by now;
// inspectorIsPresentFor is the call that checks.
std::optional<AccessibilityElement> SafariAXInspector::inspectorWindowFor(const QString& deviceName) const
{
    const auto found = m_deviceInspectorWindows.constFind(deviceName);
    if (found == m_deviceInspectorWindows.cend())
        return std::nullopt;
    return found.value();
}

Task<bool> SafariAXInspector::inspectorIsPresentFor(QString deviceName)
{
    const bool present = co_await isPresent(inspectorWindowFor(deviceName));
    co_return present;
}

// An empty list of names keeps no device's window, so every remembered device inspector is closed
// and forgotten.
Task<void> SafariAXInspector::closeInspectorsExcept(QStringList deviceNames)
{
    QList<AccessibilityElement> others;
    for (auto entry = m_deviceInspectorWindows.cbegin(); entry != m_deviceInspectorWindows.cend(); ++entry) {
        if (!deviceNames.contains(entry.key()))
            others.append(entry.value());
    }
    if (others.isEmpty())
        co_return;
    // Forgotten before the worker closes them: nothing reads them as the devices' meanwhile.
    m_deviceInspectorWindows.removeIf([&deviceNames](QHash<QString, AccessibilityElement>::iterator entry) {
        return !deviceNames.contains(entry.key());
    });
    // The managed window is usually also some device's window. It is forgotten only when it is
    // among those about to be closed, so that managedInspectorWindow() does not hand out a window
    // that is going away.
    if (m_managedInspectorWindow && others.contains(*m_managedInspectorWindow))
        m_managedInspectorWindow.reset();
    auto close = [this, others, safari = safariProcess()] {
        // Only the windows Safari still lists as inspectors: one the user closed already is left alone.
        const QList<AccessibilityElement> open = inspectorWindows(safari);
        for (const AccessibilityElement& window : others) {
            if (open.contains(window))
                closeWindow(window);
        }
    };
    co_await runInBackground(m_scheduler, std::move(close), &m_worker);
}

// Compares the handle with a fresh list of Safari's inspector windows, so a window the user
// closed, or a Safari that has quit, gives false.
Task<bool> SafariAXInspector::isPresent(std::optional<AccessibilityElement> window)
{
    if (!window)
        co_return false;
    const QList<AccessibilityElement> windows = co_await inspectorWindowsInBackground();
    co_return windows.contains(*window);
}

// True means that this call launched Safari, false that it was running already. A missing
// application and a failed launch both surface as safariCouldNotLaunch.
Task<bool> SafariAXInspector::ensureSafariRunning()
{
    if (safariProcess())
        co_return false;
    // Where Safari is installed is the system's to say: it has moved before.
    const std::optional<QString> path = m_applications.applicationPath(safariBundleIdentifier);
    if (!path)
        throw WorkspaceAutomationError::safariCouldNotLaunch(
            QStringLiteral("No application with the identifier %1 is installed.").arg(safariBundleIdentifier));
    // Either kind of exception is reduced to its text here, so that one throw after the handlers
    // covers both.
    std::optional<QString> failure;
    try {
        co_await m_applications.openApplication(*path, false);
    } catch (const Error& error) {
        failure = error.description();
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (failure)
        throw WorkspaceAutomationError::safariCouldNotLaunch(*failure);
    co_return true;
}

// Does nothing when Safari is not running; launching it is left to ensureSafariRunning.
void SafariAXInspector::activateSafari()
{
    const QList<RunningApplication> running = m_applications.runningApplications(safariBundleIdentifier);
    if (!running.isEmpty())
        m_applications.activate(running.first(), true);
}

// No process, a null application element and an unreadable menu bar all give none.
// pressDevelopItem reports each of them as noMenuBar.
std::optional<AccessibilityElement> SafariAXInspector::menuBarOf(std::optional<qint64> safari) const
{
    if (!safari)
        return std::nullopt;
    const AccessibilityElement application = m_ax.accessibility().applicationElement(*safari);
    if (application.isNull())
        return std::nullopt;
    return m_ax.element(application, QStringLiteral("AXMenuBar"));
}

// Looks only at the direct children of the menu bar and returns the first whose label matches,
// ignoring case.
std::optional<AccessibilityElement> SafariAXInspector::developItemIn(const AccessibilityElement& menuBar) const
{
    for (const AccessibilityElement& item : m_ax.children(menuBar))
        if (localizedCaseInsensitiveEquals(m_ax.label(item), developMenuTitle))
            return item;
    return std::nullopt;
}

// Reads the menu bar without pressing anything, so no menu opens. False also covers a Safari that
// is not running or whose menu bar cannot be read.
Task<bool> SafariAXInspector::developerFeaturesAvailable()
{
    auto work = [this, safari = safariProcess()] {
        const std::optional<AccessibilityElement> menuBar = menuBarOf(safari);
        return menuBar && developItemIn(*menuBar).has_value();
    };
    const bool available = co_await runInBackground(m_scheduler, std::move(work), &m_worker);
    co_return available;
}

// The state tells openDeviceMenu which error to throw. It is `opened` even when the press reports
// failure: whether the menu really shows the device is settled by the looks and the search that
// follow.
SafariAXInspector::DevelopItem SafariAXInspector::pressDevelopItem(std::optional<qint64> safari) const
{
    const std::optional<AccessibilityElement> menuBar = menuBarOf(safari);
    if (!menuBar)
        return {DevelopMenuState::noMenuBar, {}, std::nullopt};
    const std::optional<AccessibilityElement> developItem = developItemIn(*menuBar);
    if (!developItem)
        return {DevelopMenuState::noDevelopItem, {}, std::nullopt};
    const bool pressed = m_ax.perform(*developItem, QStringLiteral("AXPress"));
    // The reads below are further calls to Safari made just for the log line, so they are skipped
    // unless the category is enabled.
    if (safariMenuLog().isInfoEnabled()) {
        const AccessibilityElement application = m_ax.accessibility().applicationElement(*safari);
        const std::optional<double> frontmost = m_ax.number(application, QStringLiteral("AXFrontmost"));
        const QList<AccessibilityElement> menus = m_ax.children(*developItem);
        qCInfo(safariMenuLog).nospace() << "Develop pressed: " << (pressed ? "done" : "failed") << "; Safari "
                                        << (!frontmost ? "frontmost unknown" : *frontmost != 0 ? "frontmost" : "in the background")
                                        << "; the menu lists "
                                        << (menus.isEmpty() ? 0 : m_ax.children(menus.first()).size()) << " items";
    }
    return {DevelopMenuState::opened, *developItem, std::nullopt};
}

std::optional<AccessibilityElement> SafariAXInspector::deviceItemIn(const AccessibilityElement& developItem,
                                                                    const QString& deviceName) const
{
    // The device item is an item of the Develop menu: the pages in other devices' submenus are never read.
    // Of the items that hold the name, the closest: "iPhone 16" is also in "iPhone 16 Pro".
    QStringList labels;
    // The predicate collects the label of each element it accepts, and the index chosen from
    // `labels` is then used on `items`. That holds only while shallowestMatches returns every
    // accepted element in the order it asked about them.
    const QList<AccessibilityElement> items = m_ax.shallowestMatches(
        developItem, deviceItemDepthLimit, [this, &deviceName, &labels](const AccessibilityElement& element) {
            const QString label = m_ax.label(element);
            const bool holdsName = localizedCaseInsensitiveContains(label, deviceName);
            if (holdsName)
                labels.append(label);
            return holdsName;
        });
    // For the name "iPhone 16" and the labels "iPhone 16 Pro" and "iPhone 16", the index is 1, and
    // items[1] is the device item.
    const std::optional<qsizetype> closest = closestDeviceLabel(labels, deviceName);
    if (!closest)
        return std::nullopt;
    return items[*closest];
}

// None means that no item matched, not that the press failed: the press result is not looked at.
// openDeviceMenu turns none into simulatorMenuUnavailable, and by then the menu has been told to
// close.
std::optional<AccessibilityElement> SafariAXInspector::pressDeviceItem(const AccessibilityElement& developItem,
                                                                       const QString& deviceName,
                                                                       std::optional<AccessibilityElement> found) const
{
    const std::optional<AccessibilityElement> deviceItem = found ? found : deviceItemIn(developItem, deviceName);
    if (!deviceItem) {
        closeMenu(developItem);
        return std::nullopt;
    }
    m_ax.perform(*deviceItem, QStringLiteral("AXPress"));
    return deviceItem;
}

// A list that is set holds exactly the device item, which lets openDeviceMenu take first() as the
// item to press without a check for an empty list.
SafariAXInspector::MenuShown SafariAXInspector::deviceItemShown(const AccessibilityElement& developItem,
                                                                 const QString& deviceName) const
{
    const std::optional<AccessibilityElement> deviceItem = deviceItemIn(developItem, deviceName);
    if (!deviceItem)
        return std::nullopt;
    return QList<AccessibilityElement>{*deviceItem};
}

// Flattens the submenu for comparison: a menu M with items A and B gives {M, A, B}, so an item
// added, removed or moved between two looks makes them differ. A submenu that has no items yet
// counts as not shown.
SafariAXInspector::MenuShown SafariAXInspector::deviceMenuShown(const AccessibilityElement& deviceItem) const
{
    // The submenu and its items: what the snapshot and the press read next.
    QList<AccessibilityElement> seen;
    bool items = false;
    for (const AccessibilityElement& menu : m_ax.children(deviceItem)) {
        seen.append(menu);
        for (const AccessibilityElement& item : m_ax.children(menu)) {
            seen.append(item);
            items = true;
        }
    }
    if (!items)
        return std::nullopt;
    return seen;
}

// Alternates short sleeps with looks on the worker until two looks agree or the bound is reached.
// If the look at the press already shows the menu and the look 20 ms later is equal, `next` runs
// in that first trip. If the menu shows nothing and looks take no time, they come at 20, 40, 60,
// 80, 100 and 120 ms, and the last one runs `next` anyway. With fixed pauses there is a single
// sleep of 120 ms and no look.
template <typename Next>
Task<std::invoke_result_t<Next&, const SafariAXInspector::MenuShown&>>
SafariAXInspector::pauseThen(MenuLook look, MenuShown shownAtPress, Next next)
{
    using Result = std::invoke_result_t<Next&, const MenuShown&>;
    const bool early = m_menuPauses == MenuPauses::endEarly;
    // The early end never waits past the fixed pause, and the fixed pause stays its bound: the menu of a
    // slow Safari gets as long to show what was pressed open as without the early end.
    const Scheduler::TimePoint end = m_scheduler.now() + menuPauseLength;
    MenuShown last = std::move(shownAtPress);
    const Scheduler::Duration settle = std::chrono::duration_cast<Scheduler::Duration>(menuSettleInterval);
    for (;;) {
        const Scheduler::Duration left = end - m_scheduler.now();
        // The sleep that runs to the bound is the last, however early its timer fires.
        const bool over = !early || left <= settle;
        // A slow look can use up the rest of the pause. Then `left` is zero or negative, `over` is
        // true, and one last round runs without a sleep.
        if (left > Scheduler::Duration::zero())
            co_await sleepIgnoringCancellation(m_scheduler, over ? left : settle);
        // A look, and when it agrees with the one before (or the pause is over) the next step at once.
        auto round = [look, next, last, over, early]() mutable {
            MenuShown seen = early ? look() : std::nullopt;
            // The outer optional tells whether `next` ran. Result can itself be an optional, as
            // for the read in openDeviceMenu, and an empty one must still end the loop.
            std::optional<Result> result;
            // Two looks that both show nothing do not count as agreement; otherwise a menu that is
            // slow to appear would end the pause after the first sleep. At the bound `next` runs
            // with whatever was seen, possibly none.
            if (over || (seen && last && *seen == *last))
                result.emplace(next(seen));
            return std::make_pair(std::move(seen), std::move(result));
        };
        auto [seen, result] = co_await runInBackground(m_scheduler, std::move(round), &m_worker);
        if (result)
            co_return std::move(*result);
        // An empty look replaces the previous one too, so a menu that disappears again needs two
        // new equal looks.
        last = std::move(seen);
    }
}

// Press Develop, pause, press the device item, pause, then read what `then` asks for. Except with
// snapshotAndClose the menu is still open on return, and the caller must press an item in it or
// close it.
Task<SafariAXInspector::OpenedMenu> SafariAXInspector::openDeviceMenu(QString deviceName, ThenRead then)
{
    // Checked before the first press, so that a missing permission is not reported as a missing
    // menu.
    if (!m_ax.isProcessTrusted())
        throw WorkspaceAutomationError::accessibilityPermissionMissing();

    // With the early end each press takes the pause's first look in the same trip to the worker.
    const bool look = m_menuPauses == MenuPauses::endEarly;
    auto openDevelop = [this, safari = safariProcess(), deviceName, look] {
        DevelopItem develop = pressDevelopItem(safari);
        if (look && develop.state == DevelopMenuState::opened)
            develop.shown = deviceItemShown(develop.item, deviceName);
        return develop;
    };
    DevelopItem develop = co_await runInBackground(m_scheduler, std::move(openDevelop), &m_worker);
    if (develop.state == DevelopMenuState::noMenuBar)
        throw unlessUntrusted(m_ax, WorkspaceAutomationError::developMenuUnavailable());
    if (develop.state == DevelopMenuState::noDevelopItem)
        throw unlessUntrusted(m_ax, WorkspaceAutomationError::safariDeveloperFeaturesMissing());
    MenuLook developShown = [this, developItem = develop.item, deviceName] {
        return deviceItemShown(developItem, deviceName);
    };
    // The device item that the last look found is the one pressed: the menu is not searched again.
    auto openDevice = [this, developItem = develop.item, deviceName, look](const MenuShown& seen) {
        // None here, from fixed pauses or from a pause that ran out, makes pressDeviceItem search
        // the menu itself, which gives the device one more chance to be found.
        const std::optional<AccessibilityElement> found =
            seen ? std::optional<AccessibilityElement>(seen->first()) : std::nullopt;
        DeviceItem device{pressDeviceItem(developItem, deviceName, found), std::nullopt};
        if (look && device.item)
            device.shown = deviceMenuShown(*device.item);
        return device;
    };
    DeviceItem device = co_await pauseThen(std::move(developShown), std::move(develop.shown), std::move(openDevice));
    if (!device.item)
        throw unlessUntrusted(m_ax, WorkspaceAutomationError::simulatorMenuUnavailable(deviceName));
    const DeviceMenu menu{develop.item, *device.item};
    MenuLook deviceShown = [this, deviceItem = *device.item] { return deviceMenuShown(deviceItem); };
    auto read = [this, menu, then](const MenuShown&) {
        std::optional<AccessibilityMenuNode> root;
        if (then != ThenRead::nothing)
            root = snapshot(menu.deviceItem);
        // The close has to follow the snapshot, which reads its labels and children from the live
        // menu.
        if (then == ThenRead::snapshotAndClose)
            closeMenu(menu.developItem);
        return root;
    };
    std::optional<AccessibilityMenuNode> root =
        co_await pauseThen(std::move(deviceShown), std::move(device.shown), std::move(read));
    co_return OpenedMenu{menu, std::move(root)};
}

void SafariAXInspector::closeMenu(const AccessibilityElement& developItem) const
{
    // Whether a cancel on the menu-bar item closes the menu on every macOS is not known: its result is noted.
    const bool cancelled = m_ax.perform(developItem, QStringLiteral("AXCancel"));
    qCInfo(safariMenuLog) << "Develop menu closed with AXCancel:" << (cancelled ? "done" : "failed");
}

// A window without a readable close button is left as it is, and the result of the press is not
// reported to the caller.
void SafariAXInspector::closeWindow(const AccessibilityElement& window) const
{
    if (const std::optional<AccessibilityElement> closeButton = m_ax.element(window, QStringLiteral("AXCloseButton")))
        m_ax.perform(*closeButton, QStringLiteral("AXPress"));
}

// Builds the tree depth first. `path` holds the child indices from the device item down to this
// element, and `ancestors` the elements above it; the list is shared by the whole walk, so each
// call must leave it as it found it.
AccessibilityMenuNode SafariAXInspector::makeNode(const AccessibilityElement& element, const QList<int>& path,
                                                  QList<AccessibilityElement>& ancestors) const
{
    const QString label = m_ax.label(element);
    const QString id = nodeId(path, label);

    QList<AccessibilityMenuNode> children;
    // Children are read while the path has fewer than 64 steps, so an id has at most 64; itemAt
    // refuses longer ones by the same limit.
    if (path.size() < snapshotDepthLimit) {
        ancestors.append(element);
        const QList<AccessibilityElement> childElements = m_ax.children(element);
        for (int i = 0; i < childElements.size(); ++i) {
            // An element listed below itself would make the walk endless.
            if (ancestors.contains(childElements[i]))
                continue;
            // `i` counts skipped children as well. The indices thus stay positions in the full
            // child list, which is what itemAt indexes into.
            QList<int> childPath = path;
            childPath.append(i);
            children.append(makeNode(childElements[i], childPath, ancestors));
        }
        // Removed again so that only the chain above an element is tested: an element listed in
        // two separate branches is walked in both.
        ancestors.removeLast();
    }

    // An element whose enabled state cannot be read counts as enabled.
    const std::optional<double> enabled = m_ax.number(element, QStringLiteral("AXEnabled"));
    return AccessibilityMenuNode(id, label, enabled ? *enabled != 0 : true, children);
}

AccessibilityMenuNode SafariAXInspector::snapshot(const AccessibilityElement& deviceItem) const
{
    QList<AccessibilityElement> ancestors;
    return makeNode(deviceItem, {}, ancestors);
}

// For "0.2|Example" it goes to child 0 of the device item, then to child 2 of that, and returns it
// if its label is "Example". An id without a bar, a step that is not a valid index and a changed
// label all give none.
std::optional<AccessibilityElement> SafariAXInspector::itemAt(const AccessibilityElement& deviceItem,
                                                              const QString& id) const
{
    // The first bar is the separator, since the path holds only digits and dots; a label may
    // contain bars of its own.
    const qsizetype bar = id.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return std::nullopt;
    const QStringView indices = QStringView(id).left(bar);
    // Splitting an empty path would yield one empty step, which is not a number. The empty list
    // lets "|label" name the device item itself.
    const QList<QStringView> steps = indices.isEmpty() ? QList<QStringView>() : indices.split(QLatin1Char('.'));
    if (steps.size() > snapshotDepthLimit)
        return std::nullopt;
    AccessibilityElement element = deviceItem;
    QList<AccessibilityElement> ancestors;
    for (const QStringView step : steps) {
        bool isNumber = false;
        const int index = step.toInt(&isNumber);
        ancestors.append(element);
        const QList<AccessibilityElement> children = m_ax.children(element);
        // As in the snapshot, an element listed below itself is not followed.
        if (!isNumber || index < 0 || index >= children.size() || ancestors.contains(children[index]))
            return std::nullopt;
        element = children[index];
    }
    // The menu may have changed since the snapshot. Comparing the label keeps a press from landing
    // on a different page that has moved to the same position.
    if (m_ax.label(element) != QStringView(id).mid(bar + 1))
        return std::nullopt;
    return element;
}

// The menu has been told to close before the tree is parsed; the parser works on the copied nodes
// alone. The snapshot can be dereferenced because this mode fills it in whenever openDeviceMenu
// returns.
Task<QList<SafariTarget>> SafariAXInspector::snapshotTargets(QString deviceName)
{
    const OpenedMenu opened = co_await openDeviceMenu(deviceName, ThenRead::snapshotAndClose);
    co_return SafariMenuTargetParser::targets(*opened.snapshot, deviceName);
}

// No process or a null application element gives an empty list, the same answer as a Safari with
// no inspector open.
QList<AccessibilityElement> SafariAXInspector::inspectorWindows(std::optional<qint64> safari) const
{
    if (!safari)
        return {};
    const AccessibilityElement application = m_ax.accessibility().applicationElement(*safari);
    if (application.isNull())
        return {};
    QList<AccessibilityElement> windows;
    for (const AccessibilityElement& window : m_ax.windows(application))
        if (m_ax.isWebInspectorWindow(window))
            windows.append(window);
    return windows;
}

// The process is looked up on each call, so a wait that spans several rounds notices when Safari
// quits or restarts.
Task<QList<AccessibilityElement>> SafariAXInspector::inspectorWindowsInBackground()
{
    auto read = [this, safari = safariProcess()] { return inspectorWindows(safari); };
    QList<AccessibilityElement> windows = co_await runInBackground(m_scheduler, std::move(read), &m_worker);
    co_return windows;
}

// Returns the first listed window that is not in `excluding`, the windows open before the press.
// Round 0 uses the list made with the press and needs no trip to the worker; later rounds list the
// windows anew.
Task<AccessibilityElement> SafariAXInspector::waitForInspectorWindow(QList<AccessibilityElement> excluding,
                                                                     std::optional<AccessibilityElement> previous,
                                                                     QList<AccessibilityElement> listedAtPress)
{
    QList<AccessibilityElement> windows = std::move(listedAtPress);
    for (int round = 0; round < inspectorPollRounds; ++round) {
        if (round > 0)
            windows = co_await inspectorWindowsInBackground();
        for (const AccessibilityElement& window : windows)
            if (!excluding.contains(window))
                co_return window;
        co_await sleepIgnoringCancellation(m_scheduler, inspectorPollInterval);
    }
    // Safari may have reused the inspector window that was already open.
    const bool reused = co_await isPresent(previous);
    if (reused)
        co_return *previous;
    throw unlessUntrusted(m_ax, WorkspaceAutomationError::inspectorWindowUnavailable());
}

// The menu stays open between the two calls, because openInspector finds the page by its position
// in it. openInspector also takes care of closing it when the page cannot be pressed.
Task<void> SafariAXInspector::attach(SafariTarget target, QString deviceName)
{
    const OpenedMenu opened = co_await openDeviceMenu(deviceName, ThenRead::nothing);
    co_await openInspector(opened.menu, std::move(target), deviceName);
}

// `choose` runs while the menu is open, so the ids it picks from still match the live items. With
// no choice, or after a cancellation, in which case `choose` is not called, the menu is closed and
// the targets are returned all the same.
Task<QList<SafariTarget>> SafariAXInspector::snapshotThenAttach(QString deviceName, SafariTargetChoice choose)
{
    const OpenedMenu opened = co_await openDeviceMenu(deviceName, ThenRead::snapshot);
    const DeviceMenu menu = opened.menu;
    QList<SafariTarget> targets = SafariMenuTargetParser::targets(*opened.snapshot, deviceName);
    const bool cancelled = co_await isCancelled();
    const std::optional<SafariTarget> chosen = cancelled ? std::nullopt : choose(targets);
    if (!chosen) {
        co_await closeMenuInBackground(menu.developItem);
        co_return targets;
    }
    co_await openInspector(menu, *chosen, deviceName);
    co_return targets;
}

// The element is taken by value, so it outlives the caller's copy while the worker runs.
Task<void> SafariAXInspector::closeMenuInBackground(AccessibilityElement developItem)
{
    auto close = [this, developItem] { closeMenu(developItem); };
    co_await runInBackground(m_scheduler, std::move(close), &m_worker);
}

// Nothing is recorded until a window has been found: when the press or the wait throws, the device
// keeps its earlier inspector, both on screen and in the hash.
Task<void> SafariAXInspector::openInspector(DeviceMenu menu, SafariTarget target, QString deviceName)
{
    const std::optional<AccessibilityElement> previous = inspectorWindowFor(deviceName);
    // Notes the inspector windows open before the press, finds the target's item again and presses it, then
    // lists the windows again for the wait's first round; not pressed when the item is gone or refuses the press.
    struct Press {
        bool pressed = false;
        QList<AccessibilityElement> before;
        QList<AccessibilityElement> after;
    };
    auto press = [this, menu, id = target.id, safari = safariProcess()] {
        Press result;
        // Must come before the press. A new window that was already in this list would be excluded
        // by the wait and not be recognised as new.
        result.before = inspectorWindows(safari);
        const std::optional<AccessibilityElement> item = itemAt(menu.deviceItem, id);
        // After a successful press Safari closes the menu itself.
        result.pressed = item && m_ax.perform(*item, QStringLiteral("AXPress"));
        if (result.pressed)
            result.after = inspectorWindows(safari);
        else
            closeMenu(menu.developItem);
        return result;
    };
    Press pressed = co_await runInBackground(m_scheduler, std::move(press), &m_worker);
    if (!pressed.pressed)
        throw unlessUntrusted(m_ax, WorkspaceAutomationError::targetUnavailable(target.title));

    const AccessibilityElement window =
        co_await waitForInspectorWindow(std::move(pressed.before), previous, std::move(pressed.after));
    // The old window is closed only now that its replacement exists. When Safari reused it, both
    // handles are equal and it must stay open.
    if (previous && *previous != window) {
        auto close = [this, previous = *previous] { closeWindow(previous); };
        co_await runInBackground(m_scheduler, std::move(close), &m_worker);
    }
    m_managedInspectorWindow = window;
    // One window is one page's inspector: no other device keeps it.
    m_deviceInspectorWindows.removeIf(
        [&window](QHash<QString, AccessibilityElement>::iterator entry) { return entry.value() == window; });
    // Replaces the device's earlier entry, if it has one.
    m_deviceInspectorWindows.insert(deviceName, window);
}

} // namespace sandlark
