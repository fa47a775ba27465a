#pragma once

namespace sandlark::OpenFileLimit {

// Raises this process's soft limit of open files as far as its hard limit allows (the common soft
// limit of 1,024 is soon reached by a window with many clients). Best effort: a refusal leaves it.
void raiseToHardLimit();

} // namespace sandlark::OpenFileLimit
