#include "core/FoundationProcessRunner.h"

#include "core/Error.h"
#include "core/OutputLimitError.h"
#include "core/ProcessSpawnPlatform.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <optional>
#include <csignal>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sandlark {

namespace {

// One run's program as the two sides see it: the worker thread that waits for it and reaps it, and
// the UI thread that may ask it to end. The program leads a process group of its own, and signals go
// to the whole group, so that programs it started end with it. A signal goes out only while the
// program is not yet reaped: its id, which is also the group's, stays ours until then, so a signal can
// never reach another process that got the id later.
class RunningChild {
public:
    explicit RunningChild(int endingSignal) : m_endingSignal(endingSignal) {}

    // Worker, right after the spawn. A program asked to end before it started is asked at once.
    void started(pid_t pid)
    {
        const std::lock_guard lock(m_mutex);
        m_pid = pid;
        if (m_ending)
            ::kill(-pid, m_endingSignal);
    }
    // Worker, once the program has exited and its group has had its last signal, before it is reaped.
    void exited()
    {
        const std::lock_guard lock(m_mutex);
        m_pid = 0;
    }
    // Asks the program to end with the signal its command chose.
    void end()
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
        signal(m_endingSignal);
    }
    void terminate()
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
        signal(SIGTERM);
    }
    void kill()
    {
        const std::lock_guard lock(m_mutex);
        signal(SIGKILL);
    }
    // Worker: the programs the run left behind, still holding its output, are asked to end.
    void terminateLeftovers()
    {
        const std::lock_guard lock(m_mutex);
        signal(SIGTERM);
    }

private:
    void signal(int number)
    {
        if (m_pid > 0)
            ::kill(-m_pid, number);
    }

    std::mutex m_mutex;
    const int m_endingSignal;
    pid_t m_pid = 0;
    bool m_ending = false;
};

} // namespace

// What the runner's workers share with it: the runs in flight and the way back to the UI thread,
// which is gone once the runner is.
class FoundationProcessRunner::Home {
public:
    explicit Home(Scheduler& scheduler) : m_scheduler(&scheduler) {}

    quint64 add(std::shared_ptr<RunningChild> child)
    {
        const std::lock_guard lock(m_mutex);
        const quint64 id = m_nextId++;
        m_runs.emplace(id, Run{std::move(child), m_scheduler->beginBackgroundWork()});
        return id;
    }
    // Worker, at the end of a run: resumes its caller while the runner lives.
    void finish(quint64 id, std::function<void()> resume)
    {
        const std::lock_guard lock(m_mutex);
        auto run = m_runs.extract(id); // its background-work mark ends after the post
        if (m_scheduler)
            m_scheduler->post(std::move(resume));
    }
    // The runner is going: every program still running is asked to end, and nothing is resumed.
    void close()
    {
        const std::lock_guard lock(m_mutex);
        m_scheduler = nullptr;
        for (auto& [id, run] : m_runs)
            run.child->end();
        m_runs.clear();
    }

private:
    struct Run {
        std::shared_ptr<RunningChild> child;
        BackgroundWorkToken inFlight;
    };

    std::mutex m_mutex;
    Scheduler* m_scheduler;
    quint64 m_nextId = 1;
    std::map<quint64, Run> m_runs;
};

namespace {

constexpr uint workerStackSize = 256 * 1024;
constexpr qsizetype minimumReadSize = 64 * 1024;
constexpr qsizetype initialBufferSize = 64 * 1024;
// A larger output pipe lets a program that writes a lot run on between our reads: fewer wake-ups on both
// sides (about twice the throughput for large outputs). Only standard output gets one: the kernel counts
// pipe memory per user.
constexpr int outputPipeCapacity = 1024 * 1024;

QString systemReason(int errorNumber) {
    return QString::fromStdString(std::generic_category().message(errorNumber));
}

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(); }

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    void reset() {
        if (m_fd >= 0)
            ::close(std::exchange(m_fd, -1));
    }

private:
    int m_fd = -1;
};

struct Pipe {
    FileDescriptor readEnd;
    FileDescriptor writeEnd;
};

