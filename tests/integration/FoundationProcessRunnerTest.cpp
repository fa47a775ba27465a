/*
 * Runs real programs through the process runner and checks what comes back: status, both output
 * streams, launch failures, limits, cancellation and what is left behind. Most tests start a
 * helper program whose options make it write known patterns, wait, ignore signals or record its
 * process id in a file. Runs are coroutines: a single one is awaited on the Qt event loop, while
 * concurrent ones are spawned into a TaskScope and polled with waitUntil until the scope is empty.
 * Tests that cancel or kill wait for the process id file first, then use /proc or a null signal to
 * see whether the process is gone.
 */
#include "core/FoundationProcessRunner.h"

#include "core/Error.h"
#include "core/OutputLimitError.h"
#include "support/QtPrinting.h"
#include "support/RunSync.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace sandlark;
using sandlark::testing::runOnEventLoop;

namespace {

constexpr qsizetype megabyte = 1024 * 1024;

// The helper's path is a macro set at build time, so the test does not depend on the working
// directory.
ProcessCommand fixture(QStringList arguments) {
    return ProcessCommand(QUrl::fromLocalFile(QStringLiteral(SANDLARK_HELPER_PROCESS_FIXTURE)), std::move(arguments));
}

// What the fixture writes: byte i of a stream repeats with the stream's period.
QByteArray pattern(int stream, qsizetype size) {
    // The periods are odd so that lost or repeated blocks shift the pattern: 4096 is 16 * 251 +
    // 80, so dropping 4096 bytes puts the rest 80 places out. Differing periods and the XOR also
    // reveal bytes that landed in the wrong stream.
    const qsizetype period = stream == 1 ? 251 : 241;
    QByteArray block(period, Qt::Uninitialized);
    for (qsizetype i = 0; i < period; ++i)
        block[i] = stream == 1 ? static_cast<char>(i) : static_cast<char>(i ^ 0x5a);
    // One block more than the division gives, then cut to length. For 100 bytes of stream 1 that
    // is 100 / 251 + 1 = 1 block, cut from 251 to 100; for size 0 the result is empty.
    return block.repeated(size / period + 1).left(size);
}

QString reason(int errorNumber) {
    return QString::fromStdString(std::generic_category().message(errorNumber));
}

// Our open descriptors, leaving out the event descriptors that come and go with the pool's threads.
int openDescriptorCount() {
    int count = 0;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    // The System filter brings in entries that are neither plain files nor directories, such as
    // pipes, sockets and devices.
    for (const QString& entry : descriptors.entryList(QDir::NoDotAndDotDot | QDir::System)) {
        // readlink writes no terminator. The zeroed buffer, with its last byte held back, keeps
        // the target a proper C string for strcmp.
        char target[256] = {};
        const QByteArray link = QFile::encodeName(descriptors.filePath(entry));
        // An entry whose descriptor was closed after the listing fails here and is not counted.
        if (::readlink(link.constData(), target, sizeof target - 1) > 0 &&
            std::strcmp(target, "anon_inode:[eventfd]") != 0)
            ++count;
    }
    return count;
}

// Live and zombie children of this process.
int childProcessCount() {
    const QByteArray self = QByteArray::number(::getpid());
    int count = 0;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // Entries that are not processes have no such file, and a process may end between the
        // listing and this line; both are passed over.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // pid (name) state ppid ...: the name may hold spaces and parentheses, so read after the last ')'.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // For "12 (a b) S 34 ..." the text after the parenthesis and space is "S 34 ...", so field
        // 0 is the state and field 1 the parent's id.
        if (fields.size() > 1 && fields[1] == self)
            ++count;
    }
    return count;
}

// Polls every 5 ms through the scheduler, leaving the event loop free to deliver the runs' events.
// After 20 seconds it returns without an error, so a caller must check the condition again to tell
// success from timeout.
Task<void> waitUntil(Scheduler* scheduler, std::function<bool()> done) {
    const QDeadlineTimer deadline(std::chrono::seconds(20));
    while (!done() && !deadline.hasExpired())
        co_await sleep(*scheduler, std::chrono::milliseconds(5));
}

