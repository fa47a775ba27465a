#pragma once

#include "control/CommandLine.h"

#include <optional>

namespace sandlark {

// Help, version and usage errors: answered before any application object exists, so without a display
// and without a window. Usage errors go to standard error with the synopsis, or with --json as one reply
// on standard output ("error": "usage"). The exit status, when the line was answered here.
std::optional<int> answerWithoutApplication(const CommandLine& line, const QString& versionLine);

// "Sandlark 1.2.0 (345)"; an empty version reads as Development, an empty build as Local.
QString versionLine(const QString& version, const QString& build);

} // namespace sandlark