// Both ends close on exec, so that programs started meanwhile by other threads never inherit them.
Pipe makePipe(const QString& program, int capacity = 0) {
    int fds[2];
    if (!ProcessSpawnPlatform::openPipe(fds))
        throw LaunchError(program, systemReason(errno));
    // Best effort: the system may refuse (a per-user limit), and the default size works, only slower.
    if (capacity > 0)
        ProcessSpawnPlatform::requestPipeCapacity(fds[0], capacity);
    return Pipe{FileDescriptor(fds[0]), FileDescriptor(fds[1])};
}

// The argument vector owns its bytes; argv points into them.
class ArgumentVector {
public:
    ArgumentVector(const QByteArray& program, const QStringList& arguments) {
        m_storage.push_back(program);
        for (const QString& argument : arguments)
            m_storage.push_back(argument.toUtf8());
        for (QByteArray& bytes : m_storage)
            m_pointers.push_back(bytes.data());
        m_pointers.push_back(nullptr);
    }
    char* const* argv() { return m_pointers.data(); }

private:
    std::vector<QByteArray> m_storage;
    std::vector<char*> m_pointers;
};

class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&m_actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&m_actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

class SpawnAttributes {
public:
    SpawnAttributes() { posix_spawnattr_init(&m_attributes); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&m_attributes); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    posix_spawnattr_t* get() { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes;
};

// Reaps the child whatever happens while its output is read, so that no run leaves a zombie. It
// first waits without reaping, so that the child's id stays ours until it is marked exited.
class ChildReaper {
public:
    ChildReaper(pid_t pid, RunningChild& child) : m_pid(pid), m_child(child) {}
    ChildReaper(const ChildReaper&) = delete;
    ChildReaper& operator=(const ChildReaper&) = delete;
    ~ChildReaper() {
        if (m_pid > 0)
            (void)wait();
    }

    // The exit status, or the signal number for a program ended by a signal.
    qint32 wait() {
        const pid_t pid = std::exchange(m_pid, 0);
        siginfo_t info{};
        int waited;
        do {
            waited = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
        } while (waited < 0 && errno == EINTR);
        m_child.exited();
        int status = 0;
        pid_t reaped;
        do {
            reaped = ::waitpid(pid, &status, 0);
        } while (reaped < 0 && errno == EINTR);
        return statusOf(reaped, status);
    }

private:
    static qint32 statusOf(pid_t reaped, int status) {
        if (reaped <= 0)
            return -1;
        if (WIFSIGNALED(status))
            return WTERMSIG(status);
        return WEXITSTATUS(status);
    }

    pid_t m_pid;
    RunningChild& m_child;
};

// Appends what the descriptor has to `buffer` (used bytes tracked in `used`), never holding more than
// `capacity` bytes. Returns false at end.
bool readAvailable(int fd, QByteArray& buffer, qsizetype& used, qsizetype capacity) {
    if (buffer.size() - used < minimumReadSize)
        buffer.resize(std::min(capacity, std::max(buffer.size() * 2, used + initialBufferSize)));
    ssize_t count;
    do {
        count = ::read(fd, buffer.data() + used, static_cast<size_t>(buffer.size() - used));
    } while (count < 0 && errno == EINTR);
    if (count <= 0)
        return false;
    used += count;
    return true;
}

// Whether the program has exited (it stays unreaped: its id and its group's stay ours).
bool hasExited(pid_t pid) {
    siginfo_t info{};
    int waited;
    do {
        waited = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    } while (waited < 0 && errno == EINTR);
    return waited < 0 || info.si_pid == pid;
}

// Waits up to `timeout` for the program to exit; true once it has.
bool waitForExit(pid_t pid, int exitWatch, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!hasExited(pid)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd watch{exitWatch, POLLIN, 0};
        // Without a watch, looks again every tenth of a second.
        if (exitWatch < 0)
            ::poll(nullptr, 0, int(std::min<qint64>(left.count(), 100)));
        else
            ::poll(&watch, 1, int(left.count()));
    }
    return true;
}

