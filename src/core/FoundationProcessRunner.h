#pragma once

#include "core/CommandRunning.h"

#include <QThreadPool>

namespace sandlark {

// Starts real programs (posix_spawn, no shell) and waits for them on worker threads of its own, so
// that the caller is suspended, never blocked. The program inherits the environment, the working
// directory and standard input; standard output and standard error each go to a pipe that is
// drained while the program runs; no other descriptor of ours reaches it. There is no time limit and
// no way to stop a run: a program that never exits keeps only its own caller waiting.
//
// Runs share nothing, so any number may be in flight at once. Destroying the runner waits for the
// runs still in flight.
class FoundationProcessRunner final : public CommandRunning {
public:
    explicit FoundationProcessRunner(Scheduler& scheduler);

    Task<ProcessResult> run(ProcessCommand command) override;

    // Runs on the calling thread until the program has ended. Throws LaunchError.
    static ProcessResult runBlocking(const ProcessCommand& command);

private:
    Scheduler& m_scheduler;
    // One thread per run in flight: each waits for its program. Generous so that programs that
    // hang do not starve the others.
    QThreadPool m_pool;
};

} // namespace sandlark
