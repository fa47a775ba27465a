/*
 * Answers the command lines of Apple's simulator tools from a stored state instead of real
 * devices. The entry method chooses the tool, simctl chooses the subcommand, and each command
 * turns its arguments into an exit status, output and error text. A command generally checks the
 * form of its arguments first, then asks for an injected fault, and only then looks at the state.
 * Changes to one device share a path that checks the device and alters it within a single store
 * update. Screenshots and recordings work on a snapshot and write a real file.
 */
#include "SimulatedTools.h"

#include "SimulatedRecording.h"
#include "SimulatedScreen.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>

#include <cmath>
#include <cstdio>

namespace sandlark {

namespace {

const QString developerDirectory = QStringLiteral("/Applications/Xcode.app/Contents/Developer");
const QString simctlNotFound =
    QStringLiteral("xcrun: error: unable to find utility \"simctl\", not a developer tool or in PATH");
// Exit statuses besides 0 and the general 1: 64 for arguments that are not accepted, 72 when the
// utility is not found, 148 for an unknown or unavailable device, and 149 for a device in the
// wrong state.
constexpr int statusUsage = 64;
constexpr int statusToolNotFound = 72;
constexpr int statusInvalidDevice = 148;
constexpr int statusBadState = 149;

ToolOutcome success(const QByteArray& output = {}) {
    return {0, output, {}};
}

// Adds the final newline itself, so messages are passed without one.
ToolOutcome failure(int status, const QString& message) {
    return {status, {}, (message + QLatin1Char('\n')).toUtf8()};
}

ToolOutcome usage(const QString& message) {
    return failure(statusUsage, message);
}

// Stands for a device that is unknown and also for one that is known but unavailable; the caller
// cannot tell the two apart.
ToolOutcome invalidDevice(const QString& udid) {
    return failure(statusInvalidDevice, QStringLiteral("Invalid device or device pair: ") + udid);
}

// The action completes the sentence: "boot device" on a running device gives "Unable to boot
// device in current state: Booted".
ToolOutcome currentStateError(const QString& action, const QString& state) {
    return failure(statusBadState, QStringLiteral("An error was encountered processing the command "
                                                  "(domain=com.apple.CoreSimulator.SimError, code=405):\n"
                                                  "Unable to %1 in current state: %2")
                                       .arg(action, state));
}

QByteArray json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

QString devicePath(const SimulatedDevice& device) {
    return QStringLiteral("/Users/simulated/Library/Developer/CoreSimulator/Devices/") + device.udid;
}

// One device as an entry of the JSON list. The data size and last boot time are fixed values, not
// taken from the state, and the paths are built from the identifier without anything existing
// there.
QJsonObject deviceRecord(const SimulatedDevice& device) {
    QJsonObject record{{"udid", device.udid},
                       {"name", device.name},
                       {"state", device.state},
                       {"isAvailable", device.isAvailable},
                       {"deviceTypeIdentifier", device.deviceTypeIdentifier},
                       {"dataPath", devicePath(device) + QStringLiteral("/data")},
                       {"dataPathSize", 18243584},
                       {"logPath", QStringLiteral("/Users/simulated/Library/Logs/CoreSimulator/") + device.udid},
                       {"lastBootedAt", QStringLiteral("2025-01-06T09:41:00Z")}};
    if (!device.isAvailable)
        record.insert("availabilityError", QStringLiteral("runtime profile not found using \"System\" match policy"));
    return record;
}

// One runtime as an entry of the JSON list. Its paths are put together from platform, build
// version and name, and every runtime names the same single device type.
QJsonObject runtimeRecord(const SimulatedRuntime& runtime) {
    const QString bundle = QStringLiteral("/Library/Developer/CoreSimulator/Volumes/%1_%2/Library/Developer/"
                                          "CoreSimulator/Profiles/Runtimes/%3.simruntime")
                               .arg(runtime.platform, runtime.buildVersion, runtime.name);
    QJsonArray types{QJsonObject{{"name", QStringLiteral("iPhone 16 Pro")},
                                 {"identifier", QStringLiteral("com.apple.CoreSimulator.SimDeviceType.iPhone-16-Pro")},
                                 {"productFamily", QStringLiteral("iPhone")}}};
    return {{"bundlePath", bundle},
            {"buildversion", runtime.buildVersion},
            {"platform", runtime.platform},
            {"runtimeRoot", bundle + QStringLiteral("/Contents/Resources/RuntimeRoot")},
            {"identifier", runtime.identifier},
            {"version", runtime.version},
            {"isInternal", false},
            {"isAvailable", runtime.isAvailable},
            {"name", runtime.name},
            {"supportedDeviceTypes", types}};
}

// Two conditions, so that simctl can be missing even while Xcode is the selected developer
// directory.
bool simctlPresent(const SimulatedMacState& state) {
    return state.xcodeSelected() && state.simctlAvailable;
}

// The SHA-256 fingerprint of a certificate file's DER bytes (the file holds PEM or DER), lower-case hex; none
// when it holds neither.
std::optional<QString> certificateFingerprint(const QByteArray& contents) {
    // Without a PEM marker the contents are taken to be DER as they stand.
    QByteArray der = contents;
    const QByteArray begin = "-----BEGIN CERTIFICATE-----";
    const QByteArray end = "-----END CERTIFICATE-----";
    const qsizetype from = contents.indexOf(begin);
    if (from >= 0) {
        // The end marker is sought only after the first begin marker, so of several certificates
        // in a file the first one counts. A begin marker with no end is refused, not read as DER.
        const qsizetype to = contents.indexOf(end, from);
        if (to < 0)
            return std::nullopt;
        // simplified() turns line breaks and runs of blanks into single spaces, which are then
        // removed. The decoder is told to abort on foreign characters, so line breaks left in the
        // text would make it refuse a well-formed certificate.
        const auto decoded = QByteArray::fromBase64Encoding(
            contents.mid(from + begin.size(), to - from - begin.size()).simplified().replace(' ', ""),
            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        // From here on both forms are the same bytes, so a certificate has one fingerprint whether
        // its file holds PEM or DER.
        der = *decoded;
    }
    // A DER certificate is one SEQUENCE.
    if (der.size() < 16 || static_cast<unsigned char>(der[0]) != 0x30)
        return std::nullopt;
    return QString::fromLatin1(QCryptographicHash::hash(der, QCryptographicHash::Sha256).toHex());
}

// The script that Sandlark hands to osascript to run `xcode-select -s` behind the administrator prompt.
const QStringList administratorSwitchScript{
    QStringLiteral("-e"), QStringLiteral("on run argv"), QStringLiteral("-e"),
    QStringLiteral("do shell script \"/usr/bin/xcode-select -s \" & quoted form of (item 1 of argv) with "
                   "administrator privileges"),
    QStringLiteral("-e"), QStringLiteral("end run")};

// What a command needs of its device: simctl present, the device known and available and, unless
// `need.state` is empty, in that state. Sets `device`, or gives the failure the real tool reports.
std::optional<ToolOutcome> deviceOrRefusal(SimulatedMacState& state, const QString& udid, const DeviceNeed& need,
                                           SimulatedDevice*& device) {
    if (!simctlPresent(state))
        return failure(statusToolNotFound, simctlNotFound);
    // The pointer comes from `state`, so it must not be used after that state is gone; callers
    // keep it within the update or beside their own snapshot.
    device = state.device(udid);
    if (!device || !device->isAvailable)
        return invalidDevice(udid);
    // Checked last, so that a device is known to exist before its state is read. A need without a
    // state accepts the device in whatever state it is.
    if (!need.state.isEmpty() && device->state != need.state)
        return currentStateError(need.action, device->state);
    return std::nullopt;
}

// For commands that need a running device; the refusal then reads "Unable to lookup in current
// state: Shutdown".
const DeviceNeed booted{QStringLiteral("Booted"), QStringLiteral("lookup")};

// For commands that need a device that is off. The action is worded by the caller, since it ends
// up in the refusal.
DeviceNeed shutDown(const QString& action) {
    return {QStringLiteral("Shutdown"), action};
}

// The whole text has to be a number: an empty text or "12abc" gives none.
std::optional<double> coordinatePart(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// Latitude comes first: "37.3,-122" passes, while "-122,37.3" fails because 122 is beyond 90.
// Three parts fail as well, and so do "nan" and "inf", since neither meets the range comparisons.
bool validCoordinate(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return false;
    const std::optional<double> latitude = coordinatePart(parts[0]);
    const std::optional<double> longitude = coordinatePart(parts[1]);
    return latitude && longitude && qAbs(*latitude) <= 90 && qAbs(*longitude) <= 180;
}

const QString locationUsage =
    QStringLiteral("Usage: simctl location <device> set <latitude,longitude> | clear | start [--speed=<m/s>] "
                   "[--distance=<m>|--interval=<s>] <latitude,longitude>... | -");

// The number after `option=`, when the argument is that option; `value` is none for a bad number.
bool optionValue(const QString& argument, const QString& option, std::optional<double>& value, bool& bad) {
    // The equals sign belongs to the match, so a bare "--speed" is not taken here and the caller
    // goes on to treat it as an unknown option.
    if (!argument.startsWith(option + QLatin1Char('=')))
        return false;
    // A match returns true even when the number is unusable; the caller has to look at `bad` next.
    // "--speed=0" sets `bad` and leaves `value` as it was. Writing the test as !(number > 0) also
    // catches NaN, and the finite check stops "inf".
    const std::optional<double> number = coordinatePart(argument.mid(option.size() + 1));
    if (!number || !(*number > 0) || !std::isfinite(*number))
        bad = true;
    else
        value = number;
    return true;
}

} // namespace

// The reader of standard input may be left empty; it is tested before it is called, and only a
// route given with "-" calls it.
SimulatedTools::SimulatedTools(SimulatedMacStore store, std::function<QByteArray()> standardInput,
                               int frameIntervalMs)
    : m_store(std::move(store)), m_standardInput(std::move(standardInput)), m_frameIntervalMs(frameIntervalMs) {}

// The single entry point. A SimulatedStateError thrown anywhere below, for instance while the
// store is being used, is turned here into status 1 with a message, so callers get an ordinary
// outcome for it.
ToolOutcome SimulatedTools::run(const QString& tool, const QStringList& arguments) {
    try {
        if (tool == QLatin1String("xcrun"))
            return xcrun(arguments);
        if (tool == QLatin1String("xcodebuild"))
            return xcodebuild(arguments);
        if (tool == QLatin1String("open"))
            return open(arguments);
        if (tool == QLatin1String("xcode-select"))
            return xcodeSelect(arguments, false);
        if (tool == QLatin1String("osascript"))
            return osascript(arguments);
        return usage(
            QStringLiteral("sandlark-simtools: unknown tool \u201C%1\u201D (xcrun, xcodebuild, open, xcode-select or osascript).").arg(tool));
    } catch (const SimulatedStateError& error) {
        return failure(1, QStringLiteral("sandlark-simtools: ") + error.description());
    }
}

// Looks for a fault under the command's name. It goes through update() and not read() because
// takeFault() works on a state it may alter. A fault that is found replaces the command's whole
// outcome, so callers return it at once, before they touch a device or a file.
std::optional<ToolOutcome> SimulatedTools::injectedFault(const QString& command) {
    const std::optional<SimulatedFault> fault =
        m_store.update([&command](SimulatedMacState& state) { return state.takeFault(command); });
    if (!fault)
        return std::nullopt;
    // A newline is added only to a message that has text, so a fault without a message leaves
    // standard error empty.
    QByteArray message = fault->message.toUtf8();
    if (!message.isEmpty() && !message.endsWith('\n'))
        message.append('\n');
    return ToolOutcome{fault->status, fault->output.toUtf8(), message};
}

// The check and the change run in one update, so `change` works on the very state that was
// checked. It is called only with a device that met `need`, and it can still refuse by returning a
// failure.
ToolOutcome SimulatedTools::changeDevice(const QString& udid, const DeviceNeed& need, const DeviceChange& change) {
    return m_store.update([&](SimulatedMacState& state) {
        SimulatedDevice* device = nullptr;
        if (const auto refusal = deviceOrRefusal(state, udid, need, device))
            return *refusal;
        return change(state, *device);
    });
}

// For commands that have not asked for a fault yet. The fault comes first, so it is reported even
// when the device is unknown. Commands that already asked call changeDevice() directly, or they
// would ask twice for one invocation.
ToolOutcome SimulatedTools::onDevice(const QString& command, const QString& udid, const DeviceNeed& need,
                                     const DeviceChange& change) {
    if (const auto fault = injectedFault(command))
        return *fault;
    return changeDevice(udid, need, change);
}

// Handles the two forms Sandlark needs, a lookup and a simctl call. A missing first argument reads
// as an empty text and so ends in the usage failure.
ToolOutcome SimulatedTools::xcrun(const QStringList& arguments) {
    if (arguments.value(0) == QLatin1String("--find") || arguments.value(0) == QLatin1String("-f")) {
        if (const auto fault = injectedFault(QStringLiteral("find")))
            return *fault;
        // simctl is the only utility that can be found, and its path is made from the fixed
        // developer directory, not from the one in the state.
        const QString utility = arguments.value(1);
        if (utility == QLatin1String("simctl") && simctlPresent(m_store.read()))
            return success((developerDirectory + QStringLiteral("/usr/bin/simctl\n")).toUtf8());
        return failure(statusToolNotFound,
                       QStringLiteral("xcrun: error: unable to find utility \"%1\", not a developer "
                                      "tool or in PATH")
                           .arg(utility));
    }
    if (arguments.value(0) != QLatin1String("simctl"))
        return usage(QStringLiteral("xcrun: error: unsupported invocation (simctl or --find only)"));
    return simctl(arguments.mid(1));
}

// Passes on what follows the subcommand, so that in most of the methods below argument 0 is the
// device.
ToolOutcome SimulatedTools::simctl(const QStringList& arguments) {
    const QString subcommand = arguments.value(0);
    if (subcommand == QLatin1String("list"))
        return list(arguments.mid(1));
    if (subcommand == QLatin1String("boot"))
        return boot(arguments.mid(1));
    if (subcommand == QLatin1String("bootstatus"))
        return bootStatus(arguments.mid(1));
    if (subcommand == QLatin1String("openurl"))
        return openUrl(arguments.mid(1));
    if (subcommand == QLatin1String("location"))
        return location(arguments.mid(1));
    if (subcommand == QLatin1String("keychain"))
        return keychain(arguments.mid(1));
    if (subcommand == QLatin1String("privacy"))
        return privacy(arguments.mid(1));
    if (subcommand == QLatin1String("erase"))
        return erase(arguments.mid(1));
    if (subcommand == QLatin1String("io"))
        return io(arguments.mid(1));
    if (subcommand == QLatin1String("status_bar"))
        return statusBar(arguments.mid(1));
    // A missing simctl outranks an unknown subcommand: the status is then 72 and not 64. The
    // subcommands above check their arguments before they look for simctl.
    if (!simctlPresent(m_store.read()))
        return failure(statusToolNotFound, simctlNotFound);
    return usage(QStringLiteral("Unknown subcommand '%1'").arg(subcommand));
}

ToolOutcome SimulatedTools::list(const QStringList& arguments) {
    bool asJson = false;
    QStringList rest;
    // The JSON flag is taken out wherever it stands, so "-j devices available" and "devices -j
    // available" mean the same.
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("-j") || argument == QLatin1String("--json"))
            asJson = true;
        else
            rest.append(argument);
    }
    const QString kind = rest.value(0);
    const bool availableOnly = rest.value(1) == QLatin1String("available");
    if (kind != QLatin1String("devices") && kind != QLatin1String("runtimes"))
        return usage(QStringLiteral("Usage: simctl list [-j] devices|runtimes [available]"));
    // The two lists have separate fault names, "list-devices" and "list-runtimes", so that one can
    // fail while the other works.
    if (const auto fault = injectedFault(QStringLiteral("list-") + kind))
        return *fault;
    // One snapshot serves the whole listing, so devices and runtimes belong to the same moment.
    const SimulatedMacState state = m_store.read();
    if (!simctlPresent(state))
        return failure(statusToolNotFound, simctlNotFound);

