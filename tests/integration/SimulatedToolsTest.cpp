/*
 * Runs the simulated command line tools as child processes and checks their exit status, their
 * output and the state they leave behind. The test and its children share one JSON state file in a
 * temporary directory: the test reaches it through the store, a child through a path in its
 * environment. A test arranges the state with a command or a direct update, runs a tool to its
 * end, and then reads the store again, because a child's changes arrive only through that file.
 * Checks of a failing command often look at the error text too, since a nonzero status alone does
 * not tell one failure from another.
 */
#include "platform/simulated/SimulatedAccessibility.h"
#include "platform/simulated/SimulatedMacStore.h"

#include "app/SystemPreflightProbe.h"
#include "support/QtPrinting.h"
#include "support/TestCertificate.h"
#include "support/RecordingCheck.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

#include <csignal>

using namespace sandlark;

namespace {

// These must match identifiers in the store's default state, where both devices belong to the iOS
// 18.2 runtime. The tests use them without creating the devices first, so a change to the defaults
// has to be made here as well.
const QString iPhonePro = QStringLiteral("A1B2C3D4-0001-4000-8000-000000000001");
const QString iPad = QStringLiteral("A1B2C3D4-0003-4000-8000-000000000003");

// The result of one finished process. A status of -1 marks a process that did not exit normally,
// which no exit code can be confused with, as those run from 0 to 255 on Unix.
struct ToolRun {
    int status = -1;
    // Kept as raw bytes because it is parsed as JSON or compared exactly, while the error text is
    // only searched and printed.
    QByteArray out;
    QString err;
};

// Runs the simulated tools as real child processes, the way the system runs xcrun, xcodebuild and open.
class SimulatedToolsTest : public ::testing::Test {
protected:
    SimulatedToolsTest() : store(directory.filePath(QStringLiteral("mac.json"))) {}

    // Returns as soon as the launch is requested, so a caller can write to the process, signal it
    // or start others beside it before calling finish. The caller owns the process, and destroying
    // a QProcess that still runs kills its child.
    std::unique_ptr<QProcess> start(const QString& tool, const QStringList& arguments)
    {
        auto process = std::make_unique<QProcess>();
        // A process environment set on a QProcess replaces the inherited one, so it starts as a
        // copy of the system's; with the one variable alone the child would lose PATH and the
        // rest. The test's own environment stays as it is.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SANDLARK_SIMULATED_MAC_STATE"), store.path());
        process->setProcessEnvironment(environment);
        // The macro expands to a string literal, which the compiler joins with the slash.
        // Arguments go as a list without a shell, so spaces in them need no quoting.
        process->start(QStringLiteral(SANDLARK_SIMULATED_MAC_BIN "/") + tool, arguments);
        return process;
    }
    static ToolRun finish(QProcess& process)
    {
        // Waits without an event loop. A timeout is recorded as a failure, but the function still
        // goes on to return a result.
        EXPECT_TRUE(process.waitForFinished(30000));
        // The exit code has a meaning only after a normal exit, hence the check. Both outputs are
        // read after the end, when nothing more can be added to them.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
                QString::fromUtf8(process.readAllStandardError())};
    }
    // The temporary pointer from start lives until the end of the full expression, so the process
    // outlasts finish, and the result holds no reference to it.
    ToolRun run(const QString& tool, const QStringList& arguments) { return finish(*start(tool, arguments)); }
    ToolRun simctl(const QStringList& arguments)
    {
        return run(QStringLiteral("xcrun"), QStringList{"simctl"} + arguments);
    }