// Runs one command after another, with every tenth (i = 9, 19, ...) being the failing one. A
// failing command that starts after all is not reported here but lowers the returned count. The
// commands are taken by value, since a coroutine's frame keeps its own copy while a reference
// could dangle across a suspension.
Task<int> runMany(FoundationProcessRunner* runner, ProcessCommand command, ProcessCommand failing, int count) {
    int launchFailures = 0;
    for (int i = 0; i < count; ++i) {
        if (i % 10 == 9) {
            try {
                const ProcessResult result = co_await runner->run(failing);
                (void)result;
            } catch (const LaunchError&) {
                ++launchFailures;
            }
            continue;
        }
        const ProcessResult result = co_await runner->run(command);
        if (result.terminationStatus != 0)
            throw std::runtime_error("a run failed");
    }
    co_return launchFailures;
}

// Lets a spawned task hand its result to the test. The target is filled only when the run returns,
// so it stays empty if the run throws or is never resumed. The runner and the target must outlive
// the task.
Task<void> runInto(FoundationProcessRunner* runner, ProcessCommand command, std::optional<ProcessResult>* out) {
    ProcessResult result = co_await runner->run(std::move(command));
    out->emplace(std::move(result));
}

class FoundationProcessRunnerTest : public ::testing::Test {
protected:
    ProcessResult run(ProcessCommand command) { return runOnEventLoop(runner.run(std::move(command))); }

    // Runs every command at once and waits for all of them.
    template <std::size_t N>
    void runAll(const std::array<ProcessCommand, N>& commands, std::array<std::optional<ProcessResult>, N>& results) {
        // The scope counts the tasks still unfinished. A run that misses the deadline leaves its
        // result empty, which the caller has to check.
        TaskScope scope;
        for (std::size_t i = 0; i < N; ++i)
            (void)scope.spawn(runInto(&runner, commands[i], &results[i]));
        runOnEventLoop(waitUntil(&scheduler, [&scope] { return scope.activeCount() == 0; }));
    }

    // Declared before the runner, which is constructed with it and so has to be destroyed first.
    QtScheduler scheduler;
    FoundationProcessRunner runner{scheduler};
};

} // namespace

TEST_F(FoundationProcessRunnerTest, ANonZeroStatusIsAResultNotAFailure) {
    const ProcessResult result = run(fixture({"--err-text", "!", "--exit", "3"}));
    EXPECT_EQ(result.terminationStatus, 3);
    EXPECT_EQ(result.standardOutput, QByteArray());
    EXPECT_EQ(result.standardError, QByteArray("!"));
}

TEST_F(FoundationProcessRunnerTest, LargeOutputsArriveWholeWithoutStalling) {
    // The sizes go far beyond what a pipe buffers, for each stream alone and for both at once. A
    // runner that read one stream to its end before the other would stall, because the program
    // blocks on the full one.
    const struct {
        qsizetype out;
        qsizetype err;
    } cases[] = {
        {megabyte, 0}, {0, megabyte}, {64 * megabyte, 0}, {megabyte, megabyte}, {64 * megabyte, 64 * megabyte}};
    for (const auto& c : cases) {
        const ProcessResult result =
            run(fixture({"--out", QString::number(c.out), "--err", QString::number(c.err), "--exit", "0"}));
        EXPECT_EQ(result.terminationStatus, 0);
        ASSERT_EQ(result.standardOutput.size(), c.out);
        ASSERT_EQ(result.standardError.size(), c.err);
        // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of bytes; the
        // sizes have been asserted already.
        EXPECT_TRUE(result.standardOutput == pattern(1, c.out)) << c.out << " bytes on standard output";
        EXPECT_TRUE(result.standardError == pattern(2, c.err)) << c.err << " bytes on standard error";
    }
}

