/*
 * Tiles a workspace of several devices by handing the first in the list to tile(); the others are
 * left where they are, and an empty list fails before tile() is called.
 */
#include "app/WorkspaceArranging.h"

#include "app/WorkspaceAutomationError.h"

namespace sandlark {

Task<void> WorkspaceArranging::tileDevices(std::shared_ptr<HostWindow> controlWindow, QList<DeviceWindows> devices,
                                           ColumnRatios ratios)
{
    if (devices.isEmpty())
        throw WorkspaceAutomationError::inspectorWindowUnavailable();
    DeviceWindows first = devices.first();
    co_await tile(std::move(controlWindow), first.simulatorDeviceName, first.inspectorWindow, ratios);
}

} // namespace sandlark
