/*
 * Turns each simulator operation into a ProcessCommand: a program path plus a list of separate
 * arguments. The simctl commands go through the private xcrun helper, while launchSimulator uses
 * the `open` path instead. Commands aimed at a device keep one order: "simctl", the verb, the
 * device's identifier, then the rest. SimulatorControlError reads failed commands back by those
 * positions, so moving an argument here changes what its messages say. SimctlService takes the
 * finished commands and runs them.
 */
#include "core/SimctlCommandBuilder.h"

namespace sandlark {

SimctlCommandBuilder::SimctlCommandBuilder(QString xcrunPath, QString openPath)
    : m_xcrunPath(std::move(xcrunPath)), m_openPath(std::move(openPath)) {}

// Callers pass "simctl" themselves as the first argument; this adds nothing but the program. Each
// list element stays one argument, so a path with spaces needs no quoting.
ProcessCommand SimctlCommandBuilder::xcrun(QStringList arguments) const {
    return ProcessCommand(QUrl::fromLocalFile(m_xcrunPath), std::move(arguments));
}

// `-j` asks for JSON, which SimctlService hands to SimulatorDeviceParser. The trailing "available"
// narrows the list to devices that can be used on this Mac.
ProcessCommand SimctlCommandBuilder::listAvailableDevices() const {
    return xcrun({QStringLiteral("simctl"), QStringLiteral("list"), QStringLiteral("-j"), QStringLiteral("devices"),
                  QStringLiteral("available")});
}

// Differs from the JSON command only in lacking `-j`; its output needs SimulatorDeviceTextListing,
// not the JSON parser.
ProcessCommand SimctlCommandBuilder::listAvailableDevicesAsText() const {
    return xcrun({QStringLiteral("simctl"), QStringLiteral("list"), QStringLiteral("devices"),
                  QStringLiteral("available")});
}

ProcessCommand SimctlCommandBuilder::addRootCertificate(const QString& deviceID, const QString& certificatePath) const {
    return xcrun({QStringLiteral("simctl"), QStringLiteral("keychain"), deviceID, QStringLiteral("add-root-cert"),
                  certificatePath});
}

ProcessCommand SimctlCommandBuilder::resetLocationPermission(const QString& deviceID,
                                                             const QString& bundleIdentifier) const {
    return xcrun({QStringLiteral("simctl"), QStringLiteral("privacy"), deviceID, QStringLiteral("reset"),
                  QStringLiteral("location"), bundleIdentifier});
}

ProcessCommand SimctlCommandBuilder::boot(const QString& deviceID) const {
    return xcrun({QStringLiteral("simctl"), QStringLiteral("boot"), deviceID});
}

// bootstatus keeps running until the device has finished booting, and `-b` boots it first if it is
// shut down. The option follows the identifier because SimulatorControlError::deviceID takes
// whatever comes right after the verb.
ProcessCommand SimctlCommandBuilder::bootStatus(const QString& deviceID) const {
    return xcrun({QStringLiteral("simctl"), QStringLiteral("bootstatus"), deviceID, QStringLiteral("-b")});
}

// `open` hands everything after `--args` to the application, so its own options must come before
// it. SimulatorControlError recognizes this command by "Simulator" and finds the device after
// "-CurrentDeviceUDID"; change those words in both places.
ProcessCommand SimctlCommandBuilder::launchSimulator(const QString& deviceID) const {
    return ProcessCommand(QUrl::fromLocalFile(m_openPath),
                          {QStringLiteral("-a"), QStringLiteral("Simulator"), QStringLiteral("--args"),
                           QStringLiteral("-CurrentDeviceUDID"), deviceID});
}

ProcessCommand SimctlCommandBuilder::openURL(const QString& deviceID, const QString& url) const {
    return xcrun({QStringLiteral("simctl"), QStringLiteral("openurl"), deviceID, url});
}

ProcessCommand SimctlCommandBuilder::setLocation(const QString& deviceID, const Coordinate& coordinate) const {
    return xcrun({QStringLiteral("simctl"), QStringLiteral("location"), deviceID, QStringLiteral("set"),
                  CoordinateFormatter::coordinatePair(coordinate)});
}

ProcessCommand SimctlCommandBuilder::clearLocation(const QString& deviceID) const {
    return xcrun({QStringLiteral("simctl"), QStringLiteral("location"), deviceID, QStringLiteral("clear")});
}

// The options must precede the waypoints, which run to the end of the list. With a speed, no
// spacing and two waypoints the list has 4 + 1 + 2 = 7 arguments. A route without waypoints still
// gives a command, and simctl is left to judge it.
ProcessCommand SimctlCommandBuilder::startRoute(const QString& deviceID, const Route& route, std::optional<double> speed,
                                                std::optional<RouteUpdateSpacing> spacing) const {
    QStringList arguments{QStringLiteral("simctl"), QStringLiteral("location"), deviceID, QStringLiteral("start")};
    if (speed)
        arguments << QStringLiteral("--speed=") + CoordinateFormatter::decimalString(*speed);
    // One spacing holds either a distance or an interval, so at most one of the two options is
    // ever passed.
    if (spacing) {
        const QString option = spacing->kind == RouteUpdateSpacing::Kind::distance ? QStringLiteral("--distance=")
                                                                                   : QStringLiteral("--interval=");
        arguments << option + CoordinateFormatter::decimalString(spacing->value);
    }
    for (const Coordinate& waypoint : route.waypoints)
        arguments << CoordinateFormatter::coordinatePair(waypoint);
    return xcrun(std::move(arguments));
}

ProcessCommand SimctlCommandBuilder::screenshot(const QString& deviceID, const QString& path) const {
    return xcrun({QStringLiteral("simctl"), QStringLiteral("io"), deviceID, QStringLiteral("screenshot"),
                  QStringLiteral("--type=png"), path});
}

ProcessCommand SimctlCommandBuilder::recordVideo(const QString& deviceID, const QString& path) const {
    ProcessCommand command = xcrun({QStringLiteral("simctl"), QStringLiteral("io"), deviceID,
                                    QStringLiteral("recordVideo"), QStringLiteral("--codec=h264"), path});
    // simctl records until it is interrupted, and it completes the video file on that signal. Any
    // other ending could leave a file that does not play.
    command.ending = ProcessCommand::Ending::interrupt;
    return command;
}

ProcessCommand SimctlCommandBuilder::overrideStatusBar(const QString& deviceID) const {
    return xcrun({QStringLiteral("simctl"), QStringLiteral("status_bar"), deviceID, QStringLiteral("override"),
                  QStringLiteral("--time"), QStringLiteral("9:41"), QStringLiteral("--dataNetwork"),
                  QStringLiteral("wifi"), QStringLiteral("--wifiMode"), QStringLiteral("active"),
                  QStringLiteral("--wifiBars"), QStringLiteral("3"), QStringLiteral("--cellularMode"),
                  QStringLiteral("active"), QStringLiteral("--cellularBars"), QStringLiteral("4"),
                  QStringLiteral("--batteryState"), QStringLiteral("charged"), QStringLiteral("--batteryLevel"),
                  QStringLiteral("100")});
}

ProcessCommand SimctlCommandBuilder::clearStatusBar(const QString& deviceID) const {
    return xcrun({QStringLiteral("simctl"), QStringLiteral("status_bar"), deviceID, QStringLiteral("clear")});
}

} // namespace sandlark
