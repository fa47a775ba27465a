/*
 * Checks how words typed on the command line turn into an action, a request, launch or diagnose
 * options and error texts, and how the built programs answer the same words from outside. Most
 * tests feed a line of text through a small splitting helper into CommandLine::parse and compare
 * fields of the result, often from a table of input and expected value. Two of them go one step
 * further and either send requests through JSON and back or write real files for the parser to
 * look at. The last group starts the executables as child processes and judges exit code, standard
 * output and standard error. Tests share no state, so they can run in any order.
 */
#include "control/CommandLine.h"
#include "control/CommandHelp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace sandlark {
namespace {

// Splits on single spaces and drops empty parts, with no quoting as in a shell. An argument that
// is empty or contains a space therefore can't be written this way, and a path passed through here
// must have no space in it. Tests that need exact arguments call CommandLine::parse with a list
// instead.
CommandLine parse(const QString& arguments)
{
    return CommandLine::parse(arguments.split(QLatin1Char(' '), Qt::SkipEmptyParts));
}

TEST(CommandLineTest, ReadsEveryCommandWithItsArguments)
{
    struct Case {
        const char* arguments;
        ControlRequest request;
        bool json;
    };
    // Expected requests are filled by position, so adding or reordering members of ControlRequest
    // shifts these values. One --device lands in the second member. With two, that member stays
    // empty and the names go, in the order typed, into the list that is the eleventh member; --all
    // sets the twelfth. The row with "-33.8568, 151.2153" reaches the parser as two words, which
    // must be joined into one position, and its leading minus must not be read as an option.
    const Case cases[] = {
        {"start", {ControlCommand::start, {}, {}, {}, {}, {}}, false},
        {"start --device iPhone localhost:3000",
         {ControlCommand::start, "iPhone", "localhost:3000", {}, {}, {}},
         false},
        {"start localhost:3000 --device=A1B2 --json",
         {ControlCommand::start, "A1B2", "localhost:3000", {}, {}, {}},
         true},
        {"start --device iPhone --device iPad localhost:3000",
         {ControlCommand::start, {}, "localhost:3000", {}, {}, {}, {}, {}, {}, {}, {"iPhone", "iPad"}},
         false},
        {"reload https://example.com/", {ControlCommand::reload, {}, "https://example.com/", {}, {}, {}}, false},
        {"stop", {ControlCommand::stop, {}, {}, {}, {}, {}}, false},
        {"--json status", {ControlCommand::status, {}, {}, {}, {}, {}}, true},
        {"devices --json", {ControlCommand::devices, {}, {}, {}, {}, {}}, true},
        {"projects --json", {ControlCommand::projects, {}, {}, {}, {}, {}}, true},
        {"check", {ControlCommand::check, {}, {}, {}, {}, {}}, false},
        {"location set 48.8584,2.2945",
         {ControlCommand::locationSet, {}, {}, Coordinate{48.8584, 2.2945}, {}, {}},
         false},
        {"location set -33.8568, 151.2153 --device X",
         {ControlCommand::locationSet, "X", {}, Coordinate{-33.8568, 151.2153}, {}, {}},
         false},
        {"location clear", {ControlCommand::locationClear, {}, {}, {}, {}, {}}, false},
        {"location clear --device iPad --device=iPhone",
         {ControlCommand::locationClear, {}, {}, {}, {}, {}, {}, {}, {}, {}, {"iPad", "iPhone"}},
         false},
        {"location set 1,2 --all",
         {ControlCommand::locationSet, {}, {}, Coordinate{1, 2}, {}, {}, {}, {}, {}, {}, {}, true},
         false},
        {"capture", {ControlCommand::capture, {}, {}, {}, {}, {}}, false},
        {"capture --device iPad --output /tmp/bug-12 --json",
         {ControlCommand::capture, "iPad", {}, {}, "/tmp/bug-12", {}},
         true},
        {"record start --output=/tmp/shots", {ControlCommand::recordStart, {}, {}, {}, "/tmp/shots", {}}, false},
        {"record stop", {ControlCommand::recordStop, {}, {}, {}, {}, {}}, false},
        {"quit", {ControlCommand::quit, {}, {}, {}, {}, {}}, false},
    };
    for (const Case& testCase : cases) {
        const CommandLine line = parse(QString::fromUtf8(testCase.arguments));
        // The parser's own messages are printed on failure, since a missing request alone would
        // not say which word was refused.
        EXPECT_TRUE(line.errors.isEmpty()) << testCase.arguments << ": " << line.errors.join("; ").toStdString();
        EXPECT_EQ(line.action, CommandLine::Action::command) << testCase.arguments;
        // Stops the test here when there is no request, because the next check dereferences the
        // optional.
        ASSERT_TRUE(line.request.has_value()) << testCase.arguments;
        EXPECT_EQ(*line.request, testCase.request) << testCase.arguments;
        EXPECT_EQ(line.json, testCase.json) << testCase.arguments;
    }
}

TEST(CommandLineTest, ReadsTheLocalDevelopmentCommandsAndTheServerWait)
{
    // The wait value has three states: true for --wait, false for --no-wait, and empty when
    // neither was typed. The row for "certificate list" expects empty, so a default of false would
    // fail it.
    const struct {
        const char* arguments;
        ControlCommand command;
        std::optional<bool> wait;
        std::optional<QString> device;
        std::optional<QString> name;
    } cases[] = {
        {"start --wait localhost:3000", ControlCommand::start, true, {}, {}},
        {"start --no-wait localhost:3000", ControlCommand::start, false, {}, {}},
        {"certificate list", ControlCommand::certificateList, {}, {}, {}},
        {"certificate remove AB:CD:EF:01", ControlCommand::certificateRemove, {}, {}, "AB:CD:EF:01"},
        {"reset-permissions --device iPad", ControlCommand::resetPermissions, {}, "iPad", {}},
        {"certificate add ca.pem --device iPad", ControlCommand::certificateAdd, {}, "iPad", {}},
    };
    // The file of "certificate add" is not compared in this loop, because its expected value
    // depends on the current directory and can't be a constant in the table.
    for (const auto& c : cases) {
        const CommandLine line = parse(QString::fromUtf8(c.arguments));
        EXPECT_TRUE(line.errors.isEmpty()) << c.arguments << ": " << line.errors.join("; ").toStdString();
        ASSERT_TRUE(line.request.has_value()) << c.arguments;
        EXPECT_EQ(line.request->command, c.command) << c.arguments;
        EXPECT_EQ(line.request->waitForServer, c.wait) << c.arguments;
        EXPECT_EQ(line.request->device, c.device) << c.arguments;
        EXPECT_EQ(line.request->name, c.name) << c.arguments;
    }
    // A relative file name is made absolute against the directory the command was typed in. A
    // receiver with another working directory would otherwise look for ca.pem in the wrong place.
    EXPECT_EQ(parse(QStringLiteral("certificate add ca.pem")).request->file,
              QDir::current().absoluteFilePath(QStringLiteral("ca.pem")));
    // Through the socket and back.
    const ControlRequest request = *parse(QStringLiteral("start --no-wait localhost:3000")).request;
    // The value false for the wait must survive the trip as false and not come back as empty,
    // which a writer that skips false values would cause.
    EXPECT_EQ(controlRequestFromJson(toJson(request)), request);
    const ControlRequest removal = *parse(QStringLiteral("certificate remove Dev")).request;
    EXPECT_EQ(controlRequestFromJson(toJson(removal)), removal);
    // Covers the device list and the flag for all devices, which the requests above leave unset. A
    // member that is added to the request but left out of either conversion shows up as a
    // difference only when a request that sets it makes this trip.
    for (const char* several : {"location clear --device A --device B", "location set 1,2 --all"}) {
        const ControlRequest sent = *parse(QString::fromUtf8(several)).request;
        EXPECT_EQ(controlRequestFromJson(toJson(sent)), sent) << several;
    }
}

TEST(CommandLineTest, EveryArgumentOfARouteIsCheckedBeforeAnythingIsReadOrSent)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("walk.gpx"));
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement. It stays empty, yet the parse below accepts it: the parser checks that the file
    // can be read, not that it holds a route.
    QFile(file).open(QIODevice::WriteOnly);
    // The arguments go in as a list, so the temporary folder's path stays one argument whatever
    // characters it has.
    const CommandLine good = CommandLine::parse({"location", "route", file, "--speed", "1.5"});
    EXPECT_TRUE(good.errors.isEmpty()) << good.errors.join("; ").toStdString();
    ASSERT_TRUE(good.request.has_value());
    EXPECT_EQ(*good.request, (ControlRequest{ControlCommand::locationRoute, {}, {}, {}, file, 1.5}));
    // Without --speed the request carries none: the window takes walking pace.
    EXPECT_EQ(CommandLine::parse({"location", "route", file}).request->speed, std::nullopt);

    // Speed fails in two ways with different texts. 500 and 0.05 are positive numbers outside 0.1
    // to 300 and get the range message, while "fast" is no number and gets the other one. The last
    // two rows separate a path that does not exist from one that exists but is a folder.
    const struct {
        QStringList arguments;
        QString error;
    } cases[] = {
        {{"location", "route", file, "--speed", "500"}, "--speed must be from 0.1 to 300 metres per second"},
        {{"location", "route", file, "--speed", "0.05"}, "--speed must be from 0.1 to 300 metres per second"},
        {{"location", "route", file, "--speed", "fast"}, "--speed needs a positive number of metres per second"},
        {{"location", "route", folder.filePath("none.gpx")}, "no such route file: " + folder.filePath("none.gpx")},
        {{"location", "route", folder.path()}, "not a readable route file: " + folder.path()},
    };
    for (const auto& testCase : cases) {
        const CommandLine line = CommandLine::parse(testCase.arguments);
        // Compares the whole list, so one mistake must give exactly one message.
        EXPECT_EQ(line.errors, QStringList{testCase.error}) << testCase.arguments.join(' ').toStdString();
    }
}

