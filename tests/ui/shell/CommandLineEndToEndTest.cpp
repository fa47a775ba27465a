// The sandlark command driving a window on the simulated Mac: the window (composition and control server)
// runs in this process, the commands are the real `sandlark` command (the small client, which hands what
// needs more to the window program) run as a child process.
#include "ApplicationFixture.h"

#include "app/WorkspaceCoordinator.h"
#include "control/ControlProtocol.h"
#include "control/ReplyContract.h"
#include "platform/simulated/SimulatedMacStore.h"
#include "support/JsonSchema.h"
#include "support/QtPrinting.h"
#include "support/TestCertificate.h"
#include "ui/shell/Composition.h"
#include "ui/shell/RemoteControl.h"
#include "ui/workspace/LinkConfirmation.h"
#include "ui/workspace/WorkspaceView.h"
#include "ui/workspace/WorkspaceWindow.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QLockFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <csignal>
#include <functional>
#include <memory>

namespace sandlark {
namespace {

using namespace std::chrono_literals;
using sandlark::testing::TestCertificate;

// Tests get a window in one of two ways. openWindow runs it in this process, where coordinator()
// shows its state directly; a start command that finds none opens it as a separate process, which
// can be reached only through its lock, its socket and the state file. Either way the commands are
// children that share the fixture's environment.
class CommandLineEndToEndTest : public testing::ApplicationFixture {
protected:
    CommandLineEndToEndTest() : ApplicationFixture(QStringLiteral(SANDLARK_CLIENT)) {}
    // Runs before the fixture's members are destroyed, while the socket path that leads to the
    // lock file is still there.
    ~CommandLineEndToEndTest() override { endLaunchedWindow(); }

    // Needs a composition, so it may be called only after openWindow.
    WorkspaceCoordinator& coordinator() { return composition->coordinator(); }

    // The process id of a window that a command opened, from the instance lock it holds.
    std::optional<qint64> launchedWindow() const
    {
        qint64 pid = 0;
        QString host;
        QString application;
        // The lock file is read, not taken. After openWindow it names this very process, which
        // must not count: endLaunchedWindow would otherwise send the signal to the test itself.
        // Zero and negative ids are left out because kill takes them for process groups.
        if (!QLockFile(socketPath + QStringLiteral(".lock")).getLockInfo(&pid, &host, &application) || pid <= 0 ||
            pid == QCoreApplication::applicationPid())
            return std::nullopt;
        return pid;
    }

    // A window that a command opened (as it should or not) ends with the test, by its process id.
    void endLaunchedWindow() const
    {
        // With no lock, or with the lock held by this process, there is nobody to signal.
        if (const std::optional<qint64> pid = launchedWindow())
            ::kill(static_cast<pid_t>(*pid), SIGTERM);
    }

    // Read from the source tree on each call, so the replies are held against the schema as it is
    // documented there.
    static testing::JsonSchema replySchema()
    {
        QFile file(QStringLiteral(SANDLARK_SOURCE_DIR "/docs/command-replies.schema.json"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return testing::JsonSchema(QJsonDocument::fromJson(file.readAll()).object());
    }

    // Runs the command with --json and checks its reply against the documented contract: one JSON object,
    // its "error" (when not ok) and the exit status agreeing.
    QJsonObject conformingReply(QStringList arguments, int exitCode) const
    {
        // Added before the command line is put together for the failure messages, so a failed
        // check shows exactly what was run. Callers leave --json out.
        arguments << QStringLiteral("--json");
        const Outcome outcome = sandlark(arguments);
        const std::string command = arguments.join(' ').toStdString();
        EXPECT_EQ(outcome.exitCode, exitCode) << command << "\n" << outcome.out.toStdString();
        QJsonParseError error;
        // The parser refuses text after the closing brace, so a second object or a stray progress
        // line on standard output fails here as well.
        const QJsonDocument document = QJsonDocument::fromJson(outcome.out.toUtf8(), &error);
        EXPECT_TRUE(document.isObject()) << command << ": " << outcome.out.toStdString();
        const QJsonObject reply = document.object();
        const QStringList violations = replySchema().violations(reply);
        EXPECT_TRUE(violations.isEmpty()) << command << ":\n  " << violations.join("\n  ").toStdString() << "\n"
                                          << outcome.out.toStdString();
        // Status 1 and the usage status 2 both have to go with ok being false. A missing "ok" also
        // reads as false and would slip through here, but the schema check above reports it.
        EXPECT_EQ(reply.value("ok").toBool(), exitCode == 0) << command;
        return reply;
    }

    // Sends raw bytes to the window and collects every message it answers with until it closes.
    QList<QJsonObject> exchange(const QByteArray& bytes) const
    {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        // The server lives in this same thread, so the socket's own blocking waits would give it
        // no turn to answer. Both waits in this method go through the event loop instead.
        EXPECT_TRUE(waitFor([&socket] { return socket.state() == QLocalSocket::ConnectedState; }, 10s));
        socket.write(bytes);
        FrameReader reader(ControlProtocol::maxReplyBytes);
        QByteArray received;
        EXPECT_TRUE(waitFor(
            [&socket, &received] {
                // Reading goes on at each turn, and the end is recognised by the window closing
                // the connection. A window that kept it open would fail the wait after ten
                // seconds.
                received += socket.readAll();
                return socket.state() == QLocalSocket::UnconnectedState;
            },
            10s));
        // Picks up whatever is still buffered after the close, before the messages are taken
        // apart.
        received += socket.readAll();
        reader.append(received);
        QList<QJsonObject> messages;
        while (const std::optional<QJsonObject> message = reader.next())
            messages.append(*message);
        return messages;
    }

    // The state file is the one thing this process, the window and the child commands share about
    // the Mac. An edit made before openWindow is there for the first setup check; one made between
    // two commands is met by the next command that looks.
    void editMac(const std::function<void(SimulatedMacState&)>& edit) const
    {
        SimulatedMacStore(statePath).update(edit);
    }
};

// Builds a message by hand: four bytes of length, most significant first, then the body. The nine
// bytes of ["start"] get the header 00 00 00 09. ControlProtocol::frame takes a JSON object, so it
// could not produce the broken bodies the tests send.
QByteArray lengthPrefixed(const QByteArray& body)
{
    // Left uninitialized because the next line fills all four bytes.
    QByteArray header(4, Qt::Uninitialized);
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), header.data());
    return header + body;
}

TEST_F(CommandLineEndToEndTest, StartAgainstTheRunningWindowReachesRunning)
{
    openWindow();

    // Nothing serves localhost:3000 here: the page opens without waiting for it.
    const Outcome outcome = sandlark({QStringLiteral("start"), QStringLiteral("--device"), QStringLiteral("iPhone 16"),
                                      QStringLiteral("--no-wait"), QStringLiteral("localhost:3000/app")});

    EXPECT_EQ(outcome.exitCode, 0) << outcome.out.toStdString() << outcome.err.toStdString();
    // The result goes to standard output and the progress to standard error, so a script can read
    // the one without filtering out the other.
    EXPECT_EQ(outcome.out, "Workspace running\n");
    EXPECT_TRUE(outcome.err.contains("Booting iPhone 16\n")) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains("Waiting for Safari Web Inspector\n"));
    EXPECT_EQ(coordinator().phase(), WorkspacePhase::running);
    EXPECT_EQ(coordinator().urlInput(), "http://localhost:3000/app");
    EXPECT_EQ(SimulatedMacStore(statePath).read().inspectorWindows.size(), 1);

    // This second child knows nothing of the first. What it reports has come from the window
    // through the socket.
    const Outcome status = sandlark({QStringLiteral("status"), QStringLiteral("--json")});
    EXPECT_EQ(status.exitCode, 0);
    const QJsonObject report = QJsonDocument::fromJson(status.out.toUtf8()).object();
    EXPECT_EQ(report.value("phase"), "running");
    EXPECT_EQ(report.value("device").toObject().value("name"), "iPhone 16");
    EXPECT_EQ(report.value("address"), "http://localhost:3000/app");
    // The member has to be present and null. A missing one would read as undefined, which is not
    // equal to null.
    EXPECT_EQ(report.value("recovery"), QJsonValue::Null);

