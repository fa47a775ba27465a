#include "core/FoundationProcessRunner.h"

#include "core/Error.h"
#include "core/ProcessSpawnPlatform.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <system_error>
#include <vector>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sandlark {
namespace {

constexpr int maximumRunsInFlight = 1024;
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

// Reaps the child whatever happens while its output is read, so that no run leaves a zombie.
class ChildReaper {
public:
    explicit ChildReaper(pid_t pid) : m_pid(pid) {}
    ChildReaper(const ChildReaper&) = delete;
    ChildReaper& operator=(const ChildReaper&) = delete;
    ~ChildReaper() {
        if (m_pid > 0)
            (void)wait();
    }

    // The exit status, or the signal number for a program ended by a signal.
    qint32 wait() {
        const pid_t pid = std::exchange(m_pid, 0);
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
};

// Appends what the descriptor has to `buffer` (used bytes tracked in `used`). Returns false at end.
bool readAvailable(int fd, QByteArray& buffer, qsizetype& used) {
    if (buffer.size() - used < minimumReadSize)
        buffer.resize(std::max(buffer.size() * 2, used + initialBufferSize));
    ssize_t count;
    do {
        count = ::read(fd, buffer.data() + used, static_cast<size_t>(buffer.size() - used));
    } while (count < 0 && errno == EINTR);
    if (count <= 0)
        return false;
    used += count;
    return true;
}

// Reads both pipes until each reaches end of file, whichever has data first.
void drain(FileDescriptor& output, FileDescriptor& error, ProcessResult& result) {
    FileDescriptor* descriptors[2] = {&output, &error};
    QByteArray* buffers[2] = {&result.standardOutput, &result.standardError};
    qsizetype used[2] = {0, 0};
    while (output.isOpen() || error.isOpen()) {
        pollfd fds[2];
        for (int i = 0; i < 2; ++i)
            fds[i] = pollfd{descriptors[i]->get(), POLLIN, 0};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "poll");
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            if (!readAvailable(fds[i].fd, *buffers[i], used[i]))
                descriptors[i]->reset();
        }
    }
    for (int i = 0; i < 2; ++i) {
        buffers[i]->truncate(used[i]);
        buffers[i]->squeeze();
    }
}

} // namespace

FoundationProcessRunner::FoundationProcessRunner(Scheduler& scheduler) : m_scheduler(scheduler) {
    m_pool.setMaxThreadCount(maximumRunsInFlight);
    m_pool.setStackSize(workerStackSize);
    m_pool.setThreadPriority(QThread::HighPriority);
}

Task<ProcessResult> FoundationProcessRunner::run(ProcessCommand command) {
    auto work = [command = std::move(command)] { return runBlocking(command); };
    ProcessResult result = co_await runInBackground(m_scheduler, std::move(work), &m_pool);
    co_return result;
}

ProcessResult FoundationProcessRunner::runBlocking(const ProcessCommand& command) {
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
    posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | descriptorFlags);

    pid_t pid = 0;
    const int spawnError =
        ::posix_spawn(&pid, path.constData(), actions.get(), attributes.get(), arguments.argv(), environ);
    if (spawnError != 0)
        throw LaunchError(program, systemReason(spawnError));
    ChildReaper reaper(pid);
    output.writeEnd.reset();
    error.writeEnd.reset();

    ProcessResult result;
    try {
        drain(output.readEnd, error.readEnd, result);
    } catch (...) {
        // Closing our ends first lets the program end on a broken pipe instead of waiting for us.
        output.readEnd.reset();
        error.readEnd.reset();
        throw;
    }
    result.terminationStatus = reaper.wait();
    return result;
}

} // namespace sandlark
