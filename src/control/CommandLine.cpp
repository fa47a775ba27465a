/*
 * Turns the program's arguments into a CommandLine in two passes. First collect sorts the words
 * into Words without judging the command, then CommandLine::parse picks the action and, for a
 * command, readCommand builds the ControlRequest. Options may stand before or after the command
 * word, so whether they fit it can be decided only once the whole line is read. A usage error
 * seldom stops the reading: messages pile up in a list handed from helper to helper, so one run
 * can report several. A request may therefore be half filled, and is meaningful only while that
 * list is empty.
 */
#include "control/CommandLine.h"

#include "control/CommandHelp.h"
#include "control/WorkspaceLink.h"
#include "core/Route.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace sandlark {

namespace {

// As many devices as a workspace holds.
constexpr int maximumStartDevices = 4;

const QStringList platformOptions{QStringLiteral("--host"), QStringLiteral("--simulated-mac")};

// Picks the arguments that collect passes on to LaunchOptions::parse instead of judging them
// itself. The forms with a value are matched up to the equals sign, so "--simulated-macro" is not
// taken for "--simulated-mac" and ends as an unknown option.
bool isPlatformOrScreenshotOption(const QString& argument)
{
    return platformOptions.contains(argument) || argument.startsWith(QLatin1String("--simulated-mac=")) ||
           argument == QLatin1String("--screenshot") || argument.startsWith(QLatin1String("--screenshot=")) ||
           argument == QLatin1String("--screenshot-running") || argument == QLatin1String("--screenshot-workspace");
}

// "-33.9,18.4" is a position, not an option.
bool looksLikeNumber(const QString& argument)
{
    // The size test comes first because it guards argument[1]. "-3" and "-.5" count as numbers,
    // "-h" does not, and a lone "-" is too short, which is why collect tests for it separately.
    return argument.size() > 1 && argument[0] == QLatin1Char('-') &&
           (argument[1].isDigit() || argument[1] == QLatin1Char('.'));
}

// What the parse collects before judging the command.
struct Words {
    // Kept in the order given, with the value of a separate "--screenshot FILE" right after its
    // option, since LaunchOptions::parse reads this list as a command line of its own.
    QStringList launchArguments;
    QStringList positionals;
    // Each --device, in order.
    QStringList devices;
    bool allDevices = false;
    // The optionals tell an option that was not given from one that was, which the later "goes
    // with" checks rely on. A repeated option overwrites the earlier value, so the last one
    // counts.
    std::optional<QString> speed;
    // Three states: unset when neither option is given, true for --wait and false for --no-wait.
    // The unset state is handed on as it is in the request's waitForServer.
    std::optional<bool> wait;
    std::optional<QString> output;
    std::optional<QString> project;
    std::optional<QString> projectFile;
    bool withTitles = false;
    bool json = false;
    bool help = false;
    bool version = false;
    QStringList errors;
};

// Reads "--name VALUE" or "--name=VALUE" at `index`; whether the argument was that option.
bool readValueOption(const QStringList& arguments, qsizetype& index, const QString& name, std::optional<QString>& value,
                     QStringList& errors)
{
    const QString& argument = arguments[index];
    // The equals sign is part of the match, so "--project-file=a" is not read as --project, and
    // the order in which collect tries the names does not matter.
    if (argument.startsWith(name + QLatin1Char('='))) {
        value = argument.mid(name.size() + 1);
    } else if (argument == name) {
        // The option was recognised even though its value is missing, so the answer is true. With
        // false, collect would go on and report the same word a second time as an unknown option.
        if (index + 1 >= arguments.size()) {
            errors.append(QStringLiteral("%1 needs a value").arg(name));
            return true;
        }
        // Moves the caller's index on to the value, so that the loop in collect does not read it
        // again as a word. The value is taken whatever it looks like: in "--speed -1" the "-1"
        // arrives here and is refused later by the speed check.
        value = arguments[++index];
    } else {
        return false;
    }
    // Catches both "--output=" and an empty quoted argument. The value stays set but empty, so
    // callers still see that the option was given.
    if (value->isEmpty())
        errors.append(QStringLiteral("%1 needs a value").arg(name));
    return true;
}

// Sorts each argument into one field of Words; the first branch that matches wins. It doesn't know
// the command yet, so it reports only what is wrong whatever the command: unknown options, missing
// values and --wait against --no-wait.
Words collect(const QStringList& arguments)
{
    Words words;
    for (qsizetype index = 0; index < arguments.size(); ++index) {
        const QString& argument = arguments[index];
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            words.help = true;
        } else if (argument == QLatin1String("--version") || argument == QLatin1String("-V")) {
            words.version = true;
        } else if (argument == QLatin1String("--json")) {
            words.json = true;
        } else if (argument == QLatin1String("--with-titles")) {
            words.withTitles = true;
        } else if (argument == QLatin1String("--all")) {
            words.allDevices = true;
        } else if (argument == QLatin1String("--wait") || argument == QLatin1String("--no-wait")) {
            // Only a contradiction is an error: "--wait --wait" passes, "--wait --no-wait" does
            // not. The comparison has to come before the assignment below, which overwrites the
            // earlier choice.
            if (words.wait && *words.wait != (argument == QLatin1String("--wait")))
                words.errors.append(QStringLiteral("--wait and --no-wait go one at a time"));
            words.wait = argument == QLatin1String("--wait");
        } else if (argument == QLatin1String("--screenshot") && index + 1 < arguments.size()) {
            // Takes the file name along with its option; otherwise it would land among the
            // positionals and be read as the command. A "--screenshot" at the very end has no next
            // word, so it goes through the next branch alone and LaunchOptions::parse judges it.
            words.launchArguments << argument << arguments[++index];
        } else if (isPlatformOrScreenshotOption(argument)) {
            words.launchArguments << argument;
        } else if (std::optional<QString> device;
                   readValueOption(arguments, index, QStringLiteral("--device"), device, words.errors)) {
            // --device may be repeated, so each value is read into a local and appended, where the
            // single options below overwrite theirs. An empty value has already been reported by
            // readValueOption and is not added to the list.
            if (device && !device->isEmpty())
                words.devices.append(*device);
        } else if (readValueOption(arguments, index, QStringLiteral("--speed"), words.speed, words.errors) ||
                   readValueOption(arguments, index, QStringLiteral("--output"), words.output, words.errors) ||
                   readValueOption(arguments, index, QStringLiteral("--project"), words.project, words.errors) ||
                   readValueOption(arguments, index, QStringLiteral("--project-file"), words.projectFile,
                                   words.errors)) {
        } else if (argument.startsWith(QLatin1Char('-')) && !looksLikeNumber(argument) &&
                   argument != QLatin1String("-")) {
            // Negative numbers and a lone "-" pass this test and become positionals, so "location
            // set -33.9,18.4" works without quoting or a separator.
            words.errors.append(QStringLiteral("unknown option: %1").arg(argument));
        } else {
            // Options have been taken out by now, so the first positional is the command wherever
            // it stands: "--json status" and "status --json" give the same Words.
            words.positionals << argument;
        }
    }
    return words;
}