// Reads both pipes until each reaches end of file, whichever has data first, or until `leftoverGrace`
// after the program exited: programs it left behind may hold the pipes open for ever. Throws
// OutputLimitError as soon as one stream holds more than `limit` bytes. Returns whether a pipe was
// still held open when reading stopped.
bool drain(const QString& program, pid_t pid, int exitWatch, FileDescriptor& output, FileDescriptor& error,
           ProcessResult& result, qsizetype limit, std::chrono::milliseconds leftoverGrace) {
    FileDescriptor* descriptors[2] = {&output, &error};
    QByteArray* buffers[2] = {&result.standardOutput, &result.standardError};
    const QString streams[2] = {QStringLiteral("standard output"), QStringLiteral("standard error")};
    qsizetype used[2] = {0, 0};
    std::optional<std::chrono::steady_clock::time_point> stopReading;
    while (output.isOpen() || error.isOpen()) {
        if (!stopReading && hasExited(pid))
            stopReading = std::chrono::steady_clock::now() + leftoverGrace;
        int timeout = -1;
        if (stopReading) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*stopReading - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            timeout = int(left.count());
        } else if (exitWatch < 0) {
            timeout = 100;
        }
        pollfd fds[3];
        for (int i = 0; i < 2; ++i)
            fds[i] = pollfd{descriptors[i]->get(), POLLIN, 0};
        fds[2] = pollfd{stopReading ? -1 : exitWatch, POLLIN, 0};
        if (::poll(fds, 3, timeout) < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "poll");
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            if (!readAvailable(fds[i].fd, *buffers[i], used[i], limit + 1))
                descriptors[i]->reset();
            else if (used[i] > limit)
                throw OutputLimitError(program, streams[i], limit);
        }
    }
    for (int i = 0; i < 2; ++i) {
        buffers[i]->truncate(used[i]);
        buffers[i]->squeeze();
    }
    return output.isOpen() || error.isOpen();
}

