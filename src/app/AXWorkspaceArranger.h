#pragma once

#include "app/AXSupport.h"
#include "app/WorkspaceArranging.h"
#include "core/Scheduler.h"

#include <QList>
#include <QThreadPool>

#include <memory>
#include <optional>
#include <vector>

namespace sandlark {

// Tiles the control window, the Simulator's device window and the Web Inspector window side by side on
// one screen (with several devices, their windows in a row and their inspectors beside or below it, over
// one or two screens), and puts them back. The frame each window had before the workspace first moved it is kept
// until restore(), whatever re-tiling happens meanwhile; a restore without accessibility trust puts back only
// the control window and keeps the other frames for the next one; a restore also undoes a tiling still in
// progress. The control window is held weakly.
// Called on the UI thread, where the control window moves and the screens and running applications are
// read; every accessibility call that waits on another application runs on the arranger's own worker
// thread, one at a time and in the order of the calls, and its results come back to the UI thread.
class AXWorkspaceArranger final : public WorkspaceArranging {
public:
    AXWorkspaceArranger(AccessibilityApi& accessibility, ApplicationServices& applications, ScreenList& screens,
                        Scheduler& scheduler);

    // A null control window is left out: it is neither saved nor moved.
    Task<void> tile(std::shared_ptr<HostWindow> controlWindow, QString simulatorDeviceName,
                    std::optional<AccessibilityElement> inspectorWindow, ColumnRatios ratios) override;
    // Each device gets its own Simulator window (the closest title, never a window another device took; a
    // device whose name no title holds gets the first window left), which keeps its size. The first screen
    // is the control window's (as tile() chooses it), the second any other. Fails on the first device, in
    // the list's order, without a window, then on the first without an inspector; nothing is moved then.
    Task<void> tileDevices(std::shared_ptr<HostWindow> controlWindow, QList<DeviceWindows> devices,
                           ColumnRatios ratios) override;
    Task<void> restore() override;

private:
    struct SavedAXFrame {
        AccessibilityElement element;
        Rect frame;
    };
    // A foreign window and where it goes, or, when found, where it is.
    struct WindowFrame {
        AccessibilityElement element;
        Rect frame;
    };

    // UI thread.
    std::optional<qint64> simulatorProcess() const;
    std::optional<Screen> screenFor(const HostWindow* controlWindow) const;
    // Visible frames: the control window's screen first, then another one if there is one; empty without screens.
    std::vector<Rect> screensFor(const HostWindow* controlWindow) const;
    void saveControlFrameIfNeeded(const std::shared_ptr<HostWindow>& controlWindow);
    // Runs `work(ax)` on the worker, with `ax` over the screens as they are now.
    template <typename Work> auto onWorker(Work work);

    // Worker thread, through the job's own AXSupport.
    std::optional<AccessibilityElement> simulatorWindow(const AXSupport& ax, std::optional<qint64> simulator,
                                                        const QString& deviceName) const;
    void saveFrameIfNeeded(const AXSupport& ax, const AccessibilityElement& element);
    // One window per name, in the names' order; none for a name left without one or whose frame cannot be read.
    QList<std::optional<WindowFrame>> simulatorWindows(const AXSupport& ax, std::optional<qint64> simulator,
                                                       const QStringList& deviceNames) const;
    // Saves every window's frame that is not saved yet, then moves them all.
    void moveWindows(const AXSupport& ax, const QList<WindowFrame>& moves);
    void restoreWindows(const AXSupport& ax);

    AccessibilityApi& m_accessibility;
    ApplicationServices& m_applications;
    ScreenList& m_screens;
    Scheduler& m_scheduler;
    std::weak_ptr<HostWindow> m_savedControlWindow;
    std::optional<Rect> m_savedControlFrame;
    // Counts the restores: a tiling that sees a restore come while it waits moves nothing after that.
    quint64 m_restoreCount = 0;
    // Worker thread only: every job that reads or writes it runs on the one worker, in order.
    QList<SavedAXFrame> m_savedAXFrames;
    // Last: destroying it waits for the accessibility call in flight, which uses the members above.
    QThreadPool m_worker;
};

} // namespace sandlark