TEST(CommandLineTest, AProjectIsNamedOrReadFromItsFileHere)
{
    // A project given by name travels as that name alone, with no project data attached. Looking
    // it up is left to whoever receives the request.
    const CommandLine named = parse(QStringLiteral("start --project Shop --device iPad"));
    ASSERT_TRUE(named.errors.isEmpty()) << named.errors.join("; ").toStdString();
    EXPECT_EQ(named.request->project, "Shop");
    EXPECT_EQ(named.request->device, "iPad");
    EXPECT_FALSE(named.request->projectData);

    QTemporaryDir folder;
    Project project;
    project.name = QStringLiteral("Team site");
    project.address = QStringLiteral("http://localhost:5173");
    project.pageRules = {{QStringLiteral("http://localhost:5173/*")}};
    const QString good = folder.filePath(QStringLiteral("sandlark.json"));
    const QString bad = folder.filePath(QStringLiteral("broken.json"));
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::WriteOnly));
    goodFile.write(*ProjectFile::encode(project));
    // Closing flushes QFile's buffer to disk. Without it the parser, which opens the file by its
    // path, could find it empty or cut short.
    goodFile.close();
    QFile badFile(bad);
    ASSERT_TRUE(badFile.open(QIODevice::WriteOnly));
    // This is well-formed JSON with a name but no address, so the refusal below comes from the
    // check of the project's content and not from a JSON syntax error.
    badFile.write(R"({"name": "No address"})");
    badFile.close();

    // Given a file, the parser reads it at once and puts the decoded project in the request.
    // Comparing it with the project encoded above also covers the address and the page rule.
    const CommandLine read = parse(QStringLiteral("start --project-file=") + good);
    ASSERT_TRUE(read.errors.isEmpty()) << read.errors.join("; ").toStdString();
    EXPECT_EQ(read.request->projectData, project);
    EXPECT_EQ(parse(QStringLiteral("start --project-file ") + bad).errors,
              QStringList{"not a project file: " + bad + " (see docs/project.schema.json)"});
}

