#pragma once

#include "control/ControlReply.h"
#include "control/ControlRequest.h"
#include "core/Async.h"

namespace sandlark {

class WorkspaceCapture;
class WorkspaceCoordinator;

// Carries out capture, record start and record stop on the window's capture. The reply lists the files
// written (each capture and its facts file), with the capture's status line; a capture that failed is a
// failure ("captureFailed") that says why. A device named by UDID or name must be one the workspace lists.
class CaptureCommandHandler {
public:
    // Without a capture (no window) every command is refused. Both must outlive the handler.
    CaptureCommandHandler(WorkspaceCoordinator& coordinator, WorkspaceCapture* capture);

    static bool handles(ControlCommand command);

    Task<ControlReply> execute(ControlRequest request);

private:
    WorkspaceCoordinator& m_coordinator;
    WorkspaceCapture* m_capture;
};

} // namespace sandlark