    const Outcome stop = sandlark({QStringLiteral("stop")});
    EXPECT_EQ(stop.exitCode, 0);
    EXPECT_EQ(stop.out, "Stopped; external apps were left running\n");
    EXPECT_EQ(coordinator().phase(), WorkspacePhase::idle);
}

TEST_F(CommandLineEndToEndTest, ARefusedAddressAndAnUnknownOrAmbiguousDeviceExitWithOne)
{
    // The copy keeps the name and the runtime of the iPhone 16 and differs only in its UDID. Name
    // and runtime together therefore cannot tell the two apart, and the reply has to offer UDIDs.
    // The edit comes before openWindow so that the window's first look at the devices finds both.
    editMac([](SimulatedMacState& mac) {
        SimulatedDevice twin = *mac.device(QStringLiteral("A1B2C3D4-0002-4000-8000-000000000002"));
        twin.udid = QStringLiteral("A1B2C3D4-0009-4000-8000-000000000009");
        mac.devices.append(twin);
    });
    openWindow();

    // The arguments of a command that must be refused, and the text its output has to begin with.
    struct Case {
        QStringList arguments;
        QString out;
    };
    const Case cases[] = {
        {{"start", "ftp://files.example.com"},
         "The ftp URL scheme is not supported.\nUse an HTTP or HTTPS address, for example http://localhost:3000.\n"},
        {{"start", "--device", "Pixel 9", "example.com"},
         "No simulator device is named \"Pixel 9\" or has that UDID.\nList the devices with: sandlark devices\n"
         "  iPad (10th generation)@17.5  (A1B2C3D4-0005-4000-8000-000000000005)\n"},
        {{"start", "--device", "iPhone 16", "example.com"},
         "2 simulator devices are named \"iPhone 16\".\n"
         "Choose one by its UDID: A1B2C3D4-0002-4000-8000-000000000002 (iPhone 16 — iOS 18.2); "
         "A1B2C3D4-0009-4000-8000-000000000009 (iPhone 16 — iOS 18.2)\n"
         "  iPhone 16@18.2  (A1B2C3D4-0002-4000-8000-000000000002)\n"
         "  iPhone 16@18.2  (A1B2C3D4-0009-4000-8000-000000000009)\n"},
    };
    for (const Case& testCase : cases) {
        const Outcome outcome = sandlark(testCase.arguments);
        EXPECT_EQ(outcome.exitCode, 1) << testCase.arguments.join(' ').toStdString();
        // Comparing the beginning is enough: the Pixel 9 case can then give just the first row of
        // the device list that follows the message.
        EXPECT_TRUE(outcome.out.startsWith(testCase.out)) << outcome.out.toStdString();
    }
    // None of the three refusals may have begun a run: the phase is still idle and no inspector
    // window was opened on the simulated Mac.
    EXPECT_EQ(coordinator().phase(), WorkspacePhase::idle);
    EXPECT_TRUE(SimulatedMacStore(statePath).read().inspectorWindows.isEmpty());

    const Outcome json = sandlark({"start", "--json", "--device", "iPhone 16"});
    const QJsonObject report = QJsonDocument::fromJson(json.out.toUtf8()).object();
    EXPECT_EQ(report.value("ok"), false);
    EXPECT_EQ(report.value("error"), "unknownDevice");
    // The candidates are the original iPhone 16 and its copy, the same two that the text reply
    // lists.
    EXPECT_EQ(report.value("candidates").toArray().size(), 2);
}

TEST_F(CommandLineEndToEndTest, AStartRefusedForTheSetupListsTheRowsToComplete)
{
    // Withdrawn before the window opens, so its first setup check already fails on this row.
    editMac([](SimulatedMacState& mac) { mac.accessibilityTrusted = false; });
    openWindow();

    const Outcome outcome = sandlark({QStringLiteral("start"), QStringLiteral("example.com")});

    EXPECT_EQ(outcome.exitCode, 1);
    // Only the rows that are not passed, then the status and recovery lines.
    // Only the rows that are not passed, each with what to do, then one summary line; nothing of the window.
    const QStringList lines = outcome.out.split('\n');
    // Five lines of text, each ended by a line break; splitting leaves an empty sixth entry after
    // the last one.
    ASSERT_EQ(lines.size(), 6) << outcome.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith("failed   Accessibility permission: ")) << outcome.out.toStdString();
    EXPECT_EQ(lines[1], "         to do: allow Sandlark in System Settings > Privacy & Security > Accessibility");
    EXPECT_EQ(lines[2], "blocked  Safari developer features: Accessibility access is needed to verify Safari.");
    EXPECT_EQ(lines[3], "         to do: complete the rows above first");
    // One row failed and one is blocked by it, which makes the 2 of 7. The five rows that passed
    // are counted but not printed.
    EXPECT_EQ(lines[4], "Setup incomplete: 2 of 7 checks not passed; do the steps above, then run: sandlark start");
    // These words belong to the window's own wording, its buttons and its layout, and would
    // mislead someone reading a terminal.
    for (const char* windowWord : {"click", "Check Again", "[", "above before starting"})
        EXPECT_FALSE(outcome.out.contains(windowWord)) << windowWord;
    EXPECT_EQ(coordinator().phase(), WorkspacePhase::idle);

    const Outcome json = sandlark({QStringLiteral("start"), QStringLiteral("--json")});
    const QJsonObject report = QJsonDocument::fromJson(json.out.toUtf8()).object();
    EXPECT_EQ(report.value("error"), "setupIncomplete");
    // The same summary without its advice, because the JSON reply has no rows printed above it to
    // point at.
    EXPECT_EQ(report.value("message"), "Setup incomplete: 2 of 7 checks not passed");
}

TEST_F(CommandLineEndToEndTest, CheckWithoutAWindowOverAMacWithoutXcode)
{
    editMac([](SimulatedMacState& mac) { mac.xcodeInstalled = false; });

    // No window is opened in this test, so the command has to look at the simulated Mac by itself.
    const Outcome outcome = sandlark({QStringLiteral("check"), QStringLiteral("--json")});

    EXPECT_EQ(outcome.exitCode, 1) << outcome.err.toStdString();
    const QJsonObject report = QJsonDocument::fromJson(outcome.out.toUtf8()).object();
    EXPECT_EQ(report.value("ready"), false);
    EXPECT_EQ(report.value("ok"), false);
    const QJsonArray checks = report.value("checks").toArray();
    // The rows are addressed by position below, so their number is settled first.
    ASSERT_EQ(checks.size(), 7);
    const QJsonObject xcode = checks[2].toObject();
    EXPECT_EQ(xcode.value("id"), "xcode");
    EXPECT_EQ(xcode.value("state"), "failed");
    EXPECT_EQ(xcode.value("action"), "openXcodeDownload");
    // The row after Xcode is blocked, not failed: it could not be judged without Xcode. The first
    // row does not depend on it and still passes.
    EXPECT_EQ(checks[3].toObject().value("state"), "blocked");
    EXPECT_EQ(checks[0].toObject().value("state"), "passed");
    EXPECT_TRUE(outcome.err.contains("Checking this Mac\n")) << outcome.err.toStdString();

    // No window is there to remember the earlier result, so the next command reads the changed
    // state file afresh.
    editMac([](SimulatedMacState& mac) { mac.xcodeInstalled = true; });
    const Outcome ready = sandlark({QStringLiteral("check")});
    EXPECT_EQ(ready.exitCode, 0) << ready.out.toStdString();
    // The rows, one summary line, and where the simulated Mac keeps its state.
    EXPECT_TRUE(ready.out.endsWith("Setup ready\nSimulated Mac state file: " + statePath + "\n"))
        << ready.out.toStdString();

    const Outcome devices = sandlark({QStringLiteral("devices")});
    EXPECT_EQ(devices.exitCode, 0);
    EXPECT_TRUE(devices.out.contains("iPhone 16 Pro — iOS 18.2  (A1B2C3D4-0001-4000-8000-000000000001)\n"))
        << devices.out.toStdString();
}