TEST(CommandLineTest, EachCommandHasAHelpPageOfItsOwn)
{
    EXPECT_EQ(parse(QStringLiteral("--help")).help(), CommandLine::usage());
    // Walks the help table itself, so a command added there is tested without a change here. Names
    // of two words, such as "location route", are split by the helper into separate arguments, as
    // a user would type them.
    for (const CommandHelp& command : CommandHelp::all()) {
        const CommandLine line = parse(command.name + QStringLiteral(" --help"));
        EXPECT_EQ(line.action, CommandLine::Action::help);
        const QString page = line.help();
        EXPECT_TRUE(page.startsWith("Usage: sandlark " + command.name)) << page.toStdString();
        EXPECT_TRUE(page.contains("--json")) << page.toStdString();
        // Guards against falling back to the general help when a command's own page is not found.
        EXPECT_NE(page, CommandLine::usage());
        // Every command is in the overview.
        EXPECT_TRUE(CommandLine::usage().contains("  " + command.name)) << command.name.toStdString();
        EXPECT_FALSE(CommandLine::usage().contains(" \n")) << "no line ends in spaces";
    }
    // The limits shown here are the same 0.1 and 300 that the parser enforces in its speed
    // messages, so a change to one has to reach the other.
    const QString route = parse(QStringLiteral("location route --help")).help();
    EXPECT_TRUE(route.contains("from 0.1 to 300 (default 1.4,")) << route.toStdString();
    EXPECT_TRUE(route.contains("NAME@RUNTIME"));
    EXPECT_TRUE(parse(QStringLiteral("start -h")).help().contains("--device D"));
}

