#pragma once

#include "core/Async.h"
#include "core/Models.h"
#include "platform/AccessibilityApi.h"
#include "platform/HostWindow.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace sandlark {

// One device of a workspace as a tiling sees it: its Simulator window (by the device's name) and its inspector.
struct DeviceWindows {
    QString simulatorDeviceName;
    std::optional<AccessibilityElement> inspectorWindow;
};

// Places the three workspace windows side by side and puts them back. Implementations are objects
// with identity that the coordinator owns alone; every call comes from the UI thread. Moving another
// application's window waits on that application, so both calls are asynchronous: a slow application
// never holds up the window. A restore undoes every tiling called before it, even one still in progress.
class WorkspaceArranging {
public:
    WorkspaceArranging() = default;
    WorkspaceArranging(const WorkspaceArranging&) = delete;
    WorkspaceArranging& operator=(const WorkspaceArranging&) = delete;
    virtual ~WorkspaceArranging() = default;

    // The control window on the left, the Simulator window of the named device (its name, not its
    // identifier) in the middle and the inspector window on the right, in the given column ratios.
    // The control window is only borrowed: implementations keep it weakly. Fails with a
    // WorkspaceAutomationError. A tiling cancelled while it waits moves no window after that.
    virtual Task<void> tile(std::shared_ptr<HostWindow> controlWindow, QString simulatorDeviceName,
                            std::optional<AccessibilityElement> inspectorWindow, ColumnRatios ratios) = 0;
    // The control window, then the devices' Simulator windows side by side in a row in the list's order, and
    // their inspectors beside or below the row (the second screen when the first cannot hold them, else stacked).
    // One device is tiled exactly as tile() does. Fails and is cancelled as tile(). This default tiles the
    // first device alone: implementations that can place several override it.
    virtual Task<void> tileDevices(std::shared_ptr<HostWindow> controlWindow, QList<DeviceWindows> devices,
                                   ColumnRatios ratios);
    // Puts every window that tile() or tileDevices() moved back where it was before the first tiling. Never fails; safe
    // to call when nothing was tiled. Frames that cannot be put back now are kept for the next restore.
    // Once started, the task puts the control window back before it first suspends; the other windows
    // follow even when the task is destroyed after that.
    virtual Task<void> restore() = 0;
};

} // namespace sandlark