    // Output that is not a JSON object gives an empty object, so a caller sees missing keys rather
    // than a parse error. The "available" argument is part of the request; a test that needs other
    // arguments calls simctl itself.
    QJsonObject listJson(const char* kind)
    {
        const ToolRun result = simctl({"list", "-j", QLatin1String(kind), "available"});
        EXPECT_EQ(result.status, 0) << result.err.toStdString();
        return QJsonDocument::fromJson(result.out).object();
    }
    // Reads the file anew at each call, so it sees what a child has just written. The device
    // pointer is dereferenced unchecked, so the identifier must be that of an existing device.
    QString stateOf(const QString& udid) { return store.read().device(udid)->state; }
    // Goes around the store to put down bytes that the store would not write. The file is closed
    // when the function returns, so a tool started afterwards sees the whole content.
    void writeFile(const QByteArray& bytes)
    {
        QFile file(store.path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // A missing file and an empty one both give an empty array.
    QByteArray fileBytes()
    {
        QFile file(store.path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The directory is declared before the store because members are built in this order and the
    // store's path is taken from it. They are destroyed in reverse, so the directory is removed
    // last.
    QTemporaryDir directory;
    SimulatedMacStore store;
};

// Runs against the default state, with no update before it, so the counts below are those of the
// default devices: three, two and one for the runtimes looked at.
TEST_F(SimulatedToolsTest, DeviceListHasTheShapeOfSimctls)
{
    const QJsonObject devices = listJson("devices").value(QStringLiteral("devices")).toObject();
    const QJsonArray ios18 = devices.value(QStringLiteral("com.apple.CoreSimulator.SimRuntime.iOS-18-2")).toArray();
    ASSERT_EQ(ios18.size(), 3);
    const QJsonObject record = ios18[0].toObject();
    // Only the types are checked here, as a reader of the list depends on them. A missing key
    // gives an undefined value, which is not a string, and fails too.
    for (const char* key : {"udid", "name", "state", "deviceTypeIdentifier", "dataPath", "logPath"})
        EXPECT_TRUE(record.value(QLatin1String(key)).isString()) << key;
    EXPECT_TRUE(record.value(QStringLiteral("isAvailable")).isBool());
    EXPECT_EQ(record.value(QStringLiteral("state")).toString(), QStringLiteral("Shutdown"));
    EXPECT_EQ(devices.value(QStringLiteral("com.apple.CoreSimulator.SimRuntime.iOS-17-5")).toArray().size(), 2);
    EXPECT_EQ(devices.value(QStringLiteral("com.apple.CoreSimulator.SimRuntime.watchOS-11-2")).toArray().size(), 1);
    // The store is usable without a file, and so are the tools. Reading must not create one, or a
    // plain query would change what the next run finds.
    EXPECT_FALSE(QFile::exists(store.path())) << "listing writes nothing";
}

// Makes one device and one whole runtime unavailable, to see that the filter works at both levels.
TEST_F(SimulatedToolsTest, AvailableListsLeaveOutWhatIsUnavailable)
{
    store.update([](SimulatedMacState& state) {
        state.device(iPad)->isAvailable = false;
        state.runtimes[1].isAvailable = false;
    });
    const QJsonObject devices = listJson("devices").value(QStringLiteral("devices")).toObject();
    // The default three devices of this runtime less the iPad leave two.
    EXPECT_EQ(devices.value(QStringLiteral("com.apple.CoreSimulator.SimRuntime.iOS-18-2")).toArray().size(), 2);
    QStringList identifiers;
    for (const QJsonValue& runtime : listJson("runtimes").value(QStringLiteral("runtimes")).toArray()) {
        EXPECT_TRUE(runtime.toObject().value(QStringLiteral("isAvailable")).toBool());
        identifiers.append(runtime.toObject().value(QStringLiteral("identifier")).toString());
    }
    // The comparison covers the order too: the remaining runtimes keep their places, and the one
    // at index 1 is gone.
    EXPECT_EQ(identifiers, (QStringList{"com.apple.CoreSimulator.SimRuntime.iOS-18-2",
                                        "com.apple.CoreSimulator.SimRuntime.watchOS-11-2",
                                        "com.apple.CoreSimulator.SimRuntime.tvOS-18-2"}));
}

// The second boot must name the state it found, so that a caller can tell an already booted device
// from a boot that really went wrong.
TEST_F(SimulatedToolsTest, BootingABootedDeviceFailsWithBootedInTheMessage)
{
    EXPECT_EQ(simctl({"boot", iPhonePro}).status, 0);
    EXPECT_EQ(stateOf(iPhonePro), QStringLiteral("Booted"));
    const ToolRun again = simctl({"boot", iPhonePro});
    EXPECT_NE(again.status, 0);
    EXPECT_TRUE(again.err.contains(QStringLiteral("Booted"))) << again.err.toStdString();
}

TEST_F(SimulatedToolsTest, BootStatusWithBootFlagBootsAndWaitsForTheBootToEnd)
{
    EXPECT_NE(simctl({"bootstatus", iPad}).status, 0) << "without -b a shut-down device is not booted";
    // With a delay, boot returns while the device is still booting, which gives bootstatus
    // something to wait for. Without it the intermediate state checked below could not be
    // expected.
    store.update([](SimulatedMacState& state) { state.bootDelayMilliseconds = 300; });
    EXPECT_EQ(simctl({"boot", iPhonePro}).status, 0);
    EXPECT_EQ(stateOf(iPhonePro), QStringLiteral("Booting"));
    // The device is already on its way up here, so this covers the waiting alone. The iPad below
    // is shut down and needs both the boot and the wait.
    EXPECT_EQ(simctl({"bootstatus", iPhonePro, "-b"}).status, 0);
    EXPECT_EQ(stateOf(iPhonePro), QStringLiteral("Booted"));
    EXPECT_EQ(simctl({"bootstatus", iPad, "-b"}).status, 0);
    EXPECT_EQ(stateOf(iPad), QStringLiteral("Booted"));
}

TEST_F(SimulatedToolsTest, OpenUrlNeedsABootedDeviceAndOpensThePage)
{
    // The space in the address shows that it travels as one argument and is stored unchanged.
    const ToolRun shutDown = simctl({"openurl", iPhonePro, "https://example.com/a b"});
    EXPECT_NE(shutDown.status, 0);
    EXPECT_FALSE(shutDown.err.trimmed().isEmpty());
    ASSERT_EQ(simctl({"boot", iPhonePro}).status, 0);
    EXPECT_EQ(simctl({"openurl", iPhonePro, "https://example.com/a b"}).status, 0);
    const QList<SimulatedPage> pages = store.read().device(iPhonePro)->pages;
    // Exactly one page also proves that the attempt on the shut-down device left none behind.
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].url, QStringLiteral("https://example.com/a b"));
}

TEST_F(SimulatedToolsTest, AScreenshotIsAPngOfTheDeviceWithItsNameAndPage)
{
    const QString path = directory.filePath(QStringLiteral("shot.png"));
    const ToolRun shutDown = simctl({"io", iPhonePro, "screenshot", "--type=png", path});
    // The same status is expected when a route is started on a shut-down device. The message has
    // to name the state, and the refused screenshot must not leave a file at the path.
    EXPECT_EQ(shutDown.status, 149);
    EXPECT_TRUE(shutDown.err.contains(QStringLiteral("Shutdown"))) << shutDown.err.toStdString();
    EXPECT_FALSE(QFile::exists(path));

    ASSERT_EQ(simctl({"boot", iPhonePro}).status, 0);
    // Titles are registered by address, and this one is in place before the page is opened. Its
    // markup characters must come back unescaped from the picture's text.
    store.update([](SimulatedMacState& state) { state.pageTitles.insert("https://example.com/cart", "Cart <b>"); });
    ASSERT_EQ(simctl({"openurl", iPhonePro, "https://example.com/cart"}).status, 0);
    const ToolRun shot = simctl({"io", iPhonePro, "screenshot", "--type=png", path});
    ASSERT_EQ(shot.status, 0) << shot.err.toStdString();
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), QByteArray("png"));
    // The tool stores these facts as text entries inside the PNG, so they can be checked without
    // looking at pixels.
    EXPECT_EQ(reader.text(QStringLiteral("Device")), QStringLiteral("iPhone 16 Pro"));
    EXPECT_EQ(reader.text(QStringLiteral("Address")), QStringLiteral("https://example.com/cart"));
    EXPECT_EQ(reader.text(QStringLiteral("Title")), QStringLiteral("Cart <b>"));
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.height(), image.width()) << "a phone's screen, upright";
}