TEST_F(CommandLineEndToEndTest, DiagnoseWritesOneReportWithoutAWindow)
{
    const QString file = folder.filePath(QStringLiteral("report.json"));
    // With --output the report goes to the file and standard output stays empty; without it,
    // further down, the report itself is what gets printed.
    const Outcome written = sandlark({QStringLiteral("diagnose"), QStringLiteral("--output"), file});
    EXPECT_EQ(written.exitCode, 0) << written.err.toStdString();
    EXPECT_TRUE(written.out.isEmpty());
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QJsonObject report = QJsonDocument::fromJson(saved.readAll()).object();
    EXPECT_EQ(report.value("format"), "sandlark-diagnose");
    EXPECT_EQ(report.value("platform"), "Simulated Mac");
    EXPECT_FALSE(report.value("screens").toArray().isEmpty());
    EXPECT_TRUE(report.value("accessibility").toObject().contains("safari"));
    // A start would open a window when none runs. This command must do its work without one.
    EXPECT_FALSE(launchedWindow()) << "no window was opened";

    const Outcome printed = sandlark({QStringLiteral("diagnose"), QStringLiteral("--with-titles")});
    EXPECT_EQ(printed.exitCode, 0) << printed.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(printed.out.toUtf8()).object().value("withTitles"), true);

    // The folder named "missing" does not exist and is not made for the report. The reason goes to
    // standard error here, since standard output is the place for the report.
    const Outcome refused =
        sandlark({QStringLiteral("diagnose"), QStringLiteral("--output"), folder.filePath("missing/report.json")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("the report could not be written")) << refused.err.toStdString();
}

TEST_F(CommandLineEndToEndTest, CertificatesAndTheLocationPermissionWithoutAWindow)
{
    const QString phone = QStringLiteral("A1B2C3D4-0001-4000-8000-000000000001");
    // The device is booted and given a location permission for Safari, so that the reset at the
    // end of the test has something to take away.
    editMac([&phone](SimulatedMacState& mac) {
        mac.device(phone)->state = QStringLiteral("Booted");
        mac.device(phone)->locationPermissions = {QStringLiteral("com.apple.mobilesafari")};
    });
    QString error;
    // Each certificate gets a folder of its own, so generating the second cannot overwrite files
    // of the first.
    QDir().mkpath(folder.filePath(QStringLiteral("ca")));
    QDir().mkpath(folder.filePath(QStringLiteral("leaf")));
    // The two differ in their CA flag. The authority may be added as a root; the leaf, made with
    // CA:FALSE, is there to be refused.
    const std::optional<TestCertificate> authority = TestCertificate::generate(
        folder.filePath(QStringLiteral("ca")), &error, QStringLiteral("Dev CA"), QStringLiteral("critical,CA:TRUE"));
    const std::optional<TestCertificate> leaf = TestCertificate::generate(
        folder.filePath(QStringLiteral("leaf")), &error, QStringLiteral("myapp.test"), QStringLiteral("CA:FALSE"));
    // Generating can fail, and the paths of both are used from here on, so the test cannot go on
    // without them.
    ASSERT_TRUE(authority && leaf) << error.toStdString();

    const Outcome refused = sandlark({QStringLiteral("certificate"), QStringLiteral("add"), leaf->certificatePath,
                                      QStringLiteral("--device"), phone});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.out.startsWith("myapp.test is not a certificate authority")) << refused.out.toStdString();

    const Outcome added = sandlark({QStringLiteral("certificate"), QStringLiteral("add"), authority->certificatePath,
                                    QStringLiteral("--device"), phone, QStringLiteral("--json")});
    EXPECT_EQ(added.exitCode, 0) << added.out.toStdString() << added.err.toStdString();
    const QJsonObject report = QJsonDocument::fromJson(added.out.toUtf8()).object();
    EXPECT_EQ(report.value("ok"), true);
    const QString fingerprint = report.value("certificate").toObject().value("fingerprint").toString();
    // 32 bytes give 64 hex digits, and the 31 colons between the pairs bring it to 95.
    EXPECT_EQ(fingerprint.size(), 95) << "32 bytes as hex pairs with colons";
    EXPECT_TRUE(added.err.contains("Dev CA, SHA-256 " + fingerprint + ", expires ")) << added.err.toStdString();
    // One root certificate and no more: the refused leaf left nothing on the device.
    EXPECT_EQ(SimulatedMacStore(statePath).read().device(phone)->rootCertificates.size(), 1);

    const Outcome listed = sandlark({QStringLiteral("certificate"), QStringLiteral("list")});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_TRUE(listed.out.startsWith("Dev CA  SHA-256 " + fingerprint + "  expires ")) << listed.out.toStdString();

    // The first 11 characters are four bytes with their colons, 8 + 3, and such a beginning is
    // enough to name the certificate to remove.
    const Outcome removed =
        sandlark({QStringLiteral("certificate"), QStringLiteral("remove"), fingerprint.left(11)});
    EXPECT_EQ(removed.exitCode, 0) << removed.out.toStdString();
    EXPECT_EQ(sandlark({QStringLiteral("certificate"), QStringLiteral("list")}).out,
              "No development certificates are trusted\n");

    const Outcome reset = sandlark({QStringLiteral("reset-permissions"), QStringLiteral("--device"), phone});
    EXPECT_EQ(reset.exitCode, 0) << reset.out.toStdString();
    EXPECT_TRUE(reset.out.contains("Reset Safari's location permission on iPhone 16 Pro")) << reset.out.toStdString();
    // Read back from the state file, so this checks the change to the device and not just the
    // sentence the command printed.
    EXPECT_TRUE(SimulatedMacStore(statePath).read().device(phone)->locationPermissions.isEmpty());
}

TEST_F(CommandLineEndToEndTest, OtherCommandsSayThatNoWorkspaceRuns)
{
    // Unlike start, stop does not open a window when it finds none; it answers with what to run
    // instead.
    const Outcome outcome = sandlark({QStringLiteral("stop")});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.out, "No Sandlark workspace is running.\nStart one with: sandlark start\n");
}

