/*
 * Lays out the control, simulator and inspector windows together and later puts them back. A
 * tiling looks up the simulator windows in a worker job, computes the frames and moves the control
 * window in the coroutine, then moves the other windows in a second job. The frame a window had
 * before its first move is kept across further tilings until restore() uses it. m_restoreCount
 * lets a tiling notice a restore that came while it waited, and m_savedAXFrames is touched by
 * worker jobs only, which run one at a time.
 */
#include "app/AXWorkspaceArranger.h"

#include "app/WorkspaceAutomationError.h"
#include "core/DeviceLabelMatch.h"
#include "core/DeviceRowLayout.h"
#include "platform/ScreenSnapshot.h"

namespace sandlark {

namespace {

const QString simulatorBundleIdentifier = QStringLiteral("com.apple.iphonesimulator");
constexpr double columnGap = 8;

} // namespace

AXWorkspaceArranger::AXWorkspaceArranger(AccessibilityApi& accessibility, ApplicationServices& applications,
                                         ScreenList& screens, Scheduler& scheduler)
    : m_accessibility(accessibility), m_applications(applications), m_screens(screens), m_scheduler(scheduler)
{
    // One job at a time, in order: a restore must not overtake the tiling before it.
    m_worker.setMaxThreadCount(1);
}

// The job holds a plain `this`, so the arranger and the interfaces it refers to must exist for as
// long as a job runs.
template <typename Work> auto AXWorkspaceArranger::onWorker(Work work)
{
    // The screens are captured here, before the job is queued, so the worker does not read
    // m_screens and all frames in one job are flipped by the same height. The lambda is mutable
    // because AXSupport takes its screen list by non-const reference.
    auto job = [this, screens = ScreenSnapshot(m_screens), work = std::move(work)]() mutable {
        const AXSupport ax(m_accessibility, m_applications, screens);
        return work(ax);
    };
    return runInBackground(m_scheduler, std::move(job), &m_worker);
}

std::optional<qint64> AXWorkspaceArranger::simulatorProcess() const
{
    const QList<RunningApplication> running = m_applications.runningApplications(simulatorBundleIdentifier);
    if (running.isEmpty())
        return std::nullopt;
    return running.first().processIdentifier;
}

std::optional<AccessibilityElement> AXWorkspaceArranger::simulatorWindow(const AXSupport& ax,
                                                                         std::optional<qint64> simulator,
                                                                         const QString& deviceName) const
{
    if (!simulator)
        return std::nullopt;
    const AccessibilityElement application = m_accessibility.applicationElement(*simulator);
    if (application.isNull())
        return std::nullopt;
    // The closest title that holds the name: "iPhone 16" is also in "iPhone 16 Pro – iOS 18.2".
    const QList<AccessibilityElement> shown = ax.windows(application);
    // Holds one title per window, empty ones included, so that an index into the titles is also an
    // index into the windows.
    QStringList titles;
    for (const AccessibilityElement& window : shown)
        titles.append(ax.label(window));
    if (const std::optional<qsizetype> closest = closestDeviceLabel(titles, deviceName))
        return shown[*closest];
    // No title fits the name, so the first window stands in, taken from a fresh read of the list.
    const QList<AccessibilityElement> windows = ax.windows(application);
    if (windows.isEmpty())
        return std::nullopt;
    return windows.first();
}

// Prefers the control window's own screen, then the main screen, then the first one listed.
// Without any screen the tilings end quietly instead of throwing.
std::optional<Screen> AXWorkspaceArranger::screenFor(const HostWindow* controlWindow) const
{
    if (controlWindow) {
        if (std::optional<Screen> screen = controlWindow->screen())
            return screen;
    }
    if (std::optional<Screen> screen = m_screens.mainScreen())
        return screen;
    const QList<Screen> screens = m_screens.screens();
    if (screens.isEmpty())
        return std::nullopt;
    return screens.first();
}

Task<void> AXWorkspaceArranger::tile(std::shared_ptr<HostWindow> controlWindow, QString simulatorDeviceName,
                                     std::optional<AccessibilityElement> inspectorWindow, ColumnRatios ratios)
{
    if (!m_accessibility.isProcessTrusted())
        throw WorkspaceAutomationError::accessibilityPermissionMissing();
    // restore() raises this count. If it was 3 here and is 4 after the search, a restore came in
    // between, and going on would move windows that the user has just had put back.
    const quint64 restoresBefore = m_restoreCount;
    // simulatorProcess() runs while the lambda is being made, so the worker gets only the process
    // number and does not query the running applications.
    auto find = [this, simulator = simulatorProcess(), simulatorDeviceName](const AXSupport& ax) {
        return simulatorWindow(ax, simulator, simulatorDeviceName);
    };
    const std::optional<AccessibilityElement> simulator = co_await onWorker(std::move(find));
    const bool cancelled = co_await isCancelled();
    if (cancelled || m_restoreCount != restoresBefore)
        co_return;
    // Trust is asked for again because it may have been withdrawn during the search, which can
    // also leave the window unfound.
    if (!simulator)
        throw WorkspaceAutomationError::unlessUntrusted(
            m_accessibility.isProcessTrusted(),
            WorkspaceAutomationError::simulatorWindowUnavailable(simulatorDeviceName));
    if (!inspectorWindow)
        throw WorkspaceAutomationError::inspectorWindowUnavailable();
    const std::optional<Screen> screen = screenFor(controlWindow.get());
    if (!screen)
        co_return;

    // The layout is not told whether there is a control window, so on the same screen the other
    // two get the same frames without one.
    const WorkspaceFrames frames = WorkspaceLayout::frames(screen->visibleFrame, ratios, columnGap);
    if (controlWindow) {
        // Must come before setFrame(), or the tiled frame would be saved as the one to go back to.
        saveControlFrameIfNeeded(controlWindow);
        controlWindow->setFrame(frames.controls, true);
    }
    const QList<WindowFrame> moves{{*simulator, frames.simulator}, {*inspectorWindow, frames.inspector}};
    auto move = [this, moves](const AXSupport& ax) { moveWindows(ax, moves); };
    co_await onWorker(std::move(move));
}

std::vector<Rect> AXWorkspaceArranger::screensFor(const HostWindow* controlWindow) const
{
    const std::optional<Screen> first = screenFor(controlWindow);
    if (!first)
        return {};
    std::vector<Rect> frames{first->visibleFrame};
    for (const Screen& screen : m_screens.screens()) {
        // Screens are told apart by their full frame, so one that mirrors the first is passed
        // over. The break keeps the result to two screens at most, even if more are connected.
        if (screen.frame != first->frame) {
            frames.push_back(screen.visibleFrame);
            break;
        }
    }
    return frames;
}

QList<std::optional<AXWorkspaceArranger::WindowFrame>>
AXWorkspaceArranger::simulatorWindows(const AXSupport& ax, std::optional<qint64> simulator,
                                      const QStringList& deviceNames) const
{
    // One entry per device name, in the same order; an entry stays empty when its device has no
    // usable window.
    QList<std::optional<WindowFrame>> found(deviceNames.size());
    if (!simulator)
        return found;
    const AccessibilityElement application = m_accessibility.applicationElement(*simulator);
    if (application.isNull())
        return found;
    const QList<AccessibilityElement> shown = ax.windows(application);
    QStringList titles;
    for (const AccessibilityElement& window : shown)
        titles.append(ax.label(window));
    QList<std::optional<qsizetype>> chosen = distinctDeviceLabels(titles, deviceNames);
    // As tile() does, a device whose name no title holds gets the first window: here the first no other took.
    for (std::optional<qsizetype>& window : chosen) {
        // The list is searched while it is being filled, so a window given to one device is taken
        // for the next. With three windows and the choices 1, none, none, the second device gets 0
        // and the third gets 2. A device stays without a window when none is left.
        for (qsizetype index = 0; !window && index < shown.size(); ++index)
            if (!chosen.contains(index))
                window = index;
    }
    for (qsizetype device = 0; device < chosen.size(); ++device) {
        if (!chosen[device])
            continue;
        const AccessibilityElement& window = shown[*chosen[device]];
        // Its size is what the row is built from: a window that will not say it cannot be placed.
        if (const std::optional<Rect> frame = ax.frame(window))
            found[device] = WindowFrame{window, *frame};
    }
    return found;
}

Task<void> AXWorkspaceArranger::tileDevices(std::shared_ptr<HostWindow> controlWindow, QList<DeviceWindows> devices,
                                            ColumnRatios ratios)
{
    // A single device takes the path of tile(), which uses another layout and does not need to
    // know the simulator window's present size.
    if (devices.size() == 1) {
        co_await tile(std::move(controlWindow), devices.first().simulatorDeviceName, devices.first().inspectorWindow,
                      ratios);
        co_return;
    }
    if (!m_accessibility.isProcessTrusted())
        throw WorkspaceAutomationError::accessibilityPermissionMissing();
    if (devices.isEmpty())
        throw WorkspaceAutomationError::inspectorWindowUnavailable();
    const quint64 restoresBefore = m_restoreCount;
    QStringList names;
    for (const DeviceWindows& device : devices)
        names.append(device.simulatorDeviceName);
    auto find = [this, simulator = simulatorProcess(), names](const AXSupport& ax) {
        return simulatorWindows(ax, simulator, names);
    };
    const QList<std::optional<WindowFrame>> windows = co_await onWorker(std::move(find));
    const bool cancelled = co_await isCancelled();
    if (cancelled || m_restoreCount != restoresBefore)
        co_return;
    // Both loops of checks run before anything moves, so one missing window leaves all of them
    // where they were.
    for (qsizetype device = 0; device < devices.size(); ++device) {
        if (!windows[device])
            throw WorkspaceAutomationError::unlessUntrusted(
                m_accessibility.isProcessTrusted(),
                WorkspaceAutomationError::simulatorWindowUnavailable(devices[device].simulatorDeviceName));
    }
    for (const DeviceWindows& device : devices) {
        if (!device.inspectorWindow)
            throw WorkspaceAutomationError::inspectorWindowUnavailable();
    }
    const std::vector<Rect> screens = screensFor(controlWindow.get());
    if (screens.empty())
        co_return;

    // Every entry has a value after the checks above, so the optionals can be read directly. Sizes
    // keep the order of the devices, which is how the frames are matched to them below.
    std::vector<Size> sizes;
    for (const std::optional<WindowFrame>& window : windows)
        sizes.push_back({window->frame.width, window->frame.height});
    const DeviceRowFrames frames = DeviceRowLayout::frames(screens, sizes, ratios, columnGap);
    if (controlWindow) {
        saveControlFrameIfNeeded(controlWindow);
        controlWindow->setFrame(frames.controls, true);
    }
    QList<WindowFrame> moves;
    // Simulators go first, then inspectors: with three devices, moves 0 to 2 are simulators and 3
    // to 5 their inspectors.
    for (qsizetype device = 0; device < devices.size(); ++device)
        moves.append({windows[device]->element, frames.devices[std::size_t(device)]});
    for (qsizetype device = 0; device < devices.size(); ++device)
        moves.append({*devices[device].inspectorWindow, frames.inspectors[std::size_t(device)]});
    auto move = [this, moves](const AXSupport& ax) { moveWindows(ax, moves); };
    co_await onWorker(std::move(move));
}

void AXWorkspaceArranger::saveControlFrameIfNeeded(const std::shared_ptr<HostWindow>& controlWindow)
{
    // The first saved frame stays until restore(), so tiling twice still leads back to where the
    // window was before the first tiling.
    if (m_savedControlFrame)
        return;
    if (const std::optional<Rect> current = controlWindow->frame()) {
        m_savedControlWindow = controlWindow;
        m_savedControlFrame = current;
    }
}

void AXWorkspaceArranger::moveWindows(const AXSupport& ax, const QList<WindowFrame>& moves)
{
    // All frames are saved before the first window moves, so none is read halfway through the
    // tiling.
    for (const WindowFrame& move : moves)
        saveFrameIfNeeded(ax, move.element);
    // A window that refuses to move does not make the tiling fail.
    for (const WindowFrame& move : moves)
        ax.setFrame(move.frame, move.element);
}

void AXWorkspaceArranger::saveFrameIfNeeded(const AXSupport& ax, const AccessibilityElement& element)
{
    // A window moved from A to B and then to C must go back to A, so an element already recorded
    // is not recorded again.
    for (const SavedAXFrame& saved : m_savedAXFrames)
        if (saved.element == element)
            return;
    // A window whose frame cannot be read gets no entry, so a restore leaves it alone.
    if (const std::optional<Rect> frame = ax.frame(element))
        m_savedAXFrames.append({element, *frame});
}

Task<void> AXWorkspaceArranger::restore()
{
    // Raised before anything else, so that a tiling still waiting for its search stops when it
    // resumes.
    ++m_restoreCount;
    // Only a weak reference was kept, so the window may be gone by now; its saved frame is then
    // just dropped.
    const std::shared_ptr<HostWindow> controlWindow = m_savedControlWindow.lock();
    if (controlWindow && controlWindow->isAlive() && m_savedControlFrame)
        controlWindow->setFrame(*m_savedControlFrame, true);
    m_savedControlWindow.reset();
    m_savedControlFrame.reset();
    // Queued even when nothing seems to be saved: a tiling job still ahead of it may be about to
    // record frames, and this job then finds them.
    co_await onWorker([this](const AXSupport& ax) { restoreWindows(ax); });
}

void AXWorkspaceArranger::restoreWindows(const AXSupport& ax)
{
    // Without trust no other application's window can move: their frames are kept for a later restore.
    if (!ax.isProcessTrusted())
        return;
    for (const SavedAXFrame& saved : m_savedAXFrames)
        ax.setFrame(saved.frame, saved.element);
    // Emptied whether or not each window accepted its frame, so the next tiling records new
    // starting positions.
    m_savedAXFrames.clear();
}

} // namespace sandlark