// A path below a regular file cannot be created by any user, so the failure does not depend on
// permissions and also occurs when the tests run as root.
TEST_F(SimulatedToolsTest, AScreenshotThatCannotBeWrittenFailsAndLeavesNoFile)
{
    ASSERT_EQ(simctl({"boot", iPhonePro}).status, 0);
    QFile regular(directory.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(regular.open(QIODevice::WriteOnly));
    regular.close();
    const QString path = directory.filePath(QStringLiteral("plain/shot.png")); // under a regular file
    const ToolRun shot = simctl({"io", iPhonePro, "screenshot", "--type=png", path});
    EXPECT_NE(shot.status, 0);
    EXPECT_TRUE(shot.err.contains(path)) << shot.err.toStdString();
}

TEST_F(SimulatedToolsTest, TheStatusBarIsOverriddenAndCleared)
{
    ASSERT_EQ(simctl({"boot", iPhonePro}).status, 0);
    // What follows "override" is stored as given, names and values in one flat list, so the check
    // below compares four entries in order.
    ASSERT_EQ(simctl({"status_bar", iPhonePro, "override", "--time", "9:41", "--batteryLevel", "100"}).status, 0);
    EXPECT_EQ(store.read().device(iPhonePro)->statusBarOverrides,
              QStringList({"--time", "9:41", "--batteryLevel", "100"}));
    const QString path = directory.filePath(QStringLiteral("shot.png"));
    // The type option is left out here, so this also covers a screenshot with the default format
    // while an override is in force.
    ASSERT_EQ(simctl({"io", iPhonePro, "screenshot", path}).status, 0);
    ASSERT_EQ(simctl({"status_bar", iPhonePro, "clear"}).status, 0);
    EXPECT_TRUE(store.read().device(iPhonePro)->statusBarOverrides.isEmpty());
    EXPECT_NE(simctl({"status_bar", iPad, "clear"}).status, 0) << "a device that is not booted";
}

// A recording grows until it is interrupted, and only an interrupt finishes it.
TEST_F(SimulatedToolsTest, ARecordingIsFinishedByAnInterruptAndOnlyByOne)
{
    ASSERT_EQ(simctl({"boot", iPhonePro}).status, 0);
    // Both signals end the process, but only the first lets it complete the file. SIGTERM is the
    // counterpart that shows the file is not complete by itself.
    const struct {
        int signal;
        bool finished;
    } cases[] = {{SIGINT, true}, {SIGTERM, false}};
    for (const auto& c : cases) {
        // The signal number keeps the two takes apart, take-2.mp4 and take-15.mp4, so the second
        // recording does not meet the first one's file.
        const QString path = directory.filePath(QStringLiteral("take-%1.mp4").arg(c.signal));
        std::unique_ptr<QProcess> recorder =
            start(QStringLiteral("xcrun"), {"simctl", "io", iPhonePro, "recordVideo", "--codec=h264", path});
        // waitForReadyRead reports on the current read channel, which is standard output by
        // default. The message comes on standard error, so without this line the wait below would
        // not respond to it.
        recorder->setReadChannel(QProcess::StandardError);
        QByteArray said;
        // The message may arrive in pieces, so they are collected until it is complete. The loop
        // also ends when 30 seconds pass without data or when the process ends, and the assertion
        // below then fails with what was said.
        while (!said.contains("Recording started") && recorder->waitForReadyRead(30000))
            said += recorder->readAllStandardError();
        ASSERT_TRUE(said.contains("Recording started")) << said.toStdString();
        EXPECT_GT(QFileInfo(path).size(), 0);
        // Checked before the signal is sent, so that a complete file afterwards can only be the
        // work of the interrupt.
        EXPECT_FALSE(sandlark::testing::recordingProblem(path).isEmpty()) << "not finished while it runs";
        ::kill(pid_t(recorder->processId()), c.signal);
        ASSERT_TRUE(recorder->waitForFinished(30000));
        // A crash and a nonzero exit count alike as not finished. After SIGINT this must be a
        // normal exit with 0, after SIGTERM it must not.
        EXPECT_EQ(recorder->exitStatus() == QProcess::NormalExit && recorder->exitCode() == 0, c.finished);
        EXPECT_EQ(sandlark::testing::recordingProblem(path).isEmpty(), c.finished) << sandlark::testing::recordingProblem(path).toStdString();
    }
}

TEST_F(SimulatedToolsTest, UnknownDevicesFailEveryCommand)
{
    // The /nowhere paths could fail for a reason of their own, which is why the error must contain
    // the identifier: that shows it was the device lookup that refused the command.
    const QStringList commands[] = {{"boot", "NOPE"},
                                    {"bootstatus", "NOPE", "-b"},
                                    {"openurl", "NOPE", "https://example.com"},
                                    {"location", "NOPE", "set", "1.0,2.0"},
                                    {"location", "NOPE", "clear"},
                                    {"io", "NOPE", "screenshot", "/nowhere/shot.png"},
                                    {"io", "NOPE", "recordVideo", "/nowhere/take.mp4"},
                                    {"status_bar", "NOPE", "clear"}};
    for (const QStringList& command : commands) {
        const ToolRun result = simctl(command);
        EXPECT_NE(result.status, 0) << command.join(' ').toStdString();
        EXPECT_TRUE(result.err.contains(QStringLiteral("NOPE"))) << result.err.toStdString();
    }
}

TEST_F(SimulatedToolsTest, LocationIsSetAndCleared)
{
    ASSERT_EQ(simctl({"boot", iPhonePro}).status, 0);
    EXPECT_EQ(simctl({"location", iPhonePro, "set", "37.7749,-122.4194"}).status, 0);
    EXPECT_EQ(store.read().device(iPhonePro)->location, QStringLiteral("37.7749,-122.4194"));
    // The value must be a pair of coordinates. The earlier location was set successfully, so clear
    // has something to remove.
    EXPECT_NE(simctl({"location", iPhonePro, "set", "north"}).status, 0);
    EXPECT_EQ(simctl({"location", iPhonePro, "clear"}).status, 0);
    EXPECT_FALSE(store.read().device(iPhonePro)->location.has_value());
}

TEST_F(SimulatedToolsTest, RoutesStartWithTheirOptionsAndEndWhenTheLocationIsSetOrCleared)
{
    ASSERT_EQ(simctl({"boot", iPhonePro}).status, 0);
    const std::optional<double> none;
    // The cases run in order on one device and build on each other. A refused command must leave
    // the route alone, so each case with status 64 expects the route of the last success, the one
    // from standard input with speed 6. Moving or adding a successful case changes what the later
    // ones must expect. The route's fields are speed, distance, interval and waypoints.
    const struct {
        const char* name;
        QStringList arguments;
        QByteArray input;
        int status;
        SimulatedRoute route; // the device's route afterwards
    } cases[] = {
        {"speed and waypoints", {"--speed=1.4", "1.5,2", "3,-4"}, {}, 0, {1.4, none, none, {"1.5,2", "3,-4"}}},
        {"distance", {"--distance=25", "1,2", "3,4", "5,6"}, {}, 0, {none, 25.0, none, {"1,2", "3,4", "5,6"}}},
        {"interval", {"--speed=14", "--interval=0.5", "1,2", "3,4"}, {}, 0, {14.0, none, 0.5, {"1,2", "3,4"}}},
        {"waypoints on standard input", {"--speed=6", "-"}, "1,2\n3,4\r\n  5,6\n", 0,
         {6.0, none, none, {"1,2", "3,4", "5,6"}}},
        {"one waypoint", {"--speed=3", "7,8"}, {}, 64, {6.0, none, none, {"1,2", "3,4", "5,6"}}},
        {"latitude out of range", {"1,2", "91,0"}, {}, 64, {6.0, none, none, {"1,2", "3,4", "5,6"}}},
        {"not a number", {"1,2", "north"}, {}, 64, {6.0, none, none, {"1,2", "3,4", "5,6"}}},
        {"speed of zero", {"--speed=0", "1,2", "3,4"}, {}, 64, {6.0, none, none, {"1,2", "3,4", "5,6"}}},
        {"distance with interval", {"--distance=5", "--interval=1", "1,2", "3,4"}, {}, 64,
         {6.0, none, none, {"1,2", "3,4", "5,6"}}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<QProcess> process =
            start(QStringLiteral("xcrun"), QStringList{"simctl", "location", iPhonePro, "start"} + c.arguments);
        ASSERT_TRUE(process->waitForStarted()) << c.name;
        process->write(c.input);
        // Closing the channel gives the child its end of input. With "-" the waypoints come from
        // there, and the line "3,4\r" and the indented "5,6" must both arrive trimmed.
        process->closeWriteChannel();
        const ToolRun result = finish(*process);
        EXPECT_EQ(result.status, c.status) << c.name << ": " << result.err.toStdString();
        EXPECT_EQ(store.read().device(iPhonePro)->route, c.route) << c.name;
    }

    EXPECT_EQ(simctl({"location", iPhonePro, "set", "10,20"}).status, 0);
    EXPECT_FALSE(store.read().device(iPhonePro)->route) << "a set place ends the route";
    ASSERT_EQ(simctl({"location", iPhonePro, "start", "1,2", "3,4"}).status, 0);
    // A device has either a fixed place or a route: setting a place removed the route above, and
    // starting a route now removes the place.
    EXPECT_FALSE(store.read().device(iPhonePro)->location);
    EXPECT_EQ(simctl({"location", iPhonePro, "clear"}).status, 0);
    EXPECT_FALSE(store.read().device(iPhonePro)->route);

    const ToolRun shutDown = simctl({"location", iPad, "start", "1,2", "3,4"});
    EXPECT_EQ(shutDown.status, 149) << shutDown.err.toStdString();
}

TEST_F(SimulatedToolsTest, InjectedFaultsFailTheNextRunsThenStop)
{
    // A fault names a command, how many runs it affects, the exit status, the error text and the
    // output. The first makes two boots fail; the second makes one listing succeed with output
    // that is not JSON.
    store.update([](SimulatedMacState& state) {
        state.faults = {{"boot", 2, 164, "Injected boot failure", {}}, {"list-devices", 1, 0, {}, "not json"}};
    });
    for (int round = 0; round < 2; ++round) {
        const ToolRun failed = simctl({"boot", iPhonePro});
        EXPECT_EQ(failed.status, 164);
        EXPECT_EQ(failed.err.trimmed(), QStringLiteral("Injected boot failure"));
    }
    // The third boot succeeds, which shows two things: the fault is used up after its two runs,
    // and those runs did not boot the device, or this one would fail as already booted.
    EXPECT_EQ(simctl({"boot", iPhonePro}).status, 0);
    const ToolRun garbage = simctl({"list", "-j", "devices", "available"});
    // The status is 0 although the output is useless, so a caller that looks at the status alone
    // would not notice this kind of fault.
    EXPECT_EQ(garbage.status, 0);
    EXPECT_EQ(garbage.out, QByteArray("not json"));
    EXPECT_TRUE(listJson("devices").contains(QStringLiteral("devices")));
    // Used-up faults are removed from the state rather than kept with a count of zero.
    EXPECT_TRUE(store.read().faults.isEmpty());
}

TEST_F(SimulatedToolsTest, ToolsFollowWhatIsInstalled)
{
    const ToolRun version = run(QStringLiteral("xcodebuild"), {"-version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.startsWith("Xcode 16.2\n"));
    EXPECT_EQ(run(QStringLiteral("xcrun"), {"--find", "simctl"}).status, 0);

    // Takes away simctl but leaves Xcode, so xcrun must fail both to find and to run it while
    // xcodebuild goes on working.
    store.update([](SimulatedMacState& state) { state.simctlAvailable = false; });
    EXPECT_NE(run(QStringLiteral("xcrun"), {"--find", "simctl"}).status, 0);
    EXPECT_NE(simctl({"list", "-j", "runtimes", "available"}).status, 0);
    EXPECT_EQ(run(QStringLiteral("xcodebuild"), {"-version"}).status, 0);

    // Adds to the previous update, as each one changes the stored state. Now xcodebuild and the
    // Simulator application are gone too.
    store.update([](SimulatedMacState& state) { state.xcodeInstalled = false; });
    const ToolRun noXcode = run(QStringLiteral("xcodebuild"), {"-version"});
    EXPECT_NE(noXcode.status, 0);
    EXPECT_TRUE(noXcode.out.isEmpty());
    EXPECT_NE(run(QStringLiteral("open"), {"-a", "Simulator"}).status, 0);
}

TEST_F(SimulatedToolsTest, OpenSimulatorShowsTheDeviceAsAWindowOfTheDesktop)
{
    EXPECT_EQ(run(QStringLiteral("open"), {"-a", "Simulator", "--args", "-CurrentDeviceUDID", iPad}).status, 0);
    const SimulatedMacState state = store.read();
    EXPECT_TRUE(state.simulatorRunning);
    EXPECT_TRUE(state.device(iPad)->shownInSimulator);

    // Reads the same store that the open tool has just written in its own process, so the window
    // seen here comes from that command.
    SimulatedAccessibility ax(store);
    // The application element is made from the process identifier in the state, so the state has
    // to be read after the Simulator was opened.
    const auto windows = ax.copyAttributeValue(ax.applicationElement(state.simulatorProcessIdentifier), "AXWindows");
    // The result may be absent or hold another type, and std::get on the wrong alternative throws.
    // Both are ruled out before the list is taken out.
    ASSERT_TRUE(windows && std::holds_alternative<QList<AccessibilityElement>>(*windows));
    const QList<AccessibilityElement> list = std::get<QList<AccessibilityElement>>(*windows);
    ASSERT_EQ(list.size(), 1);
    const auto title = ax.copyAttributeValue(list[0], QStringLiteral("AXTitle"));
    EXPECT_TRUE(std::get<QString>(*title).startsWith(QStringLiteral("iPad Air 11-inch (M2)")));
}

TEST_F(SimulatedToolsTest, AnUnreadableStateFileFailsClearlyAndStaysUntouched)
{
    // Three ways to be unreadable: JSON cut off in the middle, an empty file, and valid JSON whose
    // top level is an array instead of an object. A file that does not exist is a different case
    // and stands for the default state.
    for (const QByteArray& bytes : {QByteArray("{\"devices\": [1, "), QByteArray(), QByteArray("[]")}) {
        writeFile(bytes);
        // One command that only reads and one that would write, as the second is the one that
        // could replace the file.
        for (const QStringList& command :
             {QStringList{"list", "-j", "devices", "available"}, QStringList{"boot", iPad}}) {
            const ToolRun result = simctl(command);
            EXPECT_NE(result.status, 0);
            EXPECT_TRUE(result.err.contains(QStringLiteral("state"))) << result.err.toStdString();
        }
        // Falling back to the defaults and saving them would destroy whatever the file held, so
        // the bytes must be the same after both commands.
        EXPECT_EQ(fileBytes(), bytes);
    }
}

TEST_F(SimulatedToolsTest, ConcurrentRunsDoNotCorruptTheState)
{
    ASSERT_EQ(simctl({"boot", iPhonePro}).status, 0);
    std::vector<std::unique_ptr<QProcess>> processes;
    // All twelve are started before the first is waited for, so their reads and writes of the
    // state can overlap.
    for (int i = 0; i < 12; ++i)
        processes.push_back(start(QStringLiteral("xcrun"),
                                  {"simctl", "openurl", iPhonePro, QStringLiteral("https://example.com/%1").arg(i)}));
    for (const auto& process : processes)
        EXPECT_EQ(finish(*process).status, 0);
    // Each run adds one page to the list it has read. If two runs read the same list and both
    // wrote it back, one page would be lost and the count would fall below 12.
    EXPECT_EQ(store.read().device(iPhonePro)->pages.size(), 12);
}

} // namespace

TEST_F(SimulatedToolsTest, RootCertificatesAreAddedToBootedDevicesFromPemOrDerAndGoWithAnErase)
{
    QString error;
    const std::optional<sandlark::testing::TestCertificate> certificate =
        sandlark::testing::TestCertificate::generate(directory.path(), &error, QStringLiteral("Dev CA"));
    ASSERT_TRUE(certificate) << error.toStdString();
    // The hash is taken over the DER form, which a PEM file only wraps in text. Both files
    // therefore lead to the same fingerprint, in lower-case hexadecimal as toHex writes it.
    const QString fingerprint = QString::fromLatin1(
        QCryptographicHash::hash(certificate->certificate.toDer(), QCryptographicHash::Sha256).toHex());
    const QString der = directory.filePath(QStringLiteral("ca.der"));
    QFile derFile(der);
    ASSERT_TRUE(derFile.open(QIODevice::WriteOnly));
    derFile.write(certificate->certificate.toDer());
    // Closing writes out what is still buffered, so the child process finds the whole certificate.
    derFile.close();
    const QString junk = directory.filePath(QStringLiteral("junk.pem"));
    QFile junkFile(junk);
    ASSERT_TRUE(junkFile.open(QIODevice::WriteOnly));
    junkFile.write("not a certificate");
    junkFile.close();

    const ToolRun shutDown = simctl({"keychain", iPhonePro, "add-root-cert", certificate->certificatePath});
    EXPECT_NE(shutDown.status, 0);
    EXPECT_TRUE(shutDown.err.contains(QStringLiteral("Shutdown"))) << shutDown.err.toStdString();
    // Sets the state directly, as the test needs a booted device and not the boot command.
    store.update([](SimulatedMacState& state) { state.device(iPhonePro)->state = QStringLiteral("Booted"); });
    EXPECT_EQ(simctl({"keychain", iPhonePro, "add-root-cert", certificate->certificatePath}).status, 0);
    EXPECT_EQ(simctl({"keychain", iPhonePro, "add-root-cert", der}).status, 0);
    // The certificate was added twice, from PEM and then from DER, and still appears once.
    EXPECT_EQ(store.read().device(iPhonePro)->rootCertificates, QStringList{fingerprint});
    EXPECT_NE(simctl({"keychain", iPhonePro, "add-root-cert", junk}).status, 0);
    EXPECT_NE(simctl({"keychain", iPhonePro, "add-root-cert", directory.filePath("missing.pem")}).status, 0);

    EXPECT_NE(simctl({"erase", iPhonePro}).status, 0) << "a booted device is not erased";
    // An erase needs a device that is shut down, so the state is changed back before the second
    // attempt.
    store.update([](SimulatedMacState& state) { state.device(iPhonePro)->state = QStringLiteral("Shutdown"); });
    EXPECT_EQ(simctl({"erase", iPhonePro}).status, 0);
    EXPECT_TRUE(store.read().device(iPhonePro)->rootCertificates.isEmpty());
}

TEST_F(SimulatedToolsTest, PrivacyResetForgetsTheLocationDecisionOfOneApplication)
{
    store.update([](SimulatedMacState& state) {
        SimulatedDevice& phone = *state.device(iPhonePro);
        phone.state = QStringLiteral("Booted");
        phone.locationPermissions = {QStringLiteral("com.apple.mobilesafari"), QStringLiteral("com.example.maps")};
    });
    EXPECT_EQ(simctl({"privacy", iPhonePro, "reset", "location", "com.apple.mobilesafari"}).status, 0);
    // Two applications had a decision and one was reset, so the other one's must remain.
    EXPECT_EQ(store.read().device(iPhonePro)->locationPermissions, QStringList{"com.example.maps"});
    EXPECT_NE(simctl({"privacy", iPhonePro, "reset", "nonsense", "com.apple.mobilesafari"}).status, 0);
    EXPECT_NE(simctl({"privacy", iPad, "reset", "location", "com.apple.mobilesafari"}).status, 0) << "shut down";
}

TEST_F(SimulatedToolsTest, XcodeSelectSwitchesOnlyBehindTheAdministratorPrompt)
{
    // Starts with the command line tools selected while Xcode is installed but not in use, which
    // is why xcodebuild and simctl are refused until the switch.
    store.update([](SimulatedMacState& state) {
        state.developerDirectory = QString::fromLatin1(SimulatedMacState::commandLineToolsDirectory);
    });
    EXPECT_EQ(run(QStringLiteral("xcode-select"), {"-p"}).out, "/Library/Developer/CommandLineTools\n");
    EXPECT_NE(run(QStringLiteral("xcodebuild"), {"-version"}).status, 0);
    EXPECT_NE(run(QStringLiteral("xcrun"), {"--find", "simctl"}).status, 0);
    EXPECT_NE(run(QStringLiteral("xcode-select"), {"-s", "/Applications/Xcode.app"}).status, 0) << "not as root";

    // The script is taken from the application's own code, so the simulated osascript is tested
    // with what the application really sends. The path of Xcode follows as the last argument.
    const QStringList script = SystemPreflightProbe::administratorSwitchScript();
    store.update([](SimulatedMacState& state) { state.administratorDeclines = true; });
    const ToolRun declined = run(QStringLiteral("osascript"), script + QStringList{"/Applications/Xcode.app"});
    EXPECT_NE(declined.status, 0);
    EXPECT_TRUE(declined.err.contains(QStringLiteral("User canceled"))) << declined.err.toStdString();
    store.update([](SimulatedMacState& state) { state.administratorDeclines = false; });
    // The administrator agrees from here on, so this failure comes from the path, where no
    // application is installed.
    EXPECT_NE(run(QStringLiteral("osascript"), script + QStringList{"/Applications/Nothing.app"}).status, 0);
    EXPECT_NE(run(QStringLiteral("osascript"), {"-e", "do shell script \"rm -rf /\""}).status, 0);
    EXPECT_EQ(run(QStringLiteral("osascript"), script + QStringList{"/Applications/Xcode.app"}).status, 0);
    // The argument names the application bundle, but the directory stored is the one inside it.
    // The xcodebuild call that failed at the start must now succeed.
    EXPECT_EQ(store.read().developerDirectory, "/Applications/Xcode.app/Contents/Developer");
    EXPECT_EQ(run(QStringLiteral("xcodebuild"), {"-version"}).status, 0);
}

TEST_F(SimulatedToolsTest, AnEmptyJsonListStillShowsTheDevicesInTheTextListing)
{
    store.update([](SimulatedMacState& state) { state.jsonDeviceListEmpty = true; });
    const QJsonObject devices = listJson("devices").value(QStringLiteral("devices")).toObject();
    // Runtimes may still be listed, as long as their arrays are empty.
    for (const QJsonValue& runtime : devices)
        EXPECT_TRUE(runtime.toArray().isEmpty());
    // Without -j the same query gives text, which the switch above does not affect, so a caller
    // can still find the devices there.
    const ToolRun text = simctl({"list", "devices", "available"});
    EXPECT_EQ(text.status, 0);
    EXPECT_TRUE(text.out.contains(iPhonePro.toLatin1()));
}