TEST_F(CommandLineEndToEndTest, NeitherEndUsesASocketInAFolderOthersCanChange)
{
    // The right to write for others is what matters here: whoever can write to the folder could
    // put a socket of their own in place of the window's.
    ASSERT_TRUE(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                         QFileDevice::ExeOwner | QFileDevice::WriteOther |
                                                         QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QString problem = QStringLiteral("Other users can change the folder %1.").arg(folder.path());

    const Outcome outcome = sandlark({QStringLiteral("start"), QStringLiteral("example.com")});
    EXPECT_EQ(outcome.exitCode, 1);
    // The refusal comes before the command tries to open a window, which would have left a lock
    // file beside the socket.
    EXPECT_EQ(outcome.out, problem + " Sandlark does not send commands through it.\n");
    // No window was opened for it.
    EXPECT_FALSE(QFile::exists(socketPath + QStringLiteral(".lock")));

    // Put together by hand because openWindow asserts that listening succeeds, and here it has to
    // fail. openWindow would also take the instance lock, whose file was just checked to be
    // absent.
    LaunchOptions options;
    options.platform = LaunchOptions::Platform::simulatedMac;
    options.simulatedMacState = statePath;
    composition.emplace(options);
    remote.emplace(*composition);
    EXPECT_FALSE(remote->listen(socketPath));
    // Both ends give the same description of the folder; the command only adds what it refuses to
    // do.
    EXPECT_EQ(remote->errorString(), problem);
    // A refused listen must not leave a socket file that a later command could try to connect to.
    EXPECT_FALSE(QFile::exists(socketPath));
}

TEST_F(CommandLineEndToEndTest, TwoClientsAtOnce)
{
    openWindow();
    // begin returns as soon as the child has been started, so the three commands are under way
    // together before the first of them is waited for.
    const std::unique_ptr<QProcess> start = begin({QStringLiteral("start"), QStringLiteral("example.com")});
    const std::unique_ptr<QProcess> again =
        begin({QStringLiteral("start"), QStringLiteral("--device"), QStringLiteral("iPad Air 11-inch (M2)"),
               QStringLiteral("example.org")});
    const std::unique_ptr<QProcess> devices = begin({QStringLiteral("devices"), QStringLiteral("--json")});

    // Waiting for one child keeps the event loop running, so the window goes on serving the other
    // two. The order in which they are collected need not be the order in which they end.
    const Outcome listed = finish(*devices);
    const Outcome first = finish(*start);
    const Outcome second = finish(*again);

    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_EQ(QJsonDocument::fromJson(listed.out.toUtf8()).object().value("devices").toArray().size(), 5);
    EXPECT_EQ(first.exitCode, 0) << first.out.toStdString();
    // Two starts for different devices both have to succeed. Which one the window handled first is
    // left open, and so the test does not check which device it ends up on.
    EXPECT_EQ(second.exitCode, 0) << second.out.toStdString();
    EXPECT_EQ(coordinator().phase(), WorkspacePhase::running);
}

TEST_F(CommandLineEndToEndTest, AClientThatLeavesMidCommandLeavesTheWindowUnharmed)
{
    openWindow();
    {
        // A bare socket stands in for the command, so the test decides the moment at which the
        // client disappears.
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        ASSERT_TRUE(waitFor([&socket] { return socket.state() == QLocalSocket::ConnectedState; }, 10s));
        socket.write(ControlProtocol::frame(QJsonObject{{"version", 1}, {"command", "start"}, {"url", "example.com"}}));
        // The connection may be cut only once the run has begun. Cut earlier, the request might
        // not have been read, and the test would show nothing about a client leaving midway.
        ASSERT_TRUE(waitFor([this] { return isWorking(coordinator().phase()); }));
        // abort closes the connection at once, with no goodbye to the window.
        socket.abort();
    }
    // The run carries on to its end without its client and has to reach running. Interrupting a
    // command with Ctrl+C is different: that asks the window to stop the run.
    ASSERT_TRUE(waitFor([this] { return !isWorking(coordinator().phase()); }));
    EXPECT_EQ(coordinator().phase(), WorkspacePhase::running) << coordinator().statusMessage().toStdString();

    const Outcome status = sandlark({QStringLiteral("status")});
    EXPECT_EQ(status.exitCode, 0);
    EXPECT_TRUE(status.out.startsWith("Phase: Running\n")) << status.out.toStdString();
}

TEST_F(CommandLineEndToEndTest, MalformedAndOversizedMessagesGetAnErrorAndNeverReachTheWorkspace)
{
    openWindow();
    // Kept for comparison at the end, since a message that reached the workspace could show in its
    // status even with the phase back at idle.
    const QString statusBefore = coordinator().statusMessage();
    // Raw bytes to send, and the error code the window has to answer with.
    struct Case {
        QByteArray bytes;
        QString code;
    };
    // Each case breaks one thing. A wrong version and a missing one get the same code; the unknown
    // command carries the right version, so that it is the name that fails; a number where the
    // device name belongs is malformed. The last case sends 64 bytes, the 4 of the header and 60
    // of the body, while announcing one byte more than the limit.
    const Case cases[] = {
        {lengthPrefixed("this is not json"), "malformed"},
        {lengthPrefixed("[\"start\"]"), "malformed"},
        {lengthPrefixed(R"({"version": 9, "command": "start"})"), "unsupportedVersion"},
        {lengthPrefixed(R"({"command": "start"})"), "unsupportedVersion"},
        {lengthPrefixed(R"({"version": 1, "command": "erase"})"), "unknownCommand"},
        {lengthPrefixed(R"({"version": 1, "command": "start", "device": 42})"), "malformed"},
        // Only the length of an oversized message is read.
        {lengthPrefixed(QByteArray(ControlProtocol::maxRequestBytes + 1, ' ')).left(64), "tooLarge"},
    };
    for (const Case& testCase : cases) {
        const QList<QJsonObject> replies = exchange(testCase.bytes);
        // exchange returns once the window has closed the connection, so this also says that an
        // error is a single message followed by the close.
        ASSERT_EQ(replies.size(), 1) << testCase.code.toStdString();
        EXPECT_EQ(replies[0].value("type"), "error");
        EXPECT_EQ(replies[0].value("version"), 1);
        EXPECT_EQ(replies[0].value("code"), testCase.code);
        EXPECT_FALSE(replies[0].value("message").toString().isEmpty());
    }
    EXPECT_EQ(coordinator().phase(), WorkspacePhase::idle);
    EXPECT_EQ(coordinator().statusMessage(), statusBefore);

    // The window still answers well-formed messages.
    const QList<QJsonObject> replies = exchange(ControlProtocol::frame({{"version", 1}, {"command", "status"}}));
    // Each exchange has its own connection, so the earlier errors must not have harmed the server
    // that accepts new ones.
    ASSERT_EQ(replies.size(), 1);
    EXPECT_EQ(replies[0].value("exitCode"), 0);
}

TEST_F(CommandLineEndToEndTest, ALinkAsksBeforeItStarts)
{
    openWindow();
    // The address is remembered between runs: start from a known one.
    coordinator().setUrlInput(QStringLiteral("http://localhost:3000"));
    // The values in the link are percent-encoded: %2F stands for the slash and %20 for the space,
    // which gives example.com/shop and iPhone 16.
    remote->openUrl(QUrl(QStringLiteral("sandlark://start?url=example.com%2Fshop&device=iPhone%2016")));

    LinkConfirmation* question = remote->confirmation();
    // The question has to be there as soon as openUrl returns; the lines below use it without
    // checking again.
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->isVisible());
    // As plain text, markup inside a link is shown as it was written and cannot change how the
    // question looks.
    EXPECT_EQ(question->textFormat(), Qt::PlainText);
    EXPECT_TRUE(question->informativeText().contains("Address: http://example.com/shop\n"))
        << question->informativeText().toStdString();
    EXPECT_TRUE(question->informativeText().contains("Device: iPhone 16 — iOS 18.2\n"));
    EXPECT_EQ(coordinator().phase(), WorkspacePhase::idle);

    question->cancelButton()->click();
    // The question goes away on a later turn of the event loop, not within the click, so its
    // absence has to be waited for.
    EXPECT_TRUE(waitFor([this] { return remote->confirmation() == nullptr; }, 10s));
    EXPECT_EQ(coordinator().phase(), WorkspacePhase::idle);
    // Turning the link down leaves the address as it was set above; the one from the link was
    // shown but not taken over.
    EXPECT_EQ(coordinator().urlInput(), "http://localhost:3000");

    // A second launch hands its link to this window, which asks again.
    const Outcome forwarded = sandlark({QStringLiteral("sandlark://start?url=example.com%2Fshop&device=iPhone%2016")});
    // The command ends successfully once its link has been handed over. The question is still open
    // at this point and is answered only below.
    EXPECT_EQ(forwarded.exitCode, 0) << forwarded.out.toStdString();
    ASSERT_TRUE(waitFor([this] { return remote->confirmation() != nullptr; }, 10s));
    remote->confirmation()->startButton()->click();
    // This time the answer is yes, and the run has to use the device and the address that the
    // question named.
    ASSERT_TRUE(waitFor([this] { return coordinator().phase() == WorkspacePhase::running; }));
    EXPECT_EQ(coordinator().selectedDevice()->name, "iPhone 16");
    EXPECT_EQ(coordinator().urlInput(), "http://example.com/shop");
}

