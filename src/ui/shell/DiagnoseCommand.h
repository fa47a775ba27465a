#pragma once

#include "control/CommandLine.h"

namespace sandlark {

// `sandlark diagnose`: composes the chosen platform without a window, writes its diagnostic report (see
// DiagnosticReport) to the file or standard output, and gives the exit status. Needs a QCoreApplication
// and runs its event loop until the report is written.
int runDiagnose(const CommandLine& line);

} // namespace sandlark
