/*
 * Runs command sessions with their surroundings faked: the control socket path lies in a fresh
 * temporary folder where nothing listens, and opening a window or working headless is replaced by
 * lambdas that count or record. The fixture's run() parses the arguments, drives one session until
 * it signals that it finished, and hands back the exit code with the text of both streams. The
 * counters belong to the fixture, so they add up over the runs within a test. Apart from that, a
 * Linux test picks the progress style from real pseudo-terminals and pipes, and the last test
 * interrupts a session it has not run.
 */
#include "control/CommandSession.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QTemporaryDir>

#if defined(Q_OS_LINUX)
#include <pty.h>
#include <unistd.h>
#endif

namespace sandlark {
namespace {

using namespace std::chrono_literals;

// A command with no instance listening: what the session does on its own, before and instead of the
// socket (the end-to-end tests drive it against a real window).
class CommandSessionTest : public ::testing::Test {
protected:
    struct Outcome {
        int exitCode = -1;
        QString out;
        QString err;
    };

    Outcome run(const QStringList& arguments, ProgressLines::Style style = ProgressLines::Style::lines)
    {
        CommandSession::Environment environment;
        environment.progressStyle = style;
        environment.socketPath = folder.filePath(QStringLiteral("control"));
        // With no time to wait, a launched window that does not answer is given up at once; the
        // expected text "within 0 seconds" comes from this value.
        environment.launchTimeout = 0ms;
        // An empty result means the window was opened; a text is the reason it was not, which the
        // session quotes in its message.
        environment.launchInstance = [this]() -> std::optional<QString> {
            ++launches;
            return launchRefusal;
        };
        // One progress line and a ready reply are enough to tell the two streams apart: the line
        // goes to the error stream, the outcome to the output.
        environment.runHeadless = [this](ControlRequest request,
                                         CommandSession::Progress progress) -> Task<ControlReply> {
            ranHere.append(request.command);
            progress(QStringLiteral("Checking this Mac"));
            co_return ControlReply::success({{"ok", true}, {"ready", true}, {"checks", QJsonArray()}});
        };
        QString out;
        QString err;
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        CommandSession session(CommandLine::parse(arguments), environment, outStream, errStream);
        QEventLoop loop;
        // Below zero means that no exit code has arrived yet.
        int exitCode = -1;
        QObject::connect(&session, &CommandSession::finished, &loop, [&](int code) {
            exitCode = code;
            loop.quit();
        });
        session.run();
        // The session may finish inside run(). The quit() would then come before exec(), have no
        // effect on it, and leave the loop waiting for a signal that has already been sent.
        if (exitCode < 0)
            loop.exec();
        return {exitCode, out, err};
    }