TEST_F(CommandLineEndToEndTest, ALinkWithoutADeviceNamesTheWorkspacesDevices)
{
    openWindow();
    const QList<SimulatorDevice> listed = coordinator().devices();
    // Two devices are needed, because the next line picks them by position.
    ASSERT_GE(listed.size(), 2);
    // Set in the reverse of the listed order, so the question can match only if it follows the
    // workspace's order and not that of the device list.
    coordinator().setWorkspaceDeviceIDs({listed[1].udid, listed[0].udid});
    remote->openUrl(QUrl(QStringLiteral("sandlark://start?url=example.com")));

    LinkConfirmation* question = remote->confirmation();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->informativeText().contains(
        QStringLiteral("Device: %1, %2\n").arg(listed[1].displayName(), listed[0].displayName())))
        << question->informativeText().toStdString();
    question->cancelButton()->click();
    EXPECT_TRUE(waitFor([this] { return remote->confirmation() == nullptr; }, 10s));
}

TEST_F(CommandLineEndToEndTest, ALinkShowsItsHiddenCharactersAndLinksThatComeMeanwhileWaitForOneWordOfThem)
{
    openWindow();
    // %E2%80%AE is the UTF-8 form of U+202E, which turns the direction of the text after it. Shown
    // as it is, gpj.exe would read as exe.jpg.
    remote->openUrl(QUrl(QStringLiteral("sandlark://start?url=example.com%2Ffiles%2F%E2%80%AEgpj.exe")));
    LinkConfirmation* question = remote->confirmation();
    ASSERT_NE(question, nullptr);
    const QString shown = question->informativeText();
    EXPECT_FALSE(shown.contains(QChar(0x202E))) << shown.toStdString();
    // The character is replaced by U+FFFD and not dropped, so the reader can see that something
    // stood there.
    EXPECT_TRUE(shown.contains(QStringLiteral("Address: http://example.com/files/\uFFFDgpj.exe\n"))) << shown.toStdString();

    for (int i = 0; i < 5; ++i)
        remote->openUrl(QUrl(QStringLiteral("sandlark://start?url=example.com%2F") + QString::number(i)));
    // Alone, this link would be refused in a message box of its own. While a question is open it
    // must raise none, but it still counts among the links set aside.
    remote->openUrl(QUrl(QStringLiteral("sandlark://start?url=file%3A%2F%2F%2Fetc%2Fpasswd")));
    // The same object as before: none of the six later links may replace the question while the
    // user is reading it.
    EXPECT_EQ(remote->confirmation(), question) << "the open question stays as it is";
    EXPECT_EQ(composition->window().findChild<QMessageBox*>(QStringLiteral("linkRefusal")), nullptr);

    question->cancelButton()->click();
    QMessageBox* setAside = nullptr;
    // The notice is made some time after the question closes, so it is looked up by its object
    // name on each turn until it exists.
    ASSERT_TRUE(waitFor([&] {
        setAside = composition->window().findChild<QMessageBox*>(QStringLiteral("linksSetAside"));
        return setAside != nullptr;
    }, 10s));
    // The five numbered links and the file link make six.
    EXPECT_EQ(setAside->text(), "6 more links came while the last one was open; they were not used.");
    EXPECT_EQ(coordinator().phase(), WorkspacePhase::idle);
}

TEST_F(CommandLineEndToEndTest, ALinkWithARefusedAddressSaysSoAndAsksNothing)
{
    openWindow();
    remote->openUrl(QUrl(QStringLiteral("sandlark://start?url=file%3A%2F%2F%2Fetc%2Fpasswd")));
    EXPECT_EQ(remote->confirmation(), nullptr);
    // The refusal is a child of the window and is found by its object name. confirmation() stays
    // empty, because there is nothing to agree to.
    const auto* refusal = composition->window().findChild<QMessageBox*>(QStringLiteral("linkRefusal"));
    ASSERT_NE(refusal, nullptr);
    EXPECT_EQ(refusal->text(), "The file URL scheme is not supported.");
    EXPECT_EQ(refusal->textFormat(), Qt::PlainText);

    // Handed over by a second launch, the refusal is that launch's outcome too.
    const Outcome forwarded = sandlark({QStringLiteral("sandlark://start?url=ftp%3A%2F%2Fexample.com")});
    // The text that the window shows is also what the second launch prints, and its status tells a
    // script that the link was not used.
    EXPECT_EQ(forwarded.exitCode, 1);
    EXPECT_TRUE(forwarded.out.startsWith("The ftp URL scheme is not supported.\n")) << forwarded.out.toStdString();
    EXPECT_EQ(remote->confirmation(), nullptr);
    EXPECT_EQ(coordinator().phase(), WorkspacePhase::idle);
}

TEST_F(CommandLineEndToEndTest, StartOpensAWindowWhenNoneRuns)
{
    // Nothing was opened in this process, so the command has to start the window program itself
    // and wait for it before it can send the start.
    const Outcome outcome = sandlark({QStringLiteral("start"), QStringLiteral("example.com")});

    // The window it opened holds the instance lock (and ends with the test).
    const bool locked = launchedWindow().has_value();
    const Outcome status = sandlark({QStringLiteral("status"), QStringLiteral("--json")});
    // Without arguments this is a plain launch, as from a desktop icon.
    const Outcome again = sandlark({});

    EXPECT_EQ(outcome.exitCode, 0) << outcome.out.toStdString() << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.startsWith("Opening Sandlark\n")) << outcome.err.toStdString();
    EXPECT_EQ(outcome.out, "Workspace running\n");
    // Without a lock held by another process there was no window to ask, so the rest of the checks
    // would mean nothing.
    ASSERT_TRUE(locked);
    EXPECT_EQ(QJsonDocument::fromJson(status.out.toUtf8()).object().value("phase"), "running");
    // A second plain launch hands over to the first and ends.
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.out, "Sandlark is already running.\n");
}

#if !defined(Q_OS_MACOS) && !defined(Q_OS_WIN)
TEST_F(CommandLineEndToEndTest, StartWithoutADisplaySaysSoInsteadOfWaitingForAWindow)
{
    // The fixture's environment asks for the offscreen platform, which would count as a display.
    // With that and both display variables gone, the program has nowhere to open a window.
    QProcessEnvironment environment = childEnvironment();
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(variable));
    QProcess program;
    program.setProcessEnvironment(environment);
    // Started by hand because begin would put the offscreen platform back into the environment.
    program.start(QStringLiteral(SANDLARK_EXECUTABLE), {QStringLiteral("--simulated-mac=") + statePath,
                                                        QStringLiteral("start"), QStringLiteral("example.com")});
    const Outcome outcome = finish(program);

    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.out.startsWith("Sandlark could not be opened: there is no display"))
        << outcome.out.toStdString();
    // The failed attempt must not leave a process that holds the lock; later commands would take
    // it for a running window.
    EXPECT_FALSE(launchedWindow().has_value());
}
#endif

TEST_F(CommandLineEndToEndTest, TheWorkspaceScreenshotIsTakenOnceTwoPhonesAndATabletRun)
{
    const QString picture = folder.filePath(QStringLiteral("workspace.png"));
    QProcess program;
    program.setProcessEnvironment(childEnvironment());
    // The window program is run directly, and no command tells it to quit: it has to take the
    // picture and end by itself, or finish runs into its time limit.
    program.start(QStringLiteral(SANDLARK_EXECUTABLE), {QStringLiteral("--simulated-mac=") + statePath,
                                                        QStringLiteral("--screenshot"), picture,
                                                        QStringLiteral("--screenshot-workspace")});
    const Outcome outcome = finish(program);

    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_FALSE(QImage(picture).isNull());
    // The state file outlasts the program, so it still shows which devices were booted and which
    // inspectors were opened.
    const SimulatedMacState mac = SimulatedMacStore(statePath).read();
    QStringList booted;
    for (const SimulatedDevice& device : mac.devices) {
        // The first word is enough to tell the kinds apart: "iPhone 16 Pro" becomes iPhone and
        // "iPad (10th generation)" becomes iPad.
        if (device.state == QLatin1String("Booted"))
            booted << device.name.section(QLatin1Char(' '), 0, 0);
    }
    // Sorted so that the comparison does not depend on the order of the devices in the state file.
    // iPad comes before iPhone because a sorts before h.
    booted.sort();
    EXPECT_EQ(booted, (QStringList{"iPad", "iPhone", "iPhone"}));
    EXPECT_EQ(mac.inspectorWindows.size(), 3) << "one Web Inspector per device";
}