std::optional<Coordinate> parseCoordinate(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return std::nullopt;
    bool latitudeOk = false;
    bool longitudeOk = false;
    const Coordinate coordinate{parts[0].trimmed().toDouble(&latitudeOk), parts[1].trimmed().toDouble(&longitudeOk)};
    if (!latitudeOk || !longitudeOk || !isValidCoordinate(coordinate))
        return std::nullopt;
    return coordinate;
}

// The location subcommands; `rest` are the words after "location".
void readLocation(const QStringList& rest, const Words& words, ControlRequest& request, QStringList& errors)
{
    // value(0) gives an empty string when nothing follows "location", where rest[0] would be out
    // of range. The last branch uses this to tell a missing subcommand from an unknown one.
    const QString subcommand = rest.value(0);
    const QStringList arguments = rest.mid(1);
    if (subcommand == QLatin1String("set")) {
        request.command = ControlCommand::locationSet;
        // "48.85,2.35" or "48.85, 2.35" (two words).
        const std::optional<Coordinate> coordinate = parseCoordinate(arguments.join(QString()));
        // The empty case is tested first because parseCoordinate fails on empty text too, and the
        // message about a wrong position would then have nothing to quote.
        if (arguments.isEmpty())
            errors.append(QStringLiteral("location set needs LAT,LON"));
        else if (!coordinate)
            errors.append(QStringLiteral("not a position: %1 (expected LAT,LON in degrees, for example 48.8584,2.2945)")
                              .arg(arguments.join(QLatin1Char(' '))));
        // Stays empty when the text was not a position; the error added above keeps that from
        // passing as a valid request.
        request.coordinate = coordinate;
    } else if (subcommand == QLatin1String("clear")) {
        request.command = ControlCommand::locationClear;
        if (!arguments.isEmpty())
            errors.append(QStringLiteral("location clear takes no arguments"));
    } else if (subcommand == QLatin1String("route")) {
        request.command = ControlCommand::locationRoute;
        if (arguments.size() != 1) {
            errors.append(QStringLiteral("location route needs one FILE"));
        } else {
            // The instance runs elsewhere: it gets the whole path.
            const QFileInfo file(arguments[0]);
            request.file = file.absoluteFilePath();
            // Checked here so that a mistyped name is a usage error at once. The message quotes
            // the path as typed, while the request carries the absolute one.
            if (!file.exists())
                errors.append(QStringLiteral("no such route file: %1").arg(arguments[0]));
            else if (!file.isFile() || !file.isReadable())
                errors.append(QStringLiteral("not a readable route file: %1").arg(arguments[0]));
        }
        // Checked even if the file was refused, so both mistakes show in one run. Without --speed
        // the request's speed keeps its default.
        if (words.speed) {
            bool ok = false;
            const double speed = words.speed->toDouble(&ok);
            if (!ok || !(speed > 0) || !std::isfinite(speed))
                errors.append(QStringLiteral("--speed needs a positive number of metres per second"));
            else if (speed < RouteLimits::minSpeed || speed > RouteLimits::maxSpeed)
                errors.append(QStringLiteral("--speed must be from %1 to %2 metres per second")
                                  .arg(RouteLimits::minSpeed)
                                  .arg(RouteLimits::maxSpeed));
            else
                request.speed = speed;
        }
    } else {
        errors.append(subcommand.isEmpty() ? QStringLiteral("location needs set, clear or route")
                                           : QStringLiteral("unknown location command: %1").arg(subcommand));
    }
    // Covers set and clear as well as an unknown subcommand. The same check in readCommand leaves
    // out "location", so the message appears once.
    if (words.speed && request.command != ControlCommand::locationRoute)
        errors.append(QStringLiteral("--speed goes with location route"));
}

