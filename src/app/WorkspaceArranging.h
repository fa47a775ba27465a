#pragma once

#include "core/Models.h"
#include "platform/AccessibilityApi.h"
#include "platform/HostWindow.h"

#include <QString>

#include <memory>
#include <optional>

namespace sandlark {

// Places the three workspace windows side by side and puts them back. Implementations are objects
// with identity that the coordinator owns alone; UI thread only, synchronous.
class WorkspaceArranging {
public:
    WorkspaceArranging() = default;
    WorkspaceArranging(const WorkspaceArranging&) = delete;
    WorkspaceArranging& operator=(const WorkspaceArranging&) = delete;
    virtual ~WorkspaceArranging() = default;

    // The control window on the left, the Simulator window of the named device (its name, not its
    // identifier) in the middle and the inspector window on the right, in the given column ratios.
    // The control window is only borrowed: implementations keep it weakly. Fails with a
    // WorkspaceAutomationError.
    virtual void tile(std::shared_ptr<HostWindow> controlWindow, const QString& simulatorDeviceName,
                      const std::optional<AccessibilityElement>& inspectorWindow, const ColumnRatios& ratios) = 0;
    // Puts every window that tile() moved back where it was before the first tiling. Never fails; safe
    // to call when nothing was tiled. Frames that cannot be put back now are kept for the next restore.
    virtual void restore() = 0;
};

} // namespace sandlark