TEST_F(CommandLineEndToEndTest, ALocationCommandOnAnotherDeviceLeavesTheWorkspaceAsItIs)
{
    // A location goes to a booted simulator.
    editMac([](SimulatedMacState& mac) {
        for (SimulatedDevice& device : mac.devices)
            device.state = QStringLiteral("Booted");
    });
    openWindow();
    // Taken before the first command, to be compared once the location has gone to the other
    // device.
    const std::optional<QString> device = coordinator().selectedDeviceID();
    const std::optional<Coordinate> place = coordinator().selectedCoordinate();
    ASSERT_TRUE(device.has_value());
    // Another device than the workspace's (which other tests may have left remembered).
    QString ipad = QStringLiteral("A1B2C3D4-0005-4000-8000-000000000005");
    QString ipadName = QStringLiteral("iPad (10th generation)");
    // If the remembered device happens to be the iPad, the iPhone 16 Pro takes the role of the
    // other one. Otherwise the command would address the workspace's own device and the test would
    // check nothing.
    if (*device == ipad) {
        ipad = QStringLiteral("A1B2C3D4-0001-4000-8000-000000000001");
        ipadName = QStringLiteral("iPhone 16 Pro");
    }

    const Outcome set = sandlark({"location", "set", "48.8584,2.2945", "--device", ipad});
    EXPECT_EQ(set.exitCode, 0) << set.out.toStdString();
    EXPECT_EQ(set.out, "Set location on " + ipadName + "\n");
    EXPECT_EQ(SimulatedMacStore(statePath).read().device(ipad)->location, "48.8584,2.2945");

    // The workspace kept its device and its place; later commands without --device go to its device.
    EXPECT_EQ(coordinator().selectedDeviceID(), device);
    EXPECT_EQ(coordinator().selectedCoordinate(), place);
    const Outcome status = sandlark({"status", "--json"});
    EXPECT_EQ(QJsonDocument::fromJson(status.out.toUtf8()).object().value("device").toObject().value("udid"), *device);
    // Without --device the location goes to the workspace's device. The state file holds the
    // numbers with a decimal, so 1,2 is read back as 1.0,2.0.
    const Outcome own = sandlark({"location", "set", "1,2"});
    EXPECT_EQ(own.exitCode, 0) << own.out.toStdString();
    EXPECT_EQ(SimulatedMacStore(statePath).read().device(*device)->location, "1.0,2.0");
    // The second command must not have touched the place that the first one set on the other
    // device.
    EXPECT_EQ(SimulatedMacStore(statePath).read().device(ipad)->location, "48.8584,2.2945");
}

TEST_F(CommandLineEndToEndTest, ANameWithItsRuntimeTellsTwoDevicesOfOneNameApart)
{
    const QString older = QStringLiteral("A1B2C3D4-0017-4000-8000-000000000017");
    // The copy has the name of the iPhone 16 but runs iOS 17.5. The runtime does tell these two
    // apart, so the reply can offer NAME@RUNTIME where devices of the same runtime need a UDID.
    // The copy is booted because a location goes to a booted simulator.
    editMac([&older](SimulatedMacState& mac) {
        SimulatedDevice twin = *mac.device(QStringLiteral("A1B2C3D4-0002-4000-8000-000000000002"));
        twin.udid = older;
        twin.runtimeIdentifier = QStringLiteral("com.apple.CoreSimulator.SimRuntime.iOS-17-5");
        twin.state = QStringLiteral("Booted");
        mac.devices.append(twin);
    });
    openWindow();

    const Outcome ambiguous = sandlark({"location", "clear", "--device", "iPhone 16"});
    EXPECT_EQ(ambiguous.exitCode, 1);
    // Compared in full, so the order counts too: the copy was added last but is listed first, with
    // 17.5 before 18.2.
    EXPECT_EQ(ambiguous.out, "2 simulator devices are named \"iPhone 16\".\n"
                             "Choose one with --device NAME@RUNTIME: iPhone 16@17.5; iPhone 16@18.2\n"
                             "  iPhone 16@17.5  (A1B2C3D4-0017-4000-8000-000000000017)\n"
                             "  iPhone 16@18.2  (A1B2C3D4-0002-4000-8000-000000000002)\n");

    // The beginning of the runtime is enough when it fits one device: 17 matches 17.5 and not
    // 18.2.
    const Outcome chosen = sandlark({"location", "set", "1,2", "--device", "iPhone 16@17"});
    EXPECT_EQ(chosen.exitCode, 0) << chosen.out.toStdString();
    EXPECT_EQ(SimulatedMacStore(statePath).read().device(older)->location, "1.0,2.0");

    const Outcome started = sandlark({"start", "--device", "iPhone 16@17.5", "example.com"});
    EXPECT_EQ(started.exitCode, 0) << started.out.toStdString();
    // The full runtime works for start as well, and the workspace has to end up on the copy and
    // not on the iPhone 16 it was made from.
    EXPECT_EQ(coordinator().selectedDeviceID(), older);
}

TEST_F(CommandLineEndToEndTest, CtrlCDuringAStartAsksTheWindowToStopThatRun)
{
    // A boot that takes long enough to be interrupted.
    editMac([](SimulatedMacState& mac) { mac.bootDelayMilliseconds = 60000; });
    openWindow();
    // The test has to act while the command is still running, so it uses begin and not the call
    // that waits for the end.
    const std::unique_ptr<QProcess> start = begin({"start", "--device", "iPhone 16", "example.com"});
    // The signal may come only once the window is working. Sent earlier, it could end a command
    // that had not yet asked for anything.
    ASSERT_TRUE(waitFor([this] { return isWorking(coordinator().phase()); }));

    ::kill(static_cast<pid_t>(start->processId()), SIGINT);
    // The window has to handle the request to stop while the child waits for its answer, which
    // works because finish keeps processing events.
    const Outcome outcome = finish(*start);

    // The shell's convention for a process ended by a signal: 128 plus 2, the number of SIGINT.
    EXPECT_EQ(outcome.exitCode, 130) << outcome.out.toStdString() << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains("Interrupted: asking the Sandlark window to stop this run\n"))
        << outcome.err.toStdString();
    EXPECT_EQ(outcome.out, "Interrupted: the Sandlark window stopped the run.\n");
    ASSERT_TRUE(waitFor([this] { return !isWorking(coordinator().phase()); }));
    // Idle and not running: the run was given up during the boot and did not carry on to its end
    // in the background.
    EXPECT_EQ(coordinator().phase(), WorkspacePhase::idle);
}

TEST_F(CommandLineEndToEndTest, AStartNamingTheDefaultProjectFindsItInTheWindowItOpens)
{
    // The window writes its default project after its first drawing and takes commands only from then on.
    const Outcome started = sandlark(
        {QStringLiteral("start"), QStringLiteral("--project"), QStringLiteral("Default"), QStringLiteral("example.com")});
    EXPECT_EQ(started.exitCode, 0) << started.out.toStdString() << started.err.toStdString();
    EXPECT_TRUE(launchedWindow().has_value());
    // The window has to be asked before the quit below, and the project the start named must come
    // first in its list.
    EXPECT_TRUE(sandlark({QStringLiteral("projects")}).out.startsWith(QStringLiteral("Default ")));
    EXPECT_EQ(sandlark({QStringLiteral("quit")}).exitCode, 0);
}

