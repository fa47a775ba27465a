#pragma once

#include "control/ControlRequest.h"

#include <QJsonObject>
#include <QString>

namespace sandlark {

// How the command line prints an outcome (a report of WorkspaceReport) on standard output.
namespace CommandOutput {

// Lines for a person: the device list as the picker shows it, the setup rows, or the status and
// recovery lines (the whole status for `status`). Control characters in the report do not reach the
// terminal (see TerminalText).
QString text(ControlCommand command, const QJsonObject& report);
// The report itself, for scripts.
QString json(const QJsonObject& report);

} // namespace CommandOutput

} // namespace sandlark