// Runs on the calling thread until the program has ended. Throws LaunchError or OutputLimitError.
ProcessResult runBlocking(const ProcessCommand& command, RunningChild& child, const FoundationProcessRunner::Limits& limits) {
    const QString program =
        command.executableURL.isLocalFile() ? command.executableURL.toLocalFile() : command.executableURL.toString();
    if (!command.executableURL.isLocalFile())
        throw LaunchError(program, systemReason(ENOENT));
    const QByteArray path = QFile::encodeName(program);
    ArgumentVector arguments(path, command.arguments);

    Pipe output = makePipe(program, outputPipeCapacity);
    Pipe error = makePipe(program);

    SpawnActions actions;
    posix_spawn_file_actions_adddup2(actions.get(), output.writeEnd.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(actions.get(), error.writeEnd.get(), STDERR_FILENO);
    const short descriptorFlags = ProcessSpawnPlatform::keepOnlyStandardDescriptors(actions.get());

    // The program starts with default signal handling and nothing blocked, whatever this thread has.
    SpawnAttributes attributes;
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(attributes.get(), &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(attributes.get(), &signals);
    // A process group of its own (its id is the program's), so that ending the run reaches what it started.
    posix_spawnattr_setpgroup(attributes.get(), 0);
    posix_spawnattr_setflags(attributes.get(),
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP | descriptorFlags);

    pid_t pid = 0;
    const int spawnError =
        ::posix_spawn(&pid, path.constData(), actions.get(), attributes.get(), arguments.argv(), environ);
    if (spawnError != 0)
        throw LaunchError(program, systemReason(spawnError));
    ChildReaper reaper(pid, child);
    child.started(pid);
    const FileDescriptor exitWatch(ProcessSpawnPlatform::openExitWatch(pid));
    output.writeEnd.reset();
    error.writeEnd.reset();

    ProcessResult result;
    const auto grace = std::chrono::duration_cast<std::chrono::milliseconds>(limits.terminationGrace);
    try {
        const bool leftovers = drain(program, pid, exitWatch.get(), output.readEnd, error.readEnd, result,
                                     limits.outputLimit, std::chrono::duration_cast<std::chrono::milliseconds>(limits.leftoverOutputGrace));
        if (leftovers)
            child.terminateLeftovers();
    } catch (...) {
        // Closing our ends first lets the programs end on a broken pipe instead of waiting for us; those
        // that flood us are asked to end, and made to once the grace has passed.
        output.readEnd.reset();
        error.readEnd.reset();
        child.terminate();
        if (!waitForExit(pid, exitWatch.get(), grace))
            child.kill();
        throw;
    }
    result.terminationStatus = reaper.wait();
    return result;
}

struct RunOutcome {
    std::optional<ProcessResult> result;
    std::exception_ptr error;
};

// Suspends the caller while a worker thread runs the program, and resumes it (through the scheduler)
// with the result. A frame destroyed meanwhile is simply not resumed.
class RunAwaiter {
public:
    RunAwaiter(std::shared_ptr<FoundationProcessRunner::Home> home, DetachedWorkerPool& workers,
               ProcessCommand command, std::shared_ptr<RunningChild> child, FoundationProcessRunner::Limits limits)
        : m_home(std::move(home)), m_workers(workers), m_command(std::move(command)), m_child(std::move(child)),
          m_limits(limits) {}
    RunAwaiter(const RunAwaiter&) = delete;
    RunAwaiter& operator=(const RunAwaiter&) = delete;

    bool await_ready() const noexcept { return false; }

    bool await_suspend(std::coroutine_handle<> caller) {
        m_guard = std::make_shared<detail::ResumeGuard>(caller);
        const quint64 id = m_home->add(m_child);
        auto work = [home = m_home, id, outcome = m_outcome, weak = std::weak_ptr(m_guard), command = m_command,
                     child = m_child, limits = m_limits] {
            try {
                outcome->result.emplace(runBlocking(command, *child, limits));
            } catch (...) {
                outcome->error = std::current_exception();
            }
            home->finish(id, [weak] { detail::ResumeGuard::resume(weak); });
        };
        if (m_workers.start(std::move(work)))
            return true;
        const int failure = errno;
        m_home->finish(id, [] {});
        m_outcome->error = std::make_exception_ptr(LaunchError(m_command.executableURL.toLocalFile(), systemReason(failure)));
        return false;
    }

    ProcessResult await_resume() {
        m_guard.reset();
        if (m_outcome->error)
            std::rethrow_exception(m_outcome->error);
        return std::move(*m_outcome->result);
    }

private:
    std::shared_ptr<FoundationProcessRunner::Home> m_home;
    DetachedWorkerPool& m_workers;
    ProcessCommand m_command;
    std::shared_ptr<RunningChild> m_child;
    FoundationProcessRunner::Limits m_limits;
    std::shared_ptr<RunOutcome> m_outcome = std::make_shared<RunOutcome>();
    std::shared_ptr<detail::ResumeGuard> m_guard;
};

} // namespace

FoundationProcessRunner::FoundationProcessRunner(Scheduler& scheduler, Limits limits)
    : m_scheduler(scheduler), m_limits(limits), m_home(std::make_shared<Home>(scheduler)),
      m_workers(workerStackSize) {}

FoundationProcessRunner::~FoundationProcessRunner() {
    m_home->close();
}

Task<ProcessResult> FoundationProcessRunner::run(ProcessCommand command) {
    const bool interrupt = command.ending == ProcessCommand::Ending::interrupt;
    auto child = std::make_shared<RunningChild>(interrupt ? SIGINT : SIGTERM);
    const CancellationToken cancellation = co_await currentCancellation();
    TimerRegistration kill;
    const Scheduler::Duration grace = interrupt ? m_limits.interruptionGrace : m_limits.terminationGrace;
    const TimerRegistration onCancel =
        cancellation.onCancel([child, &kill, scheduler = &m_scheduler, grace] {
            child->end();
            kill = scheduler->after(grace, [child] { child->kill(); });
        });
    ProcessResult result = co_await RunAwaiter(m_home, m_workers, std::move(command), child, m_limits);
    co_return result;
}

} // namespace sandlark