// The certificate subcommands; `rest` are the words after "certificate".
void readCertificate(const QStringList& rest, ControlRequest& request, QStringList& errors)
{
    const QString subcommand = rest.value(0);
    const QStringList arguments = rest.mid(1);
    if (subcommand == QLatin1String("add")) {
        request.command = ControlCommand::certificateAdd;
        if (arguments.size() != 1)
            errors.append(QStringLiteral("certificate add needs one FILE"));
        else
            // The instance runs elsewhere: it gets the whole path.
            request.file = QFileInfo(arguments[0]).absoluteFilePath();
    } else if (subcommand == QLatin1String("list")) {
        request.command = ControlCommand::certificateList;
        if (!arguments.isEmpty())
            errors.append(QStringLiteral("certificate list takes no arguments"));
    } else if (subcommand == QLatin1String("remove")) {
        request.command = ControlCommand::certificateRemove;
        // The text goes into the request as typed; whether it is a fingerprint or a subject is not
        // decided here.
        if (arguments.size() != 1)
            errors.append(QStringLiteral("certificate remove needs one FINGERPRINT or SUBJECT"));
        else
            request.name = arguments[0];
    } else {
        errors.append(subcommand.isEmpty() ? QStringLiteral("certificate needs add, list or remove")
                                           : QStringLiteral("unknown certificate command: %1").arg(subcommand));
    }
}

