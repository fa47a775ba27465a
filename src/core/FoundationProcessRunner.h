#pragma once

#include "core/CommandRunning.h"
#include "core/DetachedWorkerPool.h"

#include <memory>

namespace sandlark {

// Starts real programs (posix_spawn, no shell) and waits for each on a worker thread (one per run in
// flight), so that the caller is suspended, never blocked. The program inherits the environment, the working
// directory and standard input; standard output and standard error each go to a pipe that is
// drained while the program runs; no other descriptor of ours reaches it.
//
// Each program leads a process group of its own, and every signal below goes to the whole group, so
// that what the program started ends with it. There is no time limit, but there is a limit on what a
// run keeps: a program that writes more than `outputLimit` bytes on one stream is ended (SIGTERM, then
// SIGKILL once `terminationGrace` has passed) and its run fails with OutputLimitError. A run whose
// caller is cancelled ends its program the same way, except that a command that asks to be interrupted
// gets SIGINT, and SIGKILL only once `interruptionGrace` has passed; the run then gives the ended
// program's result. A run ends when its program does: output still held open by programs it left behind
// is read for `leftoverOutputGrace` at most, and then they get SIGTERM.
//
// Runs share nothing, so any number may be in flight at once. Destroying the runner never waits:
// the programs still running are asked to end as on a cancel, and their threads finish on their own, resuming nobody.
class FoundationProcessRunner final : public CommandRunning {
public:
    struct Limits {
        // Far above anything simctl writes (its largest lists are a few megabytes).
        qsizetype outputLimit = 128 * 1024 * 1024;
        Scheduler::Duration terminationGrace = std::chrono::seconds(2);
        // An interrupted program may have a file to finish first.
        Scheduler::Duration interruptionGrace = std::chrono::seconds(10);
        Scheduler::Duration leftoverOutputGrace = std::chrono::milliseconds(500);
    };

    explicit FoundationProcessRunner(Scheduler& scheduler) : FoundationProcessRunner(scheduler, Limits{}) {}
    FoundationProcessRunner(Scheduler& scheduler, Limits limits);
    FoundationProcessRunner(const FoundationProcessRunner&) = delete;
    FoundationProcessRunner& operator=(const FoundationProcessRunner&) = delete;
    ~FoundationProcessRunner() override;

    Task<ProcessResult> run(ProcessCommand command) override;

    class Home;

private:
    Scheduler& m_scheduler;
    Limits m_limits;
    std::shared_ptr<Home> m_home;
    DetachedWorkerPool m_workers;
};

} // namespace sandlark