TEST_F(FoundationProcessRunnerTest, ArgumentsArriveByteForByteWithoutAShell) {
    // Quotes, expansions, separators and a glob would be altered by a shell; the empty string, the
    // lone dash, the outer spaces and the line break would be lost or split by careless joining.
    const QStringList arguments{
        "two words",    "\"double\" and 'single'",  "$HOME ${PATH} $(id) `id`", "",  "*",
        "a\\b;c|d&e>f", "  leading and trailing  ", "naïve — 東京 ✓ 🚀",         "-", "line\nbreak\ttab"};
    // The helper ends each argument with a zero byte. No argument can contain one, so the
    // boundaries stay clear even for the empty argument and the one with a line break.
    const ProcessResult result = run(fixture(QStringList{"--echo-args"} + arguments));
    QByteArray expected;
    for (const QString& argument : arguments)
        expected += argument.toUtf8() + '\0';
    EXPECT_EQ(result.terminationStatus, 0);
    EXPECT_EQ(result.standardOutput, expected);
}

TEST_F(FoundationProcessRunnerTest, AProgramThatCannotStartFailsWithThePlatformsReason) {
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString notExecutable = directory.filePath("data.txt");
    {
        // The inner block closes the file before it is run, which also flushes it. It has a valid
        // script line but no execute permission, so the permission is the only reason for the
        // refusal.
        QFile file(notExecutable);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho hi\n");
    }
    const struct {
        QString path;
        int errorNumber;
    } cases[] = {
        {directory.filePath("missing/program"), ENOENT},
        {notExecutable, EACCES},
        {directory.path(), EACCES},
    };
    // A missing path gives ENOENT, while a file without execute permission and a directory both
    // give EACCES. The error must carry the program's path and the system's own text for that
    // number.
    for (const auto& c : cases) {
        try {
            const ProcessResult result = run(ProcessCommand(QUrl::fromLocalFile(c.path), {"x"}));
            ADD_FAILURE() << c.path.toStdString() << " started with status " << result.terminationStatus;
        } catch (const LaunchError& error) {
            EXPECT_EQ(error.program(), c.path);
            EXPECT_EQ(error.reason(), reason(c.errorNumber)) << c.path.toStdString();
            EXPECT_TRUE(error.description().contains(reason(c.errorNumber)));
            EXPECT_TRUE(error.description().contains(c.path));
        }
    }
}

TEST_F(FoundationProcessRunnerTest, AProgramEndedByASignalReportsTheSignalNumber) {
    for (const int signalNumber : {SIGKILL, SIGTERM, SIGSEGV}) {
        const ProcessResult result = run(fixture({"--out", "100", "--signal", QString::number(signalNumber)}));
        // The status is the bare signal number, 9 for SIGKILL, and not the 128 + 9 a shell would
        // report.
        EXPECT_EQ(result.terminationStatus, signalNumber);
        EXPECT_EQ(result.standardOutput, pattern(1, 100)) << "output written before the signal is kept";
    }
}

TEST_F(FoundationProcessRunnerTest, ChildrenGetNoOtherDescriptorsAndInheritStandardInput) {
    // A descriptor opened without close-on-exec, as other code in the process may do.
    const int stray = ::open("/dev/null", O_RDONLY);
    // Below 3 it would have taken the place of a standard stream, and the child could rightly have
    // that number open.
    ASSERT_GE(stray, 3);
    const ProcessResult descriptors = run(fixture({"--list-fds"}));
    ::close(stray);
    QSet<QByteArray> open;
    for (const QByteArray& fd : descriptors.standardOutput.split(' '))
        if (!fd.isEmpty())
            open.insert(fd);
    QSet<QByteArray> expected{"1", "2"};
    struct stat ours {};
    // The test may itself run with standard input closed. The child is then expected to have none
    // either, so both checks below depend on this.
    const bool haveStdin = ::fstat(0, &ours) == 0;
    if (haveStdin)
        expected.insert("0");
    EXPECT_EQ(open, expected) << descriptors.standardOutput.toStdString();

    // Device and inode together identify the open file, which shows that the child has the same
    // standard input and not merely some descriptor 0.
    const ProcessResult identity = run(fixture({"--stdin-identity"}));
    EXPECT_EQ(identity.standardOutput, haveStdin
                                           ? QByteArray::number(ours.st_dev) + ':' + QByteArray::number(ours.st_ino)
                                           : QByteArray("closed"));
}

