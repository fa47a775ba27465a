#pragma once

#include "core/Async.h"
#include "core/Models.h"
#include "platform/AccessibilityApi.h"
#include "platform/HostWindow.h"

#include <QString>

#include <memory>
#include <optional>

namespace sandlark {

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
    // Puts every window that tile() moved back where it was before the first tiling. Never fails; safe
    // to call when nothing was tiled. Frames that cannot be put back now are kept for the next restore.
    // Once started, the task puts the control window back before it first suspends; the other windows
    // follow even when the task is destroyed after that.
    virtual Task<void> restore() = 0;
};

} // namespace sandlark
