#pragma once

#include "core/Async.h"
#include "core/ProcessCommand.h"

namespace sandlark {

// Runs outside programs. A run suspends its caller until the program has ended and both of its
// output streams have been read to the end. It fails with LaunchError when the program cannot be
// started, and may fail with another Error when the program misbehaves (floods its output); whatever
// status the program exits with is a normal result. A runner of real programs ends the program of a
// caller that is cancelled.
class CommandRunning {
public:
    virtual ~CommandRunning() = default;

    virtual Task<ProcessResult> run(ProcessCommand command) = 0;
};

} // namespace sandlark