TEST(CommandLineTest, ARouteFileIsPassedAsAWholePath)
{
    const CommandLine line = parse(QStringLiteral("location route walk.gpx"));
    ASSERT_TRUE(line.request.has_value());
    EXPECT_EQ(line.request->file, QDir::current().absoluteFilePath(QStringLiteral("walk.gpx")));
}

TEST(CommandLineTest, KeepsThePlatformOptionsForTheWindowAndForALaunchedInstance)
{
    // Uses both ways of giving a value, after an equals sign and as the next word. With no command
    // among the words, the action is to launch the window and there is no request.
    const CommandLine window = parse(QStringLiteral("--simulated-mac=/tmp/mac.json --screenshot /tmp/shot.png"));
    EXPECT_EQ(window.action, CommandLine::Action::launch);
    EXPECT_TRUE(window.errors.isEmpty());
    EXPECT_EQ(window.launch.simulatedMacState, "/tmp/mac.json");
    EXPECT_EQ(window.launch.screenshotPath, "/tmp/shot.png");
    EXPECT_FALSE(window.request.has_value());
    const CommandLine running = parse(QStringLiteral("--screenshot /tmp/shot.png --screenshot-running"));
    EXPECT_TRUE(running.errors.isEmpty()) << running.errors.join(", ").toStdString();
    EXPECT_TRUE(running.launch.screenshotRunning);
    const CommandLine workspace = parse(QStringLiteral("--screenshot /tmp/shot.png --screenshot-workspace"));
    EXPECT_TRUE(workspace.errors.isEmpty()) << workspace.errors.join(", ").toStdString();
    EXPECT_TRUE(workspace.launch.screenshotWorkspace);

    // --host takes no value: the word after it is read as the URL of start, not as the option's
    // argument. The platform choice is kept beside the request, in the launch options.
    const CommandLine command = parse(QStringLiteral("start --host example.com"));
    EXPECT_EQ(command.action, CommandLine::Action::command);
    EXPECT_EQ(command.launch.platform, LaunchOptions::Platform::host);
    EXPECT_EQ(command.request->url, "example.com");
}