    QTemporaryDir folder;
    int launches = 0;
    std::optional<QString> launchRefusal;
    QList<ControlCommand> ranHere;
};

TEST_F(CommandSessionTest, WithoutAnInstanceEachCommandDoesWhatItCan)
{
    const Outcome check = run({QStringLiteral("check")});
    EXPECT_EQ(check.exitCode, 0);
    EXPECT_EQ(check.out, "Setup ready\n");
    EXPECT_EQ(check.err, "Checking this Mac\n");
    EXPECT_EQ(ranHere, QList<ControlCommand>{ControlCommand::check});

    const Outcome stop = run({QStringLiteral("stop")});
    EXPECT_EQ(stop.exitCode, 1);
    EXPECT_EQ(stop.out, "No Sandlark workspace is running.\nStart one with: sandlark start\n");

    // A refused address needs no window to say so.
    const Outcome refused = run({QStringLiteral("start"), QStringLiteral("ftp://example.com")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.out.startsWith("The ftp URL scheme is not supported.\n"));
    EXPECT_EQ(launches, 0);
    // Still the one entry from the check: neither stop nor the refused start worked headless.
    EXPECT_EQ(ranHere.size(), 1);
}

TEST_F(CommandSessionTest, StartOpensAWindowAndGivesUpWhenItNeverAnswers)
{
    const Outcome silent = run({QStringLiteral("start"), QStringLiteral("example.com")});
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(silent.exitCode, 1);
    EXPECT_EQ(silent.err, "Opening Sandlark\n");
    EXPECT_EQ(silent.out, "Sandlark did not answer within 0 seconds of opening.\n");

    // Takes effect on the next run, because the launch lambda reads the member when it is called.
    launchRefusal = QStringLiteral("there is no display");
    const Outcome refused = run({QStringLiteral("start"), QStringLiteral("--json")});
    EXPECT_EQ(launches, 2);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.out.contains("\"error\": \"launchFailed\"")) << refused.out.toStdString();
    EXPECT_TRUE(refused.out.contains("Sandlark could not be opened: there is no display."))
        << refused.out.toStdString();
}

TEST_F(CommandSessionTest, OnOneTerminalTheProgressIsOneLineErasedBeforeTheOutcome)
{
    const Outcome lines = run({QStringLiteral("check")});
    EXPECT_EQ(lines.err, "Checking this Mac\n");

    const Outcome inPlace = run({QStringLiteral("check")}, ProgressLines::Style::inPlace);
    EXPECT_EQ(inPlace.exitCode, 0);
    // The carriage return goes back to the first column and ESC[K erases to the end of the line.
    // The pair comes before the text and again after it, with no newline, so the outcome starts on
    // an empty line.
    EXPECT_EQ(inPlace.err, "\r\033[KChecking this Mac\r\033[K");
    EXPECT_EQ(inPlace.out, "Setup ready\n");
}

#if defined(Q_OS_LINUX)
TEST(ProgressLinesTest, InPlaceOnlyWhereOutputAndErrorAreOneTerminal)
{
    // openpty() fills in both ends of a pseudo-terminal. The follower is the end that a program
    // sees as its terminal, so it stands for the output and error streams below.
    int terminal = -1;
    int follower = -1;
    ASSERT_EQ(::openpty(&terminal, &follower, nullptr, nullptr, nullptr), 0);
    int other = -1;
    int otherFollower = -1;
    ASSERT_EQ(::openpty(&other, &otherFollower, nullptr, nullptr, nullptr), 0);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);

    int width = 0;
    EXPECT_EQ(ProgressLines::styleFor(follower, follower, &width), ProgressLines::Style::inPlace);
    EXPECT_EQ(ProgressLines::styleFor(pipeEnds[1], follower), ProgressLines::Style::lines) << "output to a pipe";
    EXPECT_EQ(ProgressLines::styleFor(follower, pipeEnds[1]), ProgressLines::Style::lines) << "errors to a pipe";
    // Both descriptors are terminals here, so testing each one by itself would not do: they have
    // to be the same terminal.
    EXPECT_EQ(ProgressLines::styleFor(otherFollower, follower), ProgressLines::Style::lines) << "two terminals";
    for (const int fd : {terminal, follower, other, otherFollower, pipeEnds[0], pipeEnds[1]})
        ::close(fd);
}
#endif

TEST_F(CommandSessionTest, CtrlCEndsACommandThatIsNoRun)
{
    // Neither the launch nor the headless function is set, so the interrupt has to be answered
    // without them.
    CommandSession::Environment environment;
    environment.socketPath = folder.filePath(QStringLiteral("control"));
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    CommandSession session(CommandLine::parse({QStringLiteral("status"), QStringLiteral("--json")}), environment,
                           outStream, errStream);
    int exitCode = -1;
    // The lambda runs directly while the signal is emitted, so the code is known when interrupt()
    // returns and no event loop is needed.
    QObject::connect(&session, &CommandSession::finished, [&exitCode](int code) { exitCode = code; });
    session.interrupt();
    EXPECT_EQ(exitCode, CommandSession::interruptedExitCode);
    EXPECT_TRUE(out.contains("\"error\": \"interrupted\"")) << out.toStdString();
}

} // namespace
} // namespace sandlark