TEST_F(CommandLineEndToEndTest, QuitClosesAWindowThatACommandOpened)
{
    const Outcome started = sandlark({QStringLiteral("start"), QStringLiteral("example.com")});
    ASSERT_EQ(started.exitCode, 0) << started.out.toStdString() << started.err.toStdString();
    // Kept while the window still holds the lock, because afterwards the lock no longer tells
    // which process it was. The wait below sends signal 0 to this id, which delivers nothing and
    // only asks whether the process exists.
    const std::optional<qint64> window = launchedWindow();
    ASSERT_TRUE(window.has_value());

    // The reply arrives while the window is still closing, so the end of the process is waited for
    // separately.
    EXPECT_EQ(conformingReply({QStringLiteral("quit")}, 0).value("status"), "Quitting Sandlark");
    // The window ends (and lets go of its lock) as after the menu's Quit.
    EXPECT_TRUE(waitFor([&window] { return ::kill(static_cast<pid_t>(*window), 0) != 0; }, 30s));
    EXPECT_FALSE(launchedWindow().has_value());
    // With the window gone, status fails and does not open a new one.
    EXPECT_EQ(sandlark({QStringLiteral("status")}).exitCode, 1);
}

#if defined(Q_OS_LINUX)
TEST_F(CommandLineEndToEndTest, TheCommandLinksQtCoreAndQtNetworkOnly)
{
    QProcess ldd;
    // ldd also lists the libraries that other libraries bring in, so a heavy one that came along
    // indirectly would show up too.
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(SANDLARK_CLIENT)});
    // A blocking wait will do here, as no window in this process needs the event loop meanwhile.
    ASSERT_TRUE(ldd.waitForFinished(30000));
    const QString libraries = QString::fromUtf8(ldd.readAllStandardOutput());
    // The libraries that must be there are checked first. If ldd had printed nothing, the checks
    // for absent ones below would pass without proving anything.
    EXPECT_TRUE(libraries.contains("libQt6Core.so")) << libraries.toStdString();
    EXPECT_TRUE(libraries.contains("libQt6Network.so"));
    for (const char* heavy : {"libQt6Gui", "libQt6Widgets", "libgeonames", "libGL"})
        EXPECT_FALSE(libraries.contains(heavy)) << heavy;
}

TEST_F(CommandLineEndToEndTest, TheWindowProgramLoadsTheGazetteerOnlyWhenThePlaceSearchNeedsIt)
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(SANDLARK_EXECUTABLE)});
    ASSERT_TRUE(ldd.waitForFinished(30000));
    const QString libraries = QString::fromUtf8(ldd.readAllStandardOutput());
    EXPECT_TRUE(libraries.contains("libQt6Widgets.so")) << libraries.toStdString();
    // ldd shows what is loaded when the program starts, not what it opens later by itself. Absent
    // from this list, these libraries cost nothing until they are needed.
    for (const char* later : {"libgeonames", "libgio-2.0"})
        EXPECT_FALSE(libraries.contains(later)) << later;
}
#endif