TEST(CommandLineTest, ALinkOpensTheWindowToAskFirst)
{
    // A link gives a request together with the launch action, where an ordinary command gives the
    // command action. The link is stored whole in the URL member; its url and device parts are not
    // taken apart at this stage.
    const CommandLine line = parse(QStringLiteral("sandlark://start?url=example.com&device=iPad"));
    EXPECT_EQ(line.action, CommandLine::Action::launch);
    EXPECT_TRUE(line.errors.isEmpty());
    ASSERT_TRUE(line.request.has_value());
    EXPECT_EQ(line.request->command, ControlCommand::link);
    EXPECT_EQ(line.request->url, "sandlark://start?url=example.com&device=iPad");
}

TEST(CommandLineTest, HelpAndVersionWinOverEverythingElse)
{
    EXPECT_EQ(parse(QStringLiteral("--help")).action, CommandLine::Action::help);
    // --bogus alone would be an unknown option, but a request for help decides the action even
    // when it comes after the mistake.
    EXPECT_EQ(parse(QStringLiteral("start --bogus -h")).action, CommandLine::Action::help);
    EXPECT_EQ(parse(QStringLiteral("--version")).action, CommandLine::Action::version);
    EXPECT_EQ(parse(QStringLiteral("-V")).action, CommandLine::Action::version);
}

TEST(CommandLineTest, DiagnoseRunsHereWithItsOptionsAndThePlatform)
{
    // The bare --simulated-mac in the second row must leave the next word alone, so that
    // "diagnose" is still seen as the command. A state file can be given to it only with an equals
    // sign.
    const struct {
        const char* arguments;
        std::optional<QString> output;
        bool withTitles;
    } cases[] = {
        {"diagnose", std::nullopt, false},
        {"--simulated-mac diagnose --output report.json", QStringLiteral("report.json"), false},
        {"diagnose --with-titles --output=r.json", QStringLiteral("r.json"), true},
    };
    for (const auto& testCase : cases) {
        const CommandLine line = parse(QString::fromUtf8(testCase.arguments));
        EXPECT_TRUE(line.errors.isEmpty()) << testCase.arguments << ": " << line.errors.join("; ").toStdString();
        EXPECT_EQ(line.action, CommandLine::Action::diagnose) << testCase.arguments;
        // The output path is expected just as typed, "report.json", unlike the route and
        // certificate files, which become absolute because they go into a request.
        EXPECT_EQ(line.diagnose.output, testCase.output) << testCase.arguments;
        EXPECT_EQ(line.diagnose.withTitles, testCase.withTitles) << testCase.arguments;
        EXPECT_FALSE(line.request.has_value()) << "nothing is sent to a window";
    }
    EXPECT_EQ(parse(QStringLiteral("--simulated-mac diagnose")).launch.platform, LaunchOptions::Platform::simulatedMac);
}