TEST_F(FoundationProcessRunnerTest, SixteenRunsInFlightAtOnceShareNothing) {
    std::array<ProcessCommand, 16> commands = {
        fixture({}), fixture({}), fixture({}), fixture({}), fixture({}), fixture({}), fixture({}), fixture({}),
        fixture({}), fixture({}), fixture({}), fixture({}), fixture({}), fixture({}), fixture({}), fixture({})};
    // Run i writes 1 MiB + i bytes and exits with i, so results handed to the wrong run differ in
    // both length and status.
    for (std::size_t i = 0; i < commands.size(); ++i)
        commands[i] = fixture({"--out", QString::number(megabyte + qsizetype(i)), "--err", QString::number(megabyte),
                               "--exit", QString::number(i)});
    std::array<std::optional<ProcessResult>, 16> results;
    runAll(commands, results);
    for (std::size_t i = 0; i < results.size(); ++i) {
        ASSERT_TRUE(results[i].has_value()) << i;
        EXPECT_EQ(results[i]->terminationStatus, qint32(i));
        EXPECT_TRUE(results[i]->standardOutput == pattern(1, megabyte + qsizetype(i))) << i;
        EXPECT_TRUE(results[i]->standardError == pattern(2, megabyte)) << i;
    }
}

// A runner that kept a thread of a limited pool busy for each waiting program could not start
// further ones. Here 24 programs hang while one more has to start and finish.
TEST_F(FoundationProcessRunnerTest, ProgramsThatNeverExitBlockNoOtherRun) {
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    constexpr int hanging = 24;
    std::array<std::optional<ProcessResult>, hanging> results;
    TaskScope scope;
    for (int i = 0; i < hanging; ++i) {
        const QString pidFile = directory.filePath(QString::number(i));
        (void)scope.spawn(runInto(&runner, fixture({"--pid-file", pidFile, "--pause"}), &results[std::size_t(i)]));
    }
    // Programs that have not written their file yet are left out, so the size of the list tells
    // how many have started.
    auto pids = [&directory] {
        QList<pid_t> found;
        for (int i = 0; i < hanging; ++i) {
            QFile file(directory.filePath(QString::number(i)));
            if (file.open(QIODevice::ReadOnly))
                found.append(pid_t(file.readAll().toLong()));
        }
        return found;
    };
    // Reads the ids again at each poll, so a program that was slow to write its file is killed
    // too. It goes on until the runner has completed every run.
    auto killAll = [&] {
        runOnEventLoop(waitUntil(&scheduler, [&] {
            for (const pid_t pid : pids())
                ::kill(pid, SIGKILL);
            return scope.activeCount() == 0;
        }));
    };

    runOnEventLoop(waitUntil(&scheduler, [&] { return pids().size() == hanging; }));
    // Checked again because the wait above also returns when its time is up.
    EXPECT_EQ(pids().size(), hanging) << "every run starts while the others hang";
    const ProcessResult quick = run(fixture({"--err-text", "done"}));
    EXPECT_EQ(quick.standardError, QByteArray("done"));
    EXPECT_EQ(scope.activeCount(), std::size_t(hanging)) << "the hanging runs are still waiting";

    killAll();
    for (const auto& result : results) {
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->terminationStatus, SIGKILL);
    }
}