    if (kind == QLatin1String("runtimes")) {
        // The JSON and the plain text are built side by side from the same filter, and the flag
        // only decides which is returned.
        QJsonArray records;
        QString text = QStringLiteral("== Runtimes ==\n");
        for (const SimulatedRuntime& runtime : state.runtimes) {
            if (availableOnly && !runtime.isAvailable)
                continue;
            records.append(runtimeRecord(runtime));
            text += QStringLiteral("%1 (%2 - %3) - %4\n")
                        .arg(runtime.name, runtime.version, runtime.buildVersion, runtime.identifier);
        }
        return success(asJson ? json({{"runtimes", records}}) : text.toUtf8());
    }

    QJsonObject byRuntime;
    QString text = QStringLiteral("== Devices ==\n");
    // The groups are the known runtimes in their own order, followed by identifiers that only
    // devices mention. Without the second loop a device whose runtime is no longer installed would
    // vanish from the list. The contains() test keeps a group from appearing twice.
    QStringList runtimeIdentifiers;
    for (const SimulatedRuntime& runtime : state.runtimes)
        runtimeIdentifiers.append(runtime.identifier);
    for (const SimulatedDevice& device : state.devices) {
        if (!runtimeIdentifiers.contains(device.runtimeIdentifier))
            runtimeIdentifiers.append(device.runtimeIdentifier);
    }
    for (const QString& identifier : runtimeIdentifiers) {
        QJsonArray records;
        // The heading comes before any filtering, so a runtime without matching devices still has
        // its heading, and an empty array in the JSON.
        text += QStringLiteral("-- %1 --\n").arg(state.runtimeDisplayName(identifier));
        for (const SimulatedDevice& device : state.devices) {
            if (device.runtimeIdentifier != identifier || (availableOnly && !device.isAvailable))
                continue;
            // This switch empties only the JSON arrays; the text listing still names the devices,
            // so the two forms can be made to disagree.
            if (!state.jsonDeviceListEmpty)
                records.append(deviceRecord(device));
            text += QStringLiteral("    %1 (%2) (%3)\n").arg(device.name, device.udid, device.state);
        }
        byRuntime.insert(identifier, records);
    }
    return success(asJson ? json({{"devices", byRuntime}}) : text.toUtf8());
}

// Only starts the boot and returns; waiting for its end is the work of bootStatus(). A device that
// is not shut down is refused with status 149.
ToolOutcome SimulatedTools::boot(const QStringList& arguments) {
    if (arguments.isEmpty())
        return usage(QStringLiteral("Usage: simctl boot <device>"));
    return onDevice(QStringLiteral("boot"), arguments[0], shutDown(QStringLiteral("boot device")),
                    [](SimulatedMacState& state, SimulatedDevice& device) {
                        state.startBoot(device, SimulatedMacStore::nowMs());
                        return success();
                    });
}

// Waits until the device is booted, and with "-b" starts the boot first. The fault is asked for
// once, before the loop, so a long wait does not ask again.
ToolOutcome SimulatedTools::bootStatus(const QStringList& arguments) {
    if (arguments.isEmpty())
        return usage(QStringLiteral("Usage: simctl bootstatus <device> [-bcd]"));
    if (const auto fault = injectedFault(QStringLiteral("bootstatus")))
        return *fault;
    const QString udid = arguments[0];
    const bool bootFirst = arguments.mid(1).contains(QStringLiteral("-b"));
    QByteArray output;
    // Each turn looks at the device in an update and sleeps outside it, so the store is not kept
    // busy during the wait. The device is checked afresh each time, because its state may have
    // changed meanwhile.
    for (;;) {
        // Either `done` holds the final outcome, or `waitMs` says how long to sleep before the
        // next look.
        struct Step {
            std::optional<ToolOutcome> done;
            qint64 waitMs = 0;
        };
        const Step step = m_store.update([&](SimulatedMacState& state) -> Step {
            SimulatedDevice* device = nullptr;
            // No state is demanded here, since each state is dealt with below: shut down, booted,
            // or still on the way.
            if (const auto refusal = deviceOrRefusal(state, udid, {}, device))
                return {*refusal};
            // Filled at the first look that finds the device; later turns keep the line, so it
            // appears once however long the wait is.
            if (output.isEmpty())
                output =
                    QStringLiteral("Monitoring boot status for %1 (%2).\n").arg(device->name, device->udid).toUtf8();
            if (device->state == QLatin1String("Shutdown")) {
                if (!bootFirst)
                    return {currentStateError(QStringLiteral("monitor boot status"), device->state)};
                // Control goes on to the next test with the changed device, so a boot that is
                // complete at once is reported without a wait.
                state.startBoot(*device, SimulatedMacStore::nowMs());
            }
            if (device->state == QLatin1String("Booted"))
                return {success(output + "Device booted.\n")};
            // A boot that ends at 5000 with the clock at 4200 waits 800 ms. If the end has already
            // passed, the difference is zero or negative; the minimum of 1 keeps a negative number
            // from becoming a huge unsigned sleep.
            return {std::nullopt, qMax<qint64>(1, device->bootCompletesAtMs - SimulatedMacStore::nowMs())};
        });
        if (step.done)
            return *step.done;
        QThread::msleep(static_cast<unsigned long>(step.waitMs));
    }
}

// The address is examined only after the device has passed, so an unusable device is reported
// before a bad address.
ToolOutcome SimulatedTools::openUrl(const QStringList& arguments) {
    if (arguments.size() < 2)
        return usage(QStringLiteral("Usage: simctl openurl <device> <URL>"));
    const QString url = arguments[1];
    return onDevice(
        QStringLiteral("openurl"), arguments[0], booted, [&](SimulatedMacState& state, SimulatedDevice& device) {
            // A scheme is required: a bare host name parses as a relative address and is refused.
            // The page keeps the text as it was given, not the parsed form.
            const QUrl parsed(url);
            if (!parsed.isValid() || parsed.scheme().isEmpty())
                return failure(1, QStringLiteral("An error was encountered processing the command "
                                                 "(domain=NSOSStatusErrorDomain, code=-10814):\n"
                                                 "The operation couldn\u2019t be completed. (OSStatus error -10814.)"));
            state.openPage(device, url);
            return success();
        });
}

// Sets, clears or starts a moving location. A fixed coordinate and a route exclude each other, so
// each action that stores one resets the other, and "clear" resets both.
ToolOutcome SimulatedTools::location(const QStringList& arguments) {
    const QString action = arguments.value(1);
    const bool set = action == QLatin1String("set");
    const bool start = action == QLatin1String("start");
    if (arguments.isEmpty() || (!set && !start && action != QLatin1String("clear")) || (set && arguments.size() < 3))
        return usage(locationUsage);
    // Asked here for all three actions, which is why startRoute() and the change below use
    // changeDevice() and not onDevice().
    if (const auto fault = injectedFault(QStringLiteral("location")))
        return *fault;
    const QString udid = arguments[0];
    if (start)
        return startRoute(udid, arguments.mid(2));
    const QString coordinate = arguments.value(2);
    return changeDevice(udid, booted, [&](SimulatedMacState&, SimulatedDevice& device) {
        if (!set) {
            device.location.reset();
            device.route.reset();
            return success();
        }
        // Tested before either field is written, so a bad coordinate leaves the earlier location
        // or route in force.
        if (!validCoordinate(coordinate))
            return usage(QStringLiteral("Invalid coordinate: ") + coordinate);
        device.location = coordinate;
        device.route.reset();
        return success();
    });
}

// Reads and checks the complete route before the device is looked up, so a malformed route is
// reported even for an unknown device and nothing of it is stored.
ToolOutcome SimulatedTools::startRoute(const QString& udid, const QStringList& arguments) {
    SimulatedRoute route;
    for (const QString& argument : arguments) {
        bool bad = false;
        // The chain stops at the first option that matches, so `bad` can only concern the current
        // argument. When an option is repeated, the last value counts.
        if (optionValue(argument, QStringLiteral("--speed"), route.speed, bad) ||
            optionValue(argument, QStringLiteral("--distance"), route.distance, bad) ||
            optionValue(argument, QStringLiteral("--interval"), route.interval, bad)) {
            if (bad)
                return usage(QStringLiteral("Invalid value: ") + argument);
        } else if (argument == QLatin1String("-")) {
            // Waypoints from standard input are separated by any white space and join the list
            // where the "-" stands, so they can be mixed with waypoints given as arguments.
            const QByteArray input = m_standardInput ? m_standardInput() : QByteArray();
            route.waypoints += QString::fromUtf8(input).split(QRegularExpression(QStringLiteral("\\s+")),
                                                              Qt::SkipEmptyParts);
        } else if (argument.startsWith(QLatin1String("--"))) {
            return usage(QStringLiteral("Unknown option: ") + argument);
        } else {
            // A southern latitude such as "-33.9,151.2" arrives here, because only a lone "-" or a
            // leading "--" is treated as something else.
            route.waypoints.append(argument);
        }
    }
    // Both would fix how far apart the points of the route are, one by length and one by time, so
    // only one may be given; a speed goes with either.
    if (route.distance && route.interval)
        return usage(QStringLiteral("--distance and --interval cannot be used together"));
    for (const QString& waypoint : route.waypoints) {
        if (!validCoordinate(waypoint))
            return usage(QStringLiteral("Invalid coordinate: ") + waypoint);
    }
    // Counted after standard input has been added, so one argument plus one line of input is
    // enough.
    if (route.waypoints.size() < 2)
        return usage(QStringLiteral("A route needs at least two waypoints"));
    return changeDevice(udid, booted, [&route](SimulatedMacState&, SimulatedDevice& device) {
        device.location.reset();
        device.route = route;
        return success();
    });
}

// The device stands before the operation here, so it is picked out and handed on separately from
// the remaining arguments.
ToolOutcome SimulatedTools::io(const QStringList& arguments) {
    const QString operation = arguments.value(1);
    if (operation == QLatin1String("screenshot"))
        return screenshot(arguments.value(0), arguments.mid(2));
    if (operation == QLatin1String("recordVideo"))
        return recordVideo(arguments.value(0), arguments.mid(2));
    return usage(QStringLiteral("Usage: simctl io <device> screenshot [--type=png] <file> | "
                                "recordVideo [--codec=h264|hevc] [--force] <file>"));
}

namespace {

// The one file argument after the options `allowed` (each "--name=value" or a bare flag); none when
// anything else is given.
std::optional<QString> fileArgument(const QStringList& arguments, const QStringList& allowed) {
    // Options are compared by the part before "=", so "--type=png" is allowed by "--type", and
    // their values are not looked at. The form with a space does not work: in "--codec hevc
    // movie.mov" the word hevc counts as a second file and the result is none.
    QStringList files;
    for (const QString& argument : arguments) {
        if (!argument.startsWith(QLatin1String("--")))
            files.append(argument);
        else if (!allowed.contains(argument.section(QLatin1Char('='), 0, 0)))
            return std::nullopt;
    }
    if (files.size() != 1 || files[0].isEmpty())
        return std::nullopt;
    return files[0];
}

ToolOutcome notWritten(const QString& path, const QString& reason) {
    return failure(1, QStringLiteral("An error was encountered processing the command "
                                     "(domain=NSPOSIXErrorDomain, code=1):\nCould not write to %1: %2")
                          .arg(path, reason));
}

} // namespace

// Draws the device's screen into a file. The target is opened only after all checks, so a refused
// call leaves an existing file as it was.
ToolOutcome SimulatedTools::screenshot(const QString& udid, const QStringList& arguments) {
    const std::optional<QString> path = fileArgument(arguments, {QStringLiteral("--type"), QStringLiteral("--display"),
                                                                 QStringLiteral("--mask")});
    // JPEG has to be turned away separately, since fileArgument() checks option names but not
    // their values.
    if (!path || arguments.contains(QStringLiteral("--type=jpeg")))
        return usage(QStringLiteral("Usage: simctl io <device> screenshot [--type=png] <file>"));
    if (const auto fault = injectedFault(QStringLiteral("screenshot")))
        return *fault;
    SimulatedMacState state = m_store.read();
    // The snapshot is brought to the present time before its state is judged. It is a local copy,
    // so nothing of this is written back to the store.
    state.settle(SimulatedMacStore::nowMs());
    SimulatedDevice* device = nullptr;
    if (const auto refusal = deviceOrRefusal(state, udid, booted, device))
        return *refusal;
    QFile file(*path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return notWritten(*path, file.errorString());
    if (file.write(simulatedScreenPng(*device)) < 0 || !file.flush()) {
        // The reason is copied before the incomplete file is removed, because removing it can
        // replace the error that the file object holds.
        const QString reason = file.errorString();
        file.remove();
        return notWritten(*path, reason);
    }
    // The report goes to standard error although the status is 0; standard output stays empty.
    return {0, {}, QStringLiteral("Detected file type 'PNG' from extension\nWrote screenshot to: %1\n").arg(*path).toUtf8()};
}

// Blocks until the process is interrupted, then reports where the video went. As with screenshots,
// the device is judged once from a snapshot, so a change of its state during the recording goes
// unnoticed.
ToolOutcome SimulatedTools::recordVideo(const QString& udid, const QStringList& arguments) {
    const std::optional<QString> path = fileArgument(arguments, {QStringLiteral("--codec"), QStringLiteral("--display"),
                                                                 QStringLiteral("--mask"), QStringLiteral("--force")});
    if (!path)
        return usage(QStringLiteral("Usage: simctl io <device> recordVideo [--codec=h264|hevc] [--force] <file>"));
    if (const auto fault = injectedFault(QStringLiteral("recordVideo")))
        return *fault;
    SimulatedMacState state = m_store.read();
    state.settle(SimulatedMacStore::nowMs());
    SimulatedDevice* device = nullptr;
    if (const auto refusal = deviceOrRefusal(state, udid, booted, device))
        return *refusal;
    // Has to come before the recording, which truncates the file when it opens it.
    if (QFile::exists(*path) && !arguments.contains(QStringLiteral("--force")))
        return failure(1, QStringLiteral("Error: file already exists: %1").arg(*path));
    // From here on an interrupt sets the flag instead of ending the process, so the file created
    // next can be completed.
    SimulatedRecording::prepare();
    // Said at once, as the real tool does, so that a watcher knows the recording runs.
    const QString problem = SimulatedRecording::record(*path, m_frameIntervalMs, [] {
        // Written straight to standard error, because the returned outcome is not available until
        // the recording is over.
        std::fputs("Recording started\n", stderr);
        std::fflush(stderr);
    });
    if (!problem.isEmpty())
        return notWritten(*path, problem);
    return {0, {}, QStringLiteral("Recording completed\nWrote video to: %1\n").arg(*path).toUtf8()};
}

// The options are stored as given, without being checked; the drawn status bar later picks the
// time out of them. Argument 0 can be read directly, since an accepted action in position 1 means
// that it is there.
ToolOutcome SimulatedTools::statusBar(const QStringList& arguments) {
    const QString action = arguments.value(1);
    if (action != QLatin1String("override") && action != QLatin1String("clear") && action != QLatin1String("list"))
        return usage(QStringLiteral("Usage: simctl status_bar <device> override <options> | clear | list"));
    const QStringList overrides = arguments.mid(2);
    return onDevice(
        QStringLiteral("status_bar"), arguments[0], booted, [&](SimulatedMacState&, SimulatedDevice& device) {
            if (action == QLatin1String("list"))
                return success((device.statusBarOverrides.join(QLatin1Char(' ')) + QLatin1Char('\n')).toUtf8());
            if (action == QLatin1String("clear"))
                device.statusBarOverrides.clear();
            else if (overrides.isEmpty())
                return usage(QStringLiteral("status_bar override needs at least one option"));
            else
                device.statusBarOverrides = overrides;
            return success();
        });
}

ToolOutcome SimulatedTools::xcodebuild(const QStringList& arguments) {
    if (arguments != QStringList{QStringLiteral("-version")})
        return usage(QStringLiteral("xcodebuild: error: only -version is simulated"));
    if (const auto fault = injectedFault(QStringLiteral("xcodebuild")))
        return *fault;
    const SimulatedMacState state = m_store.read();
    // Without Xcode selected the tool itself is present but refuses, with status 1 and not the 72
    // of a missing utility.
    if (!state.xcodeSelected())
        return failure(1, QStringLiteral("xcode-select: error: tool 'xcodebuild' requires Xcode, but active developer "
                                         "directory '/Library/Developer/CommandLineTools' is a command line tools "
                                         "instance"));
    return success((state.xcodeVersion + QLatin1Char('\n') + state.xcodeBuildVersion + QLatin1Char('\n')).toUtf8());
}

// Sorts the arguments first and acts afterwards, so an unsupported option stops the call before
// anything is opened.
ToolOutcome SimulatedTools::open(const QStringList& arguments) {
    QString application;
    QStringList addresses;
    QStringList applicationArguments;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Everything behind "--args" belongs to the application, so the loop must end here;
        // otherwise an application's own option would be refused as unsupported.
        if (argument == QLatin1String("--args")) {
            applicationArguments = arguments.mid(i + 1);
            break;
        }
        // The name is taken with the option, which moves the index on by one. An "-a" with nothing
        // after it falls through and is reported as unsupported.
        if (argument == QLatin1String("-a") && i + 1 < arguments.size())
            application = arguments[++i];
        else if (argument == QLatin1String("-g"))
            continue;
        else if (argument.startsWith(QLatin1Char('-')))
            return usage(QStringLiteral("open: unsupported option ") + argument);
        else
            addresses.append(argument);
    }
    if (const auto fault = injectedFault(QStringLiteral("open")))
        return *fault;
    if (!application.isEmpty())
        return openApplication(application, applicationArguments);
    if (addresses.isEmpty())
        return usage(QStringLiteral("Usage: open [-a application] [--args arguments] [address ...]"));
    // Nothing is launched; the addresses are only noted in the state, after those opened before.
    m_store.update([&addresses](SimulatedMacState& state) { state.openedAddresses.append(addresses); });
    return success();
}

ToolOutcome SimulatedTools::openApplication(const QString& name, const QStringList& applicationArguments) {
    return m_store.update([&](SimulatedMacState& state) {
        // Accepts a name or a path: "/Applications/Safari.app" and "Safari" both become "Safari".
        const QString bare = name.section(QLatin1Char('/'), -1).remove(QStringLiteral(".app"));
        if (bare == QLatin1String("Safari") && state.safariInstalled) {
            state.safariRunning = true;
            return success();
        }
        // The Simulator comes with Xcode, so it is found only when Xcode is installed; it need not
        // be the selected developer directory. An uninstalled Safari ends up here too.
        if (bare != QLatin1String("Simulator") || !state.xcodeInstalled)
            return failure(1, QStringLiteral("Unable to find application named '%1'").arg(name));
        state.simulatorRunning = true;
        state.frontmostApplication = QStringLiteral("com.apple.iphonesimulator");
        // The device is named by the argument after the flag. Without the flag, or with an unknown
        // or unavailable device, the Simulator still opens successfully but shows no further
        // device.
        const qsizetype flag = applicationArguments.indexOf(QStringLiteral("-CurrentDeviceUDID"));
        SimulatedDevice* device = flag >= 0 ? state.device(applicationArguments.value(flag + 1)) : nullptr;
        if (device && device->isAvailable) {
            device->shownInSimulator = true;
            // The Simulator boots the device it is asked to show.
            if (device->state == QLatin1String("Shutdown"))
                state.startBoot(*device, SimulatedMacStore::nowMs());
        }
        return success();
    });
}

// The certificate file is read and checked before the device, so a missing or malformed file is
// reported even when the device is unknown.
ToolOutcome SimulatedTools::keychain(const QStringList& arguments) {
    const QString action = arguments.value(1);
    if (arguments.size() != 3 || (action != QLatin1String("add-root-cert") && action != QLatin1String("add-cert")))
        return usage(QStringLiteral("Usage: simctl keychain <device> add-root-cert|add-cert <path>"));
    if (const auto fault = injectedFault(QStringLiteral("keychain")))
        return *fault;
    const QString udid = arguments[0];
    QFile file(arguments[2]);
    // Whatever kept the file from opening, the answer is the same, and it names the file without
    // its folder.
    if (!file.open(QIODevice::ReadOnly))
        return failure(1, QStringLiteral("An error was encountered processing the command "
                                         "(domain=NSCocoaErrorDomain, code=260):\nThe file \u201C%1\u201D couldn\u2019t "
                                         "be opened because there is no such file.")
                              .arg(arguments[2].section(QLatin1Char('/'), -1)));
    // Reads 1 MiB at most, so a large file given by mistake is not loaded whole.
    const std::optional<QString> fingerprint = certificateFingerprint(file.read(1024 * 1024));
    if (!fingerprint)
        return failure(1, QStringLiteral("An error was encountered processing the command "
                                         "(domain=com.apple.CoreSimulator.SimError, code=2):\nFailed to parse "
                                         "certificate."));
    return changeDevice(udid, booted, [&fingerprint](SimulatedMacState&, SimulatedDevice& device) {
        // Only the fingerprint is kept, and adding the same certificate again succeeds without a
        // second entry.
        if (!device.rootCertificates.contains(*fingerprint))
            device.rootCertificates.append(*fingerprint);
        return success();
    });
}

ToolOutcome SimulatedTools::privacy(const QStringList& arguments) {
    const QString action = arguments.value(1);
    const QStringList known{QStringLiteral("all"), QStringLiteral("location"), QStringLiteral("location-always"),
                            QStringLiteral("photos"), QStringLiteral("camera"), QStringLiteral("microphone"),
                            QStringLiteral("contacts")};
    // "reset" may leave out the bundle identifier, while "grant" and "revoke" need it. The size
    // test comes first, so arguments[2] is read only when it exists.
    if (arguments.size() < 3 || arguments.size() > 4 ||
        (action != QLatin1String("grant") && action != QLatin1String("revoke") && action != QLatin1String("reset")) ||
        !known.contains(arguments[2]) || (action != QLatin1String("reset") && arguments.size() != 4))
        return usage(QStringLiteral("Usage: simctl privacy <device> <action> <service> [<bundle identifier>]"));
    const QString service = arguments[2];
    const QString bundle = arguments.value(3);
    return onDevice(QStringLiteral("privacy"), arguments[0], booted, [&](SimulatedMacState&, SimulatedDevice& device) {
        // Of the services only location is kept in the state, and "all" includes it. The other
        // known services succeed without leaving a trace.
        const bool location = service == QLatin1String("location") || service == QLatin1String("location-always") ||
                              service == QLatin1String("all");
        if (!location)
            return success();
        if (action == QLatin1String("reset")) {
            // A reset without a bundle identifier applies to all applications, and with one to
            // that application alone.
            if (bundle.isEmpty())
                device.locationPermissions.clear();
            else
                device.locationPermissions.removeAll(bundle);
        } else if (!device.locationPermissions.contains(bundle)) {
            device.locationPermissions.append(bundle);
        }
        return success();
    });
}

// Takes away what was done on the device while its identity and its place in the list remain. A
// running device is refused with status 149, so it has to be shut down first.
ToolOutcome SimulatedTools::erase(const QStringList& arguments) {
    if (arguments.size() != 1)
        return usage(QStringLiteral("Usage: simctl erase <device>"));
    return onDevice(QStringLiteral("erase"), arguments[0], shutDown(QStringLiteral("erase contents and settings")),
                    [](SimulatedMacState&, SimulatedDevice& device) {
                        device.pages.clear();
                        device.location.reset();
                        device.route.reset();
                        device.rootCertificates.clear();
                        device.locationPermissions.clear();
                        return success();
                    });
}

// Prints or switches the developer directory. `asAdministrator` is true only when the call comes
// through osascript(); a plain "-s" is refused before its path is looked at.
ToolOutcome SimulatedTools::xcodeSelect(const QStringList& arguments, bool asAdministrator) {
    const QString option = arguments.value(0);
    if (option == QLatin1String("-p") || option == QLatin1String("--print-path")) {
        if (arguments.size() != 1)
            return usage(QStringLiteral("xcode-select: error: invalid argument"));
        if (const auto fault = injectedFault(QStringLiteral("xcode-select")))
            return *fault;
        // The stored directory is printed as it is, without checking that it still leads to a tool
        // set.
        return success((m_store.read().developerDirectory + QLatin1Char('\n')).toUtf8());
    }
    if ((option != QLatin1String("-s") && option != QLatin1String("--switch")) || arguments.size() != 2)
        return usage(QStringLiteral("Usage: xcode-select [-p|--print-path] [-s <path>|--switch <path>]"));
    if (!asAdministrator)
        return failure(1, QStringLiteral("xcode-select: error: --switch must be run as root (e.g. `sudo xcode-select "
                                         "--switch <xcode_folder_path>`)."));
    const QString path = arguments[1];
    return m_store.update([&path](SimulatedMacState& state) {
        const QString xcode = QStringLiteral("/Applications/Xcode.app");
        QString folder = path;
        // Trailing slashes are dropped so that the comparisons below work, but a lone "/" is kept
        // and not shortened to nothing.
        while (folder.endsWith(QLatin1Char('/')) && folder.size() > 1)
            folder.chop(1);
        // The application folder stands for the developer directory inside it:
        // "/Applications/Xcode.app/" loses its slash and becomes
        // "/Applications/Xcode.app/Contents/Developer".
        if (folder == xcode)
            folder += QStringLiteral("/Contents/Developer");
        const bool isXcode = state.xcodeInstalled && folder == xcode + QStringLiteral("/Contents/Developer");
        // Two directories can be accepted, the one in an installed Xcode and the command line
        // tools. For anything else the state stays unchanged, and the message quotes the path as
        // the caller wrote it.
        if (!isXcode && folder != QLatin1String(SimulatedMacState::commandLineToolsDirectory))
            return failure(1, QStringLiteral("xcode-select: error: invalid developer directory '%1'").arg(path));
        state.developerDirectory = folder;
        return success();
    });
}

ToolOutcome SimulatedTools::osascript(const QStringList& arguments) {
    // Only the one script Sandlark sends is understood: xcode-select -s behind the administrator prompt.
    if (arguments.size() != administratorSwitchScript.size() + 1 ||
        arguments.mid(0, administratorSwitchScript.size()) != administratorSwitchScript)
        return usage(QStringLiteral("osascript: only the xcode-select administrator script is simulated"));
    // Faults for the switch are asked for under "osascript"; the inner xcodeSelect() call asks for
    // none when it switches.
    if (const auto fault = injectedFault(QStringLiteral("osascript")))
        return *fault;
    // Stands for the user cancelling the password prompt: the call ends with status 1 and the
    // directory is not switched.
    if (m_store.read().administratorDeclines)
        return failure(1, QStringLiteral("0:150: execution error: User canceled. (-128)"));
    // The path is the one argument after the script, the same that the script reads as item 1 of
    // argv.
    const ToolOutcome switched =
        xcodeSelect({QStringLiteral("-s"), arguments.last()}, true);
    // An inner failure is wrapped in the form osascript gives to script errors. The message
    // already ends in a newline, which is trimmed because text follows it and failure() adds its
    // own.
    if (switched.status != 0)
        return failure(1, QStringLiteral("0:150: execution error: ") +
                              QString::fromUtf8(switched.standardError).trimmed() + QStringLiteral(" (1)"));
    return switched;
}

} // namespace sandlark
