#pragma once

#include "app/CaptureFacts.h"

#include <QList>

#include <optional>

namespace sandlark {

class WorkspaceCapture;
class WorkspaceCoordinator;

// How the capture follows the workspace: what it knows of the devices captured, and its stop.

// What the workspace knows of the device a capture is of: the device with the UDID (any listed device),
// else the workspace's device. The address and the inspected page belong to the workspace's device only;
// the location is the route it travels, else the place last sent to a device.
QList<CaptureSubject> workspaceCaptureSubjects(const WorkspaceCoordinator& coordinator,
                                               const std::optional<QString>& deviceID);

// A workspace stop ends the recording under way too, its file finished.
void stopRecordingWhenWorkspaceStops(WorkspaceCoordinator& coordinator, WorkspaceCapture& capture);

} // namespace sandlark