TEST_F(FoundationProcessRunnerTest, ThousandsOfRunsLeaveNoDescriptorOrChildBehind) {
#if !defined(__linux__)
    GTEST_SKIP() << "descriptors and children are counted through /proc";
#endif
    // Warm up once, so that lazily opened descriptors (the pool's, Qt's) are counted on both sides.
    (void)run(ProcessCommand(QUrl::fromLocalFile("/usr/bin/true"), {}));
    const int descriptors = openDescriptorCount();
    const int children = childProcessCount();
    // The warm-up run must already have been reaped, zombies included.
    EXPECT_EQ(children, 0);

    // Of 2000 runs, every tenth names a missing program, which makes 200 launch failures. One
    // descriptor or zombie leaked on either path would be multiplied by hundreds and show in the
    // counts below.
    const int launchFailures =
        runOnEventLoop(runMany(&runner, ProcessCommand(QUrl::fromLocalFile("/usr/bin/true"), {}),
                               ProcessCommand(QUrl::fromLocalFile("/no/such/program"), {}), 2000));
    EXPECT_EQ(launchFailures, 200);
    EXPECT_EQ(openDescriptorCount(), descriptors);
    EXPECT_EQ(childProcessCount(), children);
}

namespace {

// Reads the process id a fixture wrote, once it is there.
pid_t waitForPid(Scheduler& scheduler, const QString& pidFile) {
    // If the file does not appear in time the result is 0, meaning no id. Zero must not be passed
    // on to kill as a process, where it stands for the caller's whole process group.
    runOnEventLoop(waitUntil(&scheduler, [&pidFile] { return QFile::exists(pidFile); }));
    QFile file(pidFile);
    return file.open(QIODevice::ReadOnly) ? pid_t(file.readAll().toLong()) : 0;
}

// Signal 0 sends nothing and only looks the process up. A zombie is still found, so true means
// ended and reaped; any error other than ESRCH does not count as gone.
bool processIsGone(pid_t pid) {
    return ::kill(pid, 0) < 0 && errno == ESRCH;
}

} // namespace

TEST_F(FoundationProcessRunnerTest, AProgramThatFloodsAStreamFailsPastTheLimitAndIsEnded) {
    constexpr qsizetype limit = megabyte;
    // The limit is 1 MiB and the helper is asked for a hundred gigabytes, so the run can end only
    // by being cut off.
    FoundationProcessRunner limited(scheduler, {.outputLimit = limit});
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const struct {
        const char* option;
        QString stream;
    } cases[] = {{"--out", "standard output"}, {"--err", "standard error"}};
    for (const auto& c : cases) {
        const QString pidFile = directory.filePath(QString::fromLatin1(c.option));
        try {
            // A hundred gigabytes: far more than the test could hold.
            const ProcessResult result = runOnEventLoop(
                limited.run(fixture({"--pid-file", pidFile, QString::fromLatin1(c.option), "100000000000"})));
            ADD_FAILURE() << c.option << " ended with status " << result.terminationStatus;
        } catch (const OutputLimitError& error) {
            // The error must name the stream that overflowed, and each case floods just one.
            EXPECT_EQ(error.stream(), c.stream);
            EXPECT_EQ(error.limit(), limit);
            EXPECT_TRUE(error.description().contains(c.stream)) << error.description().toStdString();
        }
        const pid_t pid = waitForPid(scheduler, pidFile);
        ASSERT_GT(pid, 0);
        // Checked at once, without polling, because the failure is supposed to arrive after the
        // program has been reaped.
        EXPECT_TRUE(processIsGone(pid)) << "the program is ended and reaped before the run fails";
    }
}