// The project a start names; a file is read here, as the window may not see this folder.
void readProject(const Words& words, ControlRequest& request, QStringList& errors)
{
    // Neither is read when both are given, so the request does not carry two projects that may
    // disagree.
    if (words.project && words.projectFile) {
        errors.append(QStringLiteral("--project and --project-file go one at a time"));
        return;
    }
    request.project = words.project;
    if (!words.projectFile)
        return;
    QFile file(*words.projectFile);
    if (!file.open(QIODevice::ReadOnly)) {
        errors.append(QStringLiteral("cannot read the project file %1: %2").arg(*words.projectFile, file.errorString()));
        return;
    }
    // A project is a few kilobytes; anything far larger is not one.
    constexpr qint64 maxProjectFileBytes = 1 << 20;
    // At most 1 << 20 = 1,048,576 bytes are read, so naming a huge file by mistake cannot fill the
    // memory. What ProjectFile::decode cannot read leaves projectData empty, which is reported
    // below.
    request.projectData = ProjectFile::decode(file.read(maxProjectFileBytes));
    if (!request.projectData)
        errors.append(QStringLiteral("not a project file: %1 (see docs/project.schema.json)").arg(*words.projectFile));
}

// Builds the request in two steps: the command word and its positionals first, then the options,
// each checked against the command found. The request is returned even when errors were added, so
// the caller has to look at the errors before using it.
ControlRequest readCommand(const QString& word, const Words& words, QStringList& errors)
{
    ControlRequest request;
    const QStringList rest = words.positionals.mid(1);
    // Adds an error when more words follow than the command takes, for example "capture takes no
    // arguments" for "capture now". It does not stop the reading, so the checks on the options
    // still run.
    const auto takesAtMost = [&](qsizetype count, const QString& what) {
        if (rest.size() > count)
            errors.append(QStringLiteral("%1 takes %2").arg(word, what));
    };
    if (word == QLatin1String("start") || word == QLatin1String("reload")) {
        request.command = word == QLatin1String("start") ? ControlCommand::start : ControlCommand::reload;
        takesAtMost(1, QStringLiteral("at most one URL"));
        if (!rest.isEmpty())
            request.url = rest[0];
    } else if (word == QLatin1String("location")) {
        readLocation(rest, words, request, errors);
    } else if (word == QLatin1String("capture")) {
        request.command = ControlCommand::capture;
        takesAtMost(0, QStringLiteral("no arguments"));
    } else if (word == QLatin1String("record")) {
        const QString subcommand = rest.value(0);
        if (subcommand == QLatin1String("start") || subcommand == QLatin1String("stop"))
            request.command = subcommand == QLatin1String("start") ? ControlCommand::recordStart : ControlCommand::recordStop;
        else
            errors.append(subcommand.isEmpty() ? QStringLiteral("record needs start or stop")
                                               : QStringLiteral("unknown record command: %1").arg(subcommand));
        if (rest.size() > 1)
            errors.append(QStringLiteral("record %1 takes no arguments").arg(subcommand));
    } else if (word == QLatin1String("certificate")) {
        readCertificate(rest, request, errors);
    } else if (word == QLatin1String("reset-permissions")) {
        request.command = ControlCommand::resetPermissions;
        takesAtMost(0, QStringLiteral("no arguments"));
    } else if (const std::optional<ControlCommand> plain = controlCommandFromRawValue(word);
               plain && (*plain == ControlCommand::stop || *plain == ControlCommand::status ||
                         *plain == ControlCommand::devices || *plain == ControlCommand::projects ||
                         *plain == ControlCommand::check ||
                         *plain == ControlCommand::quit)) {
        // These commands take no words of their own and can share this branch. The list in the
        // condition is needed: a raw name that belongs to any other command must not get through
        // without the reading of its own arguments.
        request.command = *plain;
        takesAtMost(0, QStringLiteral("no arguments"));
    } else {
        errors.append(QStringLiteral("unknown command: %1").arg(word));
        // Returns before the option checks, which would otherwise add complaints such as "--device
        // goes with start" to a word that is no command at all.
        return request;
    }
    const bool capture = request.command == ControlCommand::capture || request.command == ControlCommand::recordStart;
    const bool takesDevice =
        request.command == ControlCommand::start || request.command == ControlCommand::locationSet ||
        request.command == ControlCommand::locationClear || request.command == ControlCommand::locationRoute || capture ||
        request.command == ControlCommand::certificateAdd || request.command == ControlCommand::resetPermissions;
    const bool location = request.command == ControlCommand::locationSet ||
                          request.command == ControlCommand::locationClear ||
                          request.command == ControlCommand::locationRoute;
    // The first branch that matches decides, so at most one error about devices is added. One
    // --device fills request.device, several fill request.devices, never both. For example, start
    // with two gives a list of two, start with five is over the limit of four, and capture with
    // two is refused.
    if (!words.devices.isEmpty() && !takesDevice)
        errors.append(QStringLiteral("--device goes with start, location, capture, record start, certificate add and reset-permissions"));
    else if (words.devices.size() > 1 && !location && request.command != ControlCommand::start)
        errors.append(
            QStringLiteral("%1 takes one --device; only start and the location commands take several").arg(word));
    else if (request.command == ControlCommand::start && words.devices.size() > maximumStartDevices)
        errors.append(QStringLiteral("start takes at most %1 --device: a workspace holds up to %1 devices")
                          .arg(maximumStartDevices));
    else if (words.devices.size() > 1)
        request.devices = words.devices;
    else if (!words.devices.isEmpty())
        request.device = words.devices.first();
    // --all is passed on as a flag and not as a list, because the devices of the workspace are not
    // known in this process.
    if (words.allDevices && !location)
        errors.append(QStringLiteral("--all goes with location set, clear and route"));
    else if (words.allDevices && !words.devices.isEmpty())
        errors.append(QStringLiteral("--all and --device go one at a time: --all is every device of the workspace"));
    else
        request.allDevices = words.allDevices;
    if (words.output && !capture)
        errors.append(QStringLiteral("--output goes with capture and record start"));
    else if (words.output)
        // The instance runs elsewhere: it gets the whole path.
        request.file = QFileInfo(*words.output).absoluteFilePath();
    // For "location" this was already judged in readLocation, which knows the subcommand.
    if (words.speed && word != QLatin1String("location"))
        errors.append(QStringLiteral("--speed goes with location route"));
    // Other commands also reach readProject when neither option was given; it then leaves the
    // project empty and opens no file.
    if ((words.project || words.projectFile) && request.command != ControlCommand::start)
        errors.append(QStringLiteral("--project and --project-file go with start"));
    else
        readProject(words, request, errors);
    if (words.wait && request.command != ControlCommand::start)
        errors.append(QStringLiteral("--wait and --no-wait go with start"));
    else
        request.waitForServer = words.wait;
    return request;
}

} // namespace