TEST(CommandLineTest, UsageErrorsSayWhatIsWrong)
{
    struct Case {
        const char* arguments;
        const char* error;
    };
    // Each row pairs an input with the exact text of one message. Some sit just past a limit:
    // latitude 91 is beyond 90 degrees, and five --device options exceed the 4 a workspace holds.
    // In the row with "--speed -1" the word -1 must be taken as the option's value and refused as
    // a number, not reported as an unknown option.
    const Case cases[] = {
        {"launch", "unknown command: launch"},
        {"start a.com b.com", "start takes at most one URL"},
        {"stop now", "stop takes no arguments"},
        {"status --device X", "--device goes with start, location, capture, record start, certificate add and reset-permissions"},
        {"stop --wait", "--wait and --no-wait go with start"},
        {"start --wait --no-wait", "--wait and --no-wait go one at a time"},
        {"certificate", "certificate needs add, list or remove"},
        {"certificate trust ca.pem", "unknown certificate command: trust"},
        {"certificate add", "certificate add needs one FILE"},
        {"certificate list ca.pem", "certificate list takes no arguments"},
        {"certificate remove", "certificate remove needs one FINGERPRINT or SUBJECT"},
        {"certificate list --device X", "--device goes with start, location, capture, record start, certificate add and reset-permissions"},
        {"reset-permissions now", "reset-permissions takes no arguments"},
        {"record", "record needs start or stop"},
        {"record pause", "unknown record command: pause"},
        {"record stop now", "record stop takes no arguments"},
        {"record stop --device X", "--device goes with start, location, capture, record start, certificate add and reset-permissions"},
        {"record stop --output /tmp", "--output goes with capture and record start"},
        {"capture now", "capture takes no arguments"},
        {"capture --output", "--output needs a value"},
        {"start --device", "--device needs a value"},
        {"start --colour blue", "unknown option: --colour"},
        {"projects Shop", "projects takes no arguments"},
        {"stop --project Shop", "--project and --project-file go with start"},
        {"start --project Shop --project-file shop.json", "--project and --project-file go one at a time"},
        {"start --project-file /nonexistent/sandlark.json",
         "cannot read the project file /nonexistent/sandlark.json: No such file or directory"},
        {"start --project", "--project needs a value"},
        {"location", "location needs set, clear or route"},
        {"location fly", "unknown location command: fly"},
        {"location set", "location set needs LAT,LON"},
        {"location set 91,0", "not a position: 91,0 (expected LAT,LON in degrees, for example 48.8584,2.2945)"},
        {"location set north,east",
         "not a position: north,east (expected LAT,LON in degrees, for example 48.8584,2.2945)"},
        {"location route", "location route needs one FILE"},
        {"location route a.gpx --speed -1", "--speed needs a positive number of metres per second"},
        {"location set 1,2 --speed 3", "--speed goes with location route"},
        {"--json", "--json goes with a command"},
        {"check --screenshot /tmp/a.png", "--screenshot goes without a command"},
        {"sandlark://stop",
         "not a start link: sandlark://stop (expected sandlark://start?url=ADDRESS&device=NAME-OR-UDID)"},
        {"--simulated-mac=", "--simulated-mac= needs a state file"},
        {"diagnose now", "diagnose takes only --output FILE and --with-titles"},
        {"diagnose --device X", "diagnose takes only --output FILE and --with-titles"},
        {"location set 1,2 --all --device X",
         "--all and --device go one at a time: --all is every device of the workspace"},
        {"status --all", "--all goes with location set, clear and route"},
        {"capture --device A --device B", "capture takes one --device; only start and the location commands take several"},
        {"start --device A --device B --device C --device D --device E",
         "start takes at most 4 --device: a workspace holds up to 4 devices"},
        {"--all", "--device, --all, --speed, --output, --wait, --no-wait, --project and --project-file go with a command"},
        {"diagnose --output", "--output needs a value"},
        {"status --with-titles", "--with-titles goes with diagnose"},
    };
    for (const Case& testCase : cases) {
        const CommandLine line = parse(QString::fromUtf8(testCase.arguments));
        // Looks for the message among the errors instead of comparing the whole list, since one
        // input may break several rules. The row with a.gpx, for example, also has a missing route
        // file unless one happens to be in the current directory.
        EXPECT_TRUE(line.errors.contains(QString::fromUtf8(testCase.error)))
            << testCase.arguments << ": " << line.errors.join("; ").toStdString();
    }
}

// The real program, with no display and no platform chosen: it must answer before Qt looks for a screen.
class ProgramWithoutDisplayTest : public ::testing::Test {
protected:
    struct Outcome {
        // Stays -1 unless the program ends normally, a value that matches neither 0 for success
        // nor 2 for a usage error.
        int exitCode = -1;
        QString out;
        QString err;
    };