TEST_F(FoundationProcessRunnerTest, ACancelledRunEndsItsProgramAndKillsOneThatIgnoresTermination) {
    // A short grace keeps the second case quick, since it has to run out before the kill.
    FoundationProcessRunner quick(scheduler, {.terminationGrace = std::chrono::milliseconds(100)});
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    // The first program dies of SIGTERM at its default action, giving 15. The second ignores it,
    // so only the SIGKILL after the grace ends it, giving 9.
    const struct {
        QStringList options;
        qint32 status;
    } cases[] = {{{}, SIGTERM}, {{"--ignore-term"}, SIGKILL}};
    int index = 0;
    for (const auto& c : cases) {
        const QString pidFile = directory.filePath(QString::number(index++));
        // Declared before the scope, so that the scope and the task writing to this go first.
        std::optional<ProcessResult> result;
        TaskScope scope;
        // The signals are set before the process id is written, so that a cancel never comes first.
        TaskHandle handle = scope.spawn(
            runInto(&quick, fixture(c.options + QStringList{"--pid-file", pidFile, "--pause"}), &result));
        const pid_t pid = waitForPid(scheduler, pidFile);
        handle.cancel();
        runOnEventLoop(waitUntil(&scheduler, [&scope] { return scope.activeCount() == 0; }));
        // A cancelled run still delivers a result, with the signal as its status, and does not
        // throw.
        ASSERT_TRUE(result.has_value()) << c.options.join(' ').toStdString();
        EXPECT_EQ(result->terminationStatus, c.status) << c.options.join(' ').toStdString();
        EXPECT_TRUE(processIsGone(pid));
    }
}

TEST_F(FoundationProcessRunnerTest, ACancelledRunThatAsksForAnInterruptSendsSigintAndKillsOnlyAfterItsGrace) {
    FoundationProcessRunner quick(scheduler, {.terminationGrace = std::chrono::milliseconds(100),
                                              .interruptionGrace = std::chrono::milliseconds(300)});
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    // A program that finishes on SIGINT exits by itself; SIGTERM would end it first (status 15), and one
    // that ignores the interrupt is killed once the grace has passed.
    const struct {
        QStringList options;
        qint32 status;
    } cases[] = {{{"--exit-on-int", "7"}, 7}, {{"--ignore-int"}, SIGKILL}};
    int index = 0;
    for (const auto& c : cases) {
        const QString pidFile = directory.filePath(QString::number(index++));
        // The signals are set before the process id is written, so that a cancel never comes first.
        ProcessCommand command = fixture(c.options + QStringList{"--pid-file", pidFile, "--pause"});
        // Cancelling now sends SIGINT in place of SIGTERM, and the longer interruption grace
        // applies before the kill.
        command.ending = ProcessCommand::Ending::interrupt;
        std::optional<ProcessResult> result;
        TaskScope scope;
        TaskHandle handle = scope.spawn(runInto(&quick, command, &result));
        const pid_t pid = waitForPid(scheduler, pidFile);
        handle.cancel();
        runOnEventLoop(waitUntil(&scheduler, [&scope] { return scope.activeCount() == 0; }));
        ASSERT_TRUE(result.has_value()) << c.options.join(' ').toStdString();
        EXPECT_EQ(result->terminationStatus, c.status) << c.options.join(' ').toStdString();
        EXPECT_TRUE(processIsGone(pid));
    }
}

TEST_F(FoundationProcessRunnerTest, DestroyingTheRunnerWaitsForNoProgramAndEndsThoseStillRunning) {
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString pidFile = directory.filePath(QStringLiteral("pid"));
    // Held by pointer so that it can be destroyed while its run is still in flight.
    auto doomed = std::make_unique<FoundationProcessRunner>(scheduler);
    std::optional<ProcessResult> result;
    TaskScope scope;
    (void)scope.spawn(runInto(doomed.get(), fixture({"--pid-file", pidFile, "--pause"}), &result));
    const pid_t pid = waitForPid(scheduler, pidFile);

    doomed.reset(); // returns although the program would never end by itself
    // The destructor does not wait, so the program's end is polled for separately. The check needs
    // it reaped as well, even with the runner gone.
    runOnEventLoop(waitUntil(&scheduler, [pid] { return processIsGone(pid); }));
    EXPECT_TRUE(processIsGone(pid));
    EXPECT_FALSE(result.has_value()) << "nobody is resumed once the runner is gone";
    // The task stays suspended inside the run and so still counts as active.
    EXPECT_EQ(scope.activeCount(), std::size_t(1));
}