// The order of the tests matters: help, version, no command, link, diagnose, then the other
// commands. Each of the earlier cases returns, so readCommand never sees a link or "diagnose".
CommandLine CommandLine::parse(const QStringList& arguments)
{
    const Words words = collect(arguments);
    CommandLine line;
    line.json = words.json;
    // Help and version return before the collected errors are copied, so "start --bogus --help"
    // shows the page of start and not a usage error.
    if (words.help) {
        line.action = Action::help;
        // Set only when CommandHelp::find knows the word, which help() relies on. Anything else,
        // such as "nonsense --help", gets the whole help.
        if (!words.positionals.isEmpty() && CommandHelp::find(words.positionals.first()))
            line.helpTopic = words.positionals.first();
        return line;
    }
    if (words.version) {
        line.action = Action::version;
        return line;
    }
    line.launch = LaunchOptions::parse(words.launchArguments);
    line.errors = words.errors + line.launch.errors;
    line.json = words.json;

    // Without a command the action stays launch and the window opens. Options that would have no
    // effect there are reported instead of being ignored.
    if (words.positionals.isEmpty()) {
        if (words.json)
            line.errors.append(QStringLiteral("--json goes with a command"));
        if (!words.devices.isEmpty() || words.allDevices || words.speed || words.output || words.wait ||
            words.project || words.projectFile)
            line.errors.append(QStringLiteral("--device, --all, --speed, --output, --wait, --no-wait, --project and "
                                              "--project-file go with a command"));
        return line;
    }
    const QString& first = words.positionals.first();
    if (WorkspaceLink::isLink(first)) {
        // The parse only tests the link; its result is dropped and the request carries the text
        // itself in url. The action stays launch, so the link travels with the opening of the
        // window.
        if (!WorkspaceLink::parse(first))
            line.errors.append(
                QStringLiteral("not a start link: %1 (expected %2)").arg(first, WorkspaceLink::expectedForm()));
        if (words.positionals.size() > 1 || !words.devices.isEmpty() || words.allDevices || words.speed ||
            words.output || words.wait || words.json)
            line.errors.append(QStringLiteral("a link takes no other arguments"));
        line.request = ControlRequest{};
        line.request->command = ControlCommand::link;
        line.request->url = first;
        return line;
    }
    if (first == QLatin1String("diagnose")) {
        // Runs in this process on the chosen platform: no window is asked.
        line.action = Action::diagnose;
        line.diagnose = Diagnose{words.output, words.withTitles};
        if (words.positionals.size() > 1 || !words.devices.isEmpty() || words.allDevices || words.speed || words.wait)
            line.errors.append(QStringLiteral("diagnose takes only --output FILE and --with-titles"));
        if (line.launch.screenshotPath)
            line.errors.append(QStringLiteral("--screenshot goes without a command"));
        return line;
    }
    // Placed after the diagnose branch, which has returned by now, so every command that gets here
    // has no use for the option.
    if (words.withTitles)
        line.errors.append(QStringLiteral("--with-titles goes with diagnose"));
    line.action = Action::command;
    line.request = readCommand(first, words, line.errors);
    if (line.launch.screenshotPath)
        line.errors.append(QStringLiteral("--screenshot goes without a command"));
    return line;
}

QString CommandLine::synopsis()
{
    return CommandHelp::synopsisLines();
}

QString CommandLine::usage()
{
    return CommandHelp::overview();
}

QString CommandLine::help() const
{
    // The result of find is used without a test because parse sets helpTopic only for a name that
    // find knows. Code that sets it elsewhere has to keep to that.
    if (helpTopic)
        return CommandHelp::find(*helpTopic)->page();
    return usage();
}

// Rebuilds the platform option from the parsed launch, leaving out the screenshot and the command.
// The state file's path is made absolute because a relative one would be looked up from the new
// process's own folder.
QStringList CommandLine::windowArguments() const
{
    if (launch.platform == LaunchOptions::Platform::host)
        return {QStringLiteral("--host")};
    if (launch.simulatedMacState.isEmpty())
        return {QStringLiteral("--simulated-mac")};
    return {QStringLiteral("--simulated-mac=") + QFileInfo(launch.simulatedMacState).absoluteFilePath()};
}

// Starts at 1 to skip the program name. Works without an application object, as fromLocal8Bit
// needs none.
QStringList programArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int index = 1; index < argc; ++index)
        arguments << QString::fromLocal8Bit(argv[index]);
    return arguments;
}

} // namespace sandlark