// Needs neither a window nor a command, so it is a plain test without the fixture. It holds the
// schema file and the codes in the program against each other.
TEST(CommandReplySchemaTest, TheSchemaListsTheCodesTheCommandsUseAndRefusesRepliesThatBreakTheContract)
{
    QFile file(QStringLiteral(SANDLARK_SOURCE_DIR "/docs/command-replies.schema.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    QStringList documented;
    for (const QJsonValue code : root.value("$defs").toObject().value("errorCode").toObject().value("enum").toArray())
        documented << code.toString();
    // Lists compare by order as well, so a new code has to be added at the same place in the
    // schema and in ReplyContract.
    EXPECT_EQ(documented, ReplyContract::errorCodes());

    const testing::JsonSchema schema(root);
    // Every code as a failure of its own.
    for (const QString& code : ReplyContract::errorCodes())
        EXPECT_EQ(schema.violations(ReplyContract::failure(code, "Why.", std::nullopt)), QStringList())
            << code.toStdString();
    // Replies that must not pass, each with the violation it has to cause: a missing "ok", a
    // failure without its code, a code that is not listed, a success that carries an error, and a
    // device without its other members. They show that the schema really refuses something.
    const struct {
        const char* reply;
        const char* violation;
    } broken[] = {
        {R"({"status": "Ready"})", "reply: has no member \"ok\""},
        {R"({"ok": false, "status": "Failed"})", "reply: has no member \"error\""},
        {R"({"ok": false, "error": "gone", "message": "Gone.", "status": "Gone.", "recovery": null})",
         "reply.error: \"gone\" is none of the listed values"},
        {R"({"ok": true, "error": "usage", "message": "x", "status": "x", "recovery": null})",
         "reply: matches what \"not\" forbids"},
        {R"({"ok": true, "devices": [{"udid": "U"}]})", "reply: matches none of the forms of anyOf"},
    };
    for (const auto& testCase : broken) {
        const QStringList violations = schema.violations(QJsonDocument::fromJson(testCase.reply).object());
        // Breaking one rule may cause further violations, so the expected one has to be among them
        // and need not be alone.
        EXPECT_TRUE(violations.contains(QString::fromUtf8(testCase.violation)))
            << testCase.reply << ":\n  " << violations.join("\n  ").toStdString();
    }
}

TEST_F(CommandLineEndToEndTest, EveryCommandRepliesAsTheSchemaSays)
{
    QTemporaryDir routes;
    const QString walk = routes.filePath(QStringLiteral("walk.geojson"));
    const QString broken = routes.filePath(QStringLiteral("broken.gpx"));
    QFile walkFile(walk);
    ASSERT_TRUE(walkFile.open(QIODevice::WriteOnly));
    // GeoJSON puts the longitude first, so the walk begins at 41.38 north, 2.17 east.
    walkFile.write(R"({"type":"LineString","coordinates":[[2.17,41.38],[2.18,41.39]]})");
    walkFile.close();
    QFile brokenFile(broken);
    ASSERT_TRUE(brokenFile.open(QIODevice::WriteOnly));
    // The latitude is no number, so the file is well-formed XML but holds no usable route. It also
    // serves as something that is no certificate further down.
    brokenFile.write("<gpx><trk><trkseg><trkpt lat=\"x\" lon=\"2\"/></trkseg></trk></gpx>");
    brokenFile.close();

    // Without a window.
    EXPECT_EQ(conformingReply({"status"}, 1).value("error"), "notRunning");
    EXPECT_EQ(conformingReply({"stop"}, 1).value("error"), "notRunning");
    EXPECT_EQ(conformingReply({"quit"}, 1).value("error"), "notRunning");
    EXPECT_EQ(conformingReply({"reload"}, 1).value("error"), "notRunning");
    EXPECT_EQ(conformingReply({"location", "clear"}, 1).value("error"), "notRunning");
    // Refused before a window is opened for it. Such a window would hold the lock that openWindow
    // has to take below.
    EXPECT_EQ(conformingReply({"start", "ftp://example.com"}, 1).value("error"), "invalidAddress");
    EXPECT_EQ(conformingReply({"launch"}, 2).value("error"), "usage");
    // Wrong usage is found first, before the missing window and before the broken file. Without
    // the option the same file gets as far as the window below and fails with status 1.
    EXPECT_EQ(conformingReply({"location", "route", broken, "--speed", "500"}, 2).value("error"), "usage");
    // Nine characters are the name and the space after it, which leaves the version itself out of
    // the comparison.
    EXPECT_EQ(conformingReply({"--version"}, 0).value("version").toString().left(9), "Sandlark ");
    EXPECT_EQ(conformingReply({"check"}, 0).value("ready"), true);
    EXPECT_FALSE(conformingReply({"devices"}, 0).value("devices").toArray().isEmpty());
    editMac([](SimulatedMacState& mac) { mac.xcodeInstalled = false; });
    EXPECT_EQ(conformingReply({"check"}, 1).value("error"), "setupIncomplete");
    // Xcode comes back for the rest of the test, and the iPhone 16 Pro is booted for the commands
    // that address it, with and without a window.
    editMac([](SimulatedMacState& mac) {
        mac.xcodeInstalled = true;
        mac.device(QStringLiteral("A1B2C3D4-0001-4000-8000-000000000001"))->state = QStringLiteral("Booted");
    });

    EXPECT_TRUE(conformingReply({"certificate", "list"}, 0).value("certificates").toArray().isEmpty());
    EXPECT_EQ(conformingReply({"certificate", "remove", "Nobody"}, 1).value("error"), "certificateUnknown");
    EXPECT_EQ(conformingReply({"certificate", "add", broken}, 1).value("error"), "certificateRefused");
    EXPECT_EQ(conformingReply({"reset-permissions", "--device", "A1B2C3D4-0001-4000-8000-000000000001"}, 0)
                  .value("phase"),
              "idle");

    // With one.
    openWindow();
    EXPECT_EQ(conformingReply({"status"}, 0).value("phase"), "idle");
    EXPECT_EQ(conformingReply({"check"}, 0).value("simulatedMacState"), statePath);
    EXPECT_FALSE(conformingReply({"devices"}, 0).value("devices").toArray().isEmpty());
    EXPECT_EQ(conformingReply({"start", "--device", "Pixel 9"}, 1).value("error"), "unknownDevice");
    // The same code as without a window: one is open now, but its workspace is idle and has no
    // page to load again.
    EXPECT_EQ(conformingReply({"reload"}, 1).value("error"), "notRunning");
    EXPECT_EQ(conformingReply({"start", "--device", "iPhone 16", "example.com"}, 0).value("phase"), "running");
    EXPECT_EQ(conformingReply({"reload", "example.org"}, 0).value("phase"), "running");
    EXPECT_EQ(conformingReply({"location", "set", "48.85,2.29"}, 0).value("location").toObject().value("latitude"),
              48.85);
    // No speed was given, so this is the default, in metres per second.
    EXPECT_EQ(conformingReply({"location", "route", walk}, 0).value("route").toObject().value("speed"), 1.4);
    EXPECT_EQ(conformingReply({"location", "route", broken}, 1).value("error"), "locationFailed");
    // The failed route has not ended the run: the workspace is still running when the location is
    // cleared.
    EXPECT_EQ(conformingReply({"location", "clear"}, 0).value("phase"), "running");
    // Another device: the booted iPhone 16 Pro, and one whose location the tools refuse.
    EXPECT_EQ(conformingReply({"location", "set", "1,2", "--device", "iPhone 16 Pro"}, 0).value("status"),
              "Set location on iPhone 16 Pro");
    // The distance follows from the two points: 0.01 degrees of latitude are about 1.11 km and
    // 0.01 degrees of longitude at this latitude about 0.83 km, which together make about 1.4 km
    // in a straight line.
    EXPECT_EQ(
        conformingReply({"location", "route", walk, "--device", "iPhone 16 Pro", "--speed", "3"}, 0).value("status"),
        "Route running on iPhone 16 Pro: 1.4 km at 3 m/s");
    // Two devices at once, the workspace's and another, each told apart; --all on a workspace of one device
    // replies as that device does alone.
    const QJsonObject both =
        conformingReply({"location", "set", "3,4", "--device", "iPhone 16", "--device", "iPhone 16 Pro"}, 0);
    // With two devices the statuses are joined in the order of the arguments, and the reply gains
    // a list with an entry for each.
    EXPECT_EQ(both.value("status"), "Set location on iPhone 16; Set location on iPhone 16 Pro");
    EXPECT_EQ(both.value("devices").toArray().size(), 2);
    const QJsonObject all = conformingReply({"location", "clear", "--all"}, 0);
    EXPECT_EQ(all.value("status"), "Cleared location on iPhone 16");
    // The list of devices is left out when --all comes down to a single device.
    EXPECT_FALSE(all.contains("devices"));
    // The two options contradict each other, so this is wrong usage and no device is asked.
    EXPECT_EQ(conformingReply({"location", "clear", "--all", "--device", "iPhone 16"}, 2).value("error"), "usage");
    editMac([](SimulatedMacState& mac) {
        // Sets up one failure of the location command with a message of its own, to get a refusal
        // from the tools and not from Sandlark's own checks.
        SimulatedFault refusal;
        refusal.command = QStringLiteral("location");
        refusal.remaining = 1;
        refusal.status = 1;
        refusal.message = QStringLiteral("No location for you.");
        mac.faults.append(refusal);
    });
    EXPECT_EQ(conformingReply({"location", "clear", "--device", "iPhone 16 Pro"}, 1).value("error"), "locationFailed");
    EXPECT_EQ(conformingReply({"stop"}, 0).value("phase"), "idle");
    // Withdrawn while the window is open, so the start has to look at the setup again and cannot
    // rely on the check made when the window opened.
    editMac([](SimulatedMacState& mac) { mac.accessibilityTrusted = false; });
    const QJsonObject refused = conformingReply({"start"}, 1);
    EXPECT_EQ(refused.value("error"), "setupIncomplete");
    // The reply carries the passed rows too, unlike the text for the terminal, which prints just
    // the rows still to be done.
    EXPECT_EQ(refused.value("checks").toArray().size(), 7);
}


TEST_F(CommandLineEndToEndTest, AProjectFileStartsTheWorkspaceAndTheProjectsAreListed)
{
    // Hides the fixture's folder of the same name within this test. The socket and the state file
    // stay in the fixture's folder, and the project file lies apart from them.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("sandlark.json"));
    QFile projectFile(file);
    ASSERT_TRUE(projectFile.open(QIODevice::WriteOnly));
    // The device is given by name and runtime, not by UDID, and the address has no scheme; the
    // start has to work out both.
    projectFile.write(R"({"version": 1, "name": "Team site", "address": "example.com",
                          "devices": [{"name": "iPhone 16", "runtime": "iOS 18.2"}],
                          "pageRules": [{"pattern": "http://example.com/*"}]})");
    projectFile.close();
    openWindow();

    const QJsonObject started = conformingReply({"start", "--project-file", file}, 0);
    EXPECT_EQ(started.value("phase"), "running");
    // The name and runtime in the file lead to this UDID, which is the one the workspace has to
    // report.
    EXPECT_EQ(started.value("device").toObject().value("udid"), "A1B2C3D4-0002-4000-8000-000000000002");
    EXPECT_EQ(started.value("address"), "http://example.com");

    const QJsonObject listed = conformingReply({"projects"}, 0);
    QStringList names;
    for (const QJsonValue project : listed.value("projects").toArray())
        names << project.toObject().value("name").toString();
    // The settings of earlier tests stay: the default was made by the first window of all.
    EXPECT_TRUE(names.contains("Default")) << names.join(", ").toStdString();
    EXPECT_EQ(names.count("Team site"), 1) << "a file read again replaces its project";
    EXPECT_EQ(listed.value("unreadable"), 0);
    // The same project as a line of text: name, address as written in the file, device with its
    // runtime, and the number of page rules.
    EXPECT_TRUE(sandlark({"projects"}).out.split('\n').contains("Team site  example.com  iPhone 16 (iOS 18.2)  1 page rule"));

    // Now by name alone: the start from the file has stored the project, so the file is no longer
    // needed.
    EXPECT_EQ(conformingReply({"start", "--project", "Team site", "--no-wait"}, 0).value("phase"), "running");
    EXPECT_EQ(conformingReply({"start", "--project", "Nobody's"}, 1).value("error"), "unknownProject");
}

} // namespace
} // namespace sandlark
