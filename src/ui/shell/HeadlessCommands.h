#pragma once

#include "control/ControlCommandHandler.h"
#include "core/Async.h"
#include "control/LaunchOptions.h"

namespace sandlark {

// Runs a command (check, devices) in this process over a coordinator without a window, composed for
// this one command. Needs a QCoreApplication.
Task<ControlReply> runWithoutWindow(LaunchOptions options, ControlRequest request,
                                    ControlCommandHandler::Progress progress);

} // namespace sandlark
