// One short program through FoundationProcessRunner against a bare posix_spawn + waitpid, and capturing
// 64 MB from a child against cat draining the same producer into /dev/null.
#include "core/FoundationProcessRunner.h"
#include "core/ProcessSpawnPlatform.h"

#include "../tests/support/RunSync.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Sets each runner benchmark beside a baseline made of plain system calls, so that the gap between
// the two is the runner's own cost. The runner cases build one scheduler and one runner before
// timing starts and drive each run to its end with runSync. The baselines start children with
// spawn and hand every pid to reap within the same iteration. Both capture cases report throughput
// from one shared byte count.
extern char** environ;

namespace {

using namespace sandlark;

// 67,108,864 bytes, which is what head writes for "64M"; change it together with that argument, or
// the runner's output no longer matches in size.
constexpr int64_t capturedBytes = 64LL * 1024 * 1024;

// The path also serves as argv[0]. A negative `in` or `out` leaves that stream inherited from the
// benchmark.
pid_t spawn(const char* path, std::initializer_list<const char*> arguments, int in = -1, int out = -1) {
    std::vector<char*> argv{const_cast<char*>(path)};
    for (const char* argument : arguments)
        argv.push_back(const_cast<char*>(argument));
    // posix_spawn finds the end of the arguments by this null.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (in >= 0)
        posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    if (out >= 0)
        posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    pid_t pid = 0;
    if (posix_spawn(&pid, path, &actions, nullptr, argv.data(), environ) != 0)
        std::abort();
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Blocks until the child ends; without it finished children would pile up as zombies over the
// iterations.
void reap(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
}

void BM_TrueThroughRunner(benchmark::State& state) {
    ManualScheduler scheduler;
    FoundationProcessRunner runner(scheduler);
    const ProcessCommand command(QUrl::fromLocalFile("/bin/true"), {});
    for (auto _ : state) {
        const ProcessResult result = testing::runSync(scheduler, runner.run(command));
        benchmark::DoNotOptimize(result.terminationStatus);
    }
}
BENCHMARK(BM_TrueThroughRunner)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TrueBarePosixSpawn(benchmark::State& state) {
    for (auto _ : state)
        reap(spawn("/bin/true", {}));
}
// Wall time, because the work happens in the child and this process's CPU time would miss it.
BENCHMARK(BM_TrueBarePosixSpawn)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Capture64MBThroughRunner(benchmark::State& state) {
    ManualScheduler scheduler;
    FoundationProcessRunner runner(scheduler);
    const ProcessCommand command(QUrl::fromLocalFile("/usr/bin/head"), {"-c", "64M", "/dev/zero"});
    for (auto _ : state) {
        const ProcessResult result = testing::runSync(scheduler, runner.run(command));
        if (result.standardOutput.size() != capturedBytes)
            state.SkipWithError("short output");
    }
    state.SetBytesProcessed(state.iterations() * capturedBytes);
}
BENCHMARK(BM_Capture64MBThroughRunner)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Capture64MBCatToDevNull(benchmark::State& state) {
    for (auto _ : state) {
        int fds[2];
        if (!ProcessSpawnPlatform::openPipe(fds))
            std::abort();
        // Close-on-exec applies to this descriptor only: the duplicate that spawn puts on cat's
        // standard output stays open.
        const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        const pid_t producer = spawn("/usr/bin/head", {"-c", "64M", "/dev/zero"}, -1, fds[1]);
        const pid_t consumer = spawn("/bin/cat", {}, fds[0], devNull);
        ::close(fds[0]);
        ::close(fds[1]);
        ::close(devNull);
        // The parent's write end has to be closed before these waits, since cat sees end of input
        // only when no writer is left.
        reap(producer);
        reap(consumer);
    }
    state.SetBytesProcessed(state.iterations() * capturedBytes);
}
BENCHMARK(BM_Capture64MBCatToDevNull)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