    // Runs the window program unless another one is named. Both paths are macros that the build
    // must define as string literals.
    static Outcome run(const QStringList& arguments, const QString& program = QStringLiteral(SANDLARK_EXECUTABLE))
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removed from a copy of the environment, so the result is the same on a desktop with a
        // screen as on a machine without one.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        // False if the program could not be started or is still running after 30 seconds. This
        // must be an EXPECT, because an ASSERT returns without a value and would not compile in a
        // function that returns an Outcome. A child still running is killed when the QProcess is
        // destroyed.
        EXPECT_TRUE(process.waitForFinished(30000));
        // A crash is reported as -1, because the exit code has no meaning unless the process ended
        // normally.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }
};

TEST_F(ProgramWithoutDisplayTest, PrintsHelpAndVersion)
{
    const Outcome help = run({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
    EXPECT_TRUE(help.out.startsWith("Usage: sandlark")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("location route FILE [--speed M/S]"));
    // Requested help belongs on standard output. An empty error stream also shows that Qt printed
    // no complaint about a missing display.
    EXPECT_EQ(help.err, "");

    const Outcome version = run({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
    EXPECT_TRUE(version.out.startsWith("Sandlark 1.")) << version.out.toStdString();
}

TEST_F(ProgramWithoutDisplayTest, AUsageErrorExitsWithTwo)
{
    const Outcome outcome = run({QStringLiteral("launch")});
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_TRUE(outcome.err.startsWith("sandlark: unknown command: launch\nUsage: sandlark"))
        << outcome.err.toStdString();
    // The synopsis and where the rest is, not the whole help, so that the error stays in sight.
    EXPECT_TRUE(outcome.err.endsWith("Run 'sandlark --help' for the commands and options.\n"))
        << outcome.err.toStdString();
    // This text is part of the full help, as the test of --help checks, so its absence shows that
    // just the short form was printed.
    EXPECT_FALSE(outcome.err.contains("location route FILE"));
    EXPECT_EQ(outcome.out, "");
}

TEST_F(ProgramWithoutDisplayTest, TheCommandAndTheWindowProgramAnswerAlike)
{
    // Mixes successful answers with usage errors, both with and without --json, since these take
    // different paths to the two output streams.
    const QStringList cases[] = {{"--help"}, {"location", "--help"}, {"start", "-h"},        {"--version"},
                                 {"launch"}, {"launch", "--json"},   {"--version", "--json"}};
    for (const QStringList& arguments : cases) {
        const Outcome window = run(arguments);
        const Outcome command = run(arguments, QStringLiteral(SANDLARK_CLIENT));
        // Comparing the two programs with each other finds differences but not a mistake they
        // share. The checks after the loop therefore hold the command program to fixed text and
        // exit codes.
        EXPECT_EQ(command.exitCode, window.exitCode) << arguments.join(' ').toStdString();
        EXPECT_EQ(command.out, window.out) << arguments.join(' ').toStdString();
        EXPECT_EQ(command.err, window.err) << arguments.join(' ').toStdString();
    }
    const Outcome page = run({"location", "--help"}, QStringLiteral(SANDLARK_CLIENT));
    EXPECT_EQ(page.exitCode, 0);
    EXPECT_TRUE(page.out.startsWith("Usage: sandlark location set LAT,LON [--device D]... [--all]\n"
                                    "       sandlark location clear [--device D]... [--all]\n"))
        << page.out.toStdString();
    // With --json the error moves to standard output as JSON and the error stream stays empty, so
    // a script can parse a single stream. The exit code is 2, the same as for the plain text form.
    const Outcome usage = run({"launch", "--json"}, QStringLiteral(SANDLARK_CLIENT));
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_TRUE(usage.out.contains("\"error\": \"usage\"")) << usage.out.toStdString();
    EXPECT_EQ(usage.err, "");
}

} // namespace
} // namespace sandlark
