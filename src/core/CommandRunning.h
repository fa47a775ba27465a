#pragma once

#include "core/Async.h"
#include "core/ProcessCommand.h"

namespace sandlark {

// Runs outside programs. A run suspends its caller until the program has ended and both of its
// output streams have been read to the end. It fails (with LaunchError) only when the program
// cannot be started; whatever status the program exits with is a normal result.
class CommandRunning {
public:
    virtual ~CommandRunning() = default;

    virtual Task<ProcessResult> run(ProcessCommand command) = 0;
};

} // namespace sandlark