namespace {

ProcessCommand shell(const QString& script) {
    return ProcessCommand(QUrl::fromLocalFile(QStringLiteral("/bin/sh")), {QStringLiteral("-c"), script});
}

// Gone, or a zombie that nobody has reaped yet (an orphan's new parent may be slow to reap it).
bool processHasEnded(pid_t pid) {
    if (processIsGone(pid))
        return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // The process may have vanished since the check above; false is harmless then, because callers
    // poll and the next check finds it gone.
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The state letter follows the name's closing parenthesis and a space.
    return line.mid(line.lastIndexOf(')') + 2).startsWith('Z');
}

} // namespace

// A shell that starts a program in the background: the run is over when the shell is, and what the
// shell left behind (here holding the run's output) ends with the run.
TEST_F(FoundationProcessRunnerTest, ARunEndsWithItsProgramAndTakesTheProgramsItStartedWithIt) {
    FoundationProcessRunner quick(scheduler, {.outputLimit = megabyte, .terminationGrace = std::chrono::milliseconds(100)});
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    // Each script writes the background id to a temporary name and then renames it. The rename is
    // a single step, so waitForPid cannot find the file half written. In the third script the
    // shell's ignored SIGTERM is inherited by sleep, so both need SIGKILL.
    const struct {
        const char* name;
        const char* script; // %1: where the background program's id goes
        bool cancel;
        std::optional<qint32> status; // none: the run fails on its output
    } cases[] = {
        {"ends, leaving a program that holds its output", "sleep 60 & echo $! > %1.new; mv %1.new %1; echo done",
         false, 0},
        {"cancelled while it waits for its background program", "sleep 60 & echo $! > %1.new; mv %1.new %1; wait",
         true, SIGTERM},
        {"cancelled, ignoring termination with a background program",
         "trap '' TERM; sleep 60 & echo $! > %1.new; mv %1.new %1; wait", true, SIGKILL},
        {"floods its output with a background program", "sleep 60 & echo $! > %1.new; mv %1.new %1; yes", false,
         std::nullopt},
    };
    int index = 0;
    for (const auto& c : cases) {
        const QString pidFile = directory.filePath(QString::number(index++));
        std::optional<ProcessResult> result;
        std::exception_ptr failure;
        // The handler keeps the exception that ends a task, which is how the flooding case gets at
        // its OutputLimitError.
        TaskScope scope([&failure](std::exception_ptr error) { failure = error; });
        TaskHandle handle = scope.spawn(runInto(&quick, shell(QString::fromLatin1(c.script).arg(pidFile)), &result));
        const pid_t background = waitForPid(scheduler, pidFile);
        ASSERT_GT(background, 0) << c.name;
        if (c.cancel)
            handle.cancel();
        // The first script's sleep holds the output open for 60 seconds, but this wait gives up
        // after 20. A run that waited for the output to close would still be active at the check
        // below.
        runOnEventLoop(waitUntil(&scheduler, [&scope] { return scope.activeCount() == 0; }));
        // Waited for on its own, as the background program may end slightly after the run is
        // reported.
        runOnEventLoop(waitUntil(&scheduler, [background] { return processHasEnded(background); }));

        EXPECT_EQ(scope.activeCount(), std::size_t(0)) << c.name << ": the run is still pending";
        EXPECT_TRUE(processHasEnded(background)) << c.name;
        if (c.status) {
            ASSERT_TRUE(result.has_value()) << c.name;
            EXPECT_EQ(result->terminationStatus, *c.status) << c.name;
        } else {
            EXPECT_FALSE(result.has_value()) << c.name;
            EXPECT_THROW(std::rethrow_exception(failure), OutputLimitError) << c.name;
        }
        // An empty status does not equal 0, so this applies only to the script that ends by
        // itself; its output must be complete although sleep still held the stream.
        if (c.status == 0) {
            EXPECT_EQ(result->standardOutput, "done\n") << c.name;
        }
        ::kill(background, SIGKILL);
    }
}
