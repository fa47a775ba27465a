#include "app/AXWorkspaceArranger.h"

#include "app/WorkspaceAutomationError.h"
#include "core/DeviceLabelMatch.h"

namespace sandlark {

namespace {

const QString simulatorBundleIdentifier = QStringLiteral("com.apple.iphonesimulator");
constexpr double columnGap = 8;

} // namespace

AXWorkspaceArranger::AXWorkspaceArranger(AccessibilityApi& accessibility, ApplicationServices& applications,
                                         ScreenList& screens, Scheduler& scheduler)
    : m_ax(accessibility, applications, screens), m_screens(screens), m_scheduler(scheduler)
{
    // One job at a time, in order: a restore must not overtake the tiling before it.
    m_worker.setMaxThreadCount(1);
}

std::optional<AccessibilityElement> AXWorkspaceArranger::simulatorWindow(const QString& deviceName) const
{
    const std::optional<AccessibilityElement> simulator = m_ax.application(simulatorBundleIdentifier);
    if (!simulator)
        return std::nullopt;
    // The closest title that holds the name: "iPhone 16" is also in "iPhone 16 Pro – iOS 18.2".
    const QList<AccessibilityElement> shown = m_ax.windows(*simulator);
    QStringList titles;
    for (const AccessibilityElement& window : shown)
        titles.append(m_ax.label(window));
    if (const std::optional<qsizetype> closest = closestDeviceLabel(titles, deviceName))
        return shown[*closest];
    const QList<AccessibilityElement> windows = m_ax.windows(*simulator);
    if (windows.isEmpty())
        return std::nullopt;
    return windows.first();
}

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
    if (!m_ax.isProcessTrusted())
        throw WorkspaceAutomationError::accessibilityPermissionMissing();
    const quint64 restoresBefore = m_restoreCount;
    auto find = [this, simulatorDeviceName] { return simulatorWindow(simulatorDeviceName); };
    const std::optional<AccessibilityElement> simulator =
        co_await runInBackground(m_scheduler, std::move(find), &m_worker);
    const bool cancelled = co_await isCancelled();
    if (cancelled || m_restoreCount != restoresBefore)
        co_return;
    if (!simulator)
        throw WorkspaceAutomationError::unlessUntrusted(
            m_ax.isProcessTrusted(), WorkspaceAutomationError::simulatorWindowUnavailable(simulatorDeviceName));
    if (!inspectorWindow)
        throw WorkspaceAutomationError::inspectorWindowUnavailable();
    const std::optional<Screen> screen = screenFor(controlWindow.get());
    if (!screen)
        co_return;

    const WorkspaceFrames frames = WorkspaceLayout::frames(screen->visibleFrame, ratios, columnGap);
    if (controlWindow) {
        saveControlFrameIfNeeded(controlWindow);
        controlWindow->setFrame(frames.controls, true);
    }
    auto move = [this, simulator = *simulator, inspector = *inspectorWindow, frames] {
        moveWindows(simulator, inspector, frames);
    };
    co_await runInBackground(m_scheduler, std::move(move), &m_worker);
}

void AXWorkspaceArranger::saveControlFrameIfNeeded(const std::shared_ptr<HostWindow>& controlWindow)
{
    if (m_savedControlFrame)
        return;
    if (const std::optional<Rect> current = controlWindow->frame()) {
        m_savedControlWindow = controlWindow;
        m_savedControlFrame = current;
    }
}

void AXWorkspaceArranger::moveWindows(const AccessibilityElement& simulator, const AccessibilityElement& inspector,
                                      const WorkspaceFrames& frames)
{
    saveFrameIfNeeded(simulator);
    saveFrameIfNeeded(inspector);
    // A window that refuses to move does not make the tiling fail.
    m_ax.setFrame(frames.simulator, simulator);
    m_ax.setFrame(frames.inspector, inspector);
}

void AXWorkspaceArranger::saveFrameIfNeeded(const AccessibilityElement& element)
{
    const quint64 hash = m_ax.accessibility().elementHash(element);
    for (const SavedAXFrame& saved : m_savedAXFrames)
        if (m_ax.accessibility().elementHash(saved.element) == hash)
            return;
    if (const std::optional<Rect> frame = m_ax.frame(element))
        m_savedAXFrames.append({element, *frame});
}

Task<void> AXWorkspaceArranger::restore()
{
    ++m_restoreCount;
    const std::shared_ptr<HostWindow> controlWindow = m_savedControlWindow.lock();
    if (controlWindow && controlWindow->isAlive() && m_savedControlFrame)
        controlWindow->setFrame(*m_savedControlFrame, true);
    m_savedControlWindow.reset();
    m_savedControlFrame.reset();
    auto putBack = [this] { restoreWindows(); };
    co_await runInBackground(m_scheduler, std::move(putBack), &m_worker);
}

void AXWorkspaceArranger::restoreWindows()
{
    // Without trust no other application's window can move: their frames are kept for a later restore.
    if (!m_ax.isProcessTrusted())
        return;
    for (const SavedAXFrame& saved : m_savedAXFrames)
        m_ax.setFrame(saved.frame, saved.element);
    m_savedAXFrames.clear();
}

} // namespace sandlark
