/*
 * Words simulator failures for people and for callers that need to know what went wrong. An error
 * is made by commandFailed or parseFailed, and its kind decides which fields carry meaning. From a
 * failed command's arguments it works out the action and the device; from the tool's message it
 * takes the reason and, where a known phrase appears, specific advice. description gives the
 * technical text with the command line, plainDescription a sentence with the device's name, and
 * recoverySuggestion the next step.
 */
#include "core/SimulatorControlError.h"

namespace sandlark {

namespace {

// What the command was for, with %1 for the device.
struct Action {
    QString words;
    // When false, the words hold no %1 and must not go through QString::arg, which warns about a
    // missing marker.
    bool namesDevice = true;
};

// Reads the arguments by the positions SimctlCommandBuilder gives them. In "simctl", "location",
// identifier, "set", the verb is at index 1 and the location's subcommand at index 3.
// QStringList::value gives an empty string past the end, so a short list falls through to the
// general wording.
Action actionOf(const QStringList& arguments) {
    const qsizetype simctl = arguments.indexOf(QStringLiteral("simctl"));
    if (simctl < 0) {
        // `open -a Simulator`: the one command that is not simctl's.
        if (arguments.contains(QStringLiteral("Simulator")))
            return {QStringLiteral("open Simulator on %1"), true};
        return {QStringLiteral("run the developer tools"), false};
    }
    const QString verb = arguments.value(simctl + 1);
    if (verb == QLatin1String("list"))
        return {QStringLiteral("list the simulators"), false};
    if (verb == QLatin1String("boot"))
        return {QStringLiteral("boot %1")};
    if (verb == QLatin1String("bootstatus"))
        return {QStringLiteral("wait for %1 to boot")};
    if (verb == QLatin1String("openurl"))
        return {QStringLiteral("open the page on %1")};
    if (verb == QLatin1String("location")) {
        const QString what = arguments.value(simctl + 3);
        if (what == QLatin1String("set"))
            return {QStringLiteral("set the location of %1")};
        if (what == QLatin1String("clear"))
            return {QStringLiteral("clear the location of %1")};
        if (what == QLatin1String("start"))
            return {QStringLiteral("start the route on %1")};
        return {QStringLiteral("change the location of %1")};
    }
    // Both markers are replaced in one pass, and %2 becomes a literal %1 for the device to fill
    // later: "privacy" gives "run simctl privacy on %1".
    return {QStringLiteral("run simctl %1 on %2").arg(verb, QStringLiteral("%1"))};
}

bool mentions(const QString& text, const char* words) {
    return text.contains(QLatin1String(words), Qt::CaseInsensitive);
}

} // namespace

// Joins the useful lines of a tool's message into one sentence. The preamble line followed by
// "Unable to boot device" gives "Unable to boot device."; a message of nothing but the preamble
// gives an empty string, which plainDescription tests for.
QString oneLineReason(const QString& message) {
    QStringList kept;
    for (const QString& line : message.split(QLatin1Char('\n'))) {
        const QString trimmed = line.simplified();
        // simctl's preamble tells nothing a person can act on; the lines after it are the reason.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("An error was encountered processing the command")))
            continue;
        kept.append(trimmed);
    }
    QString reason = kept.join(QLatin1Char(' '));
    // Control characters (an escape, a carriage return) are no part of a line of text.
    for (QChar& character : reason) {
        if (character.category() == QChar::Other_Control)
            character = QLatin1Char(' ');
    }
    // Simplified again because the control characters replaced above may have left double spaces
    // or spaces at the ends.
    reason = reason.simplified();
    if (!reason.isEmpty() && !reason.endsWith(QLatin1Char('.')) && !reason.endsWith(QLatin1Char('!')) &&
        !reason.endsWith(QLatin1Char('?')))
        reason.append(QLatin1Char('.'));
    return reason;
}

SimulatorControlError::SimulatorControlError(Kind kind, QString command, qint32 status, QString message, QString detail,
                                             QStringList arguments)
    : m_kind(kind), m_command(std::move(command)), m_status(status), m_message(std::move(message)),
      m_detail(std::move(detail)), m_arguments(std::move(arguments)) {}

SimulatorControlError SimulatorControlError::commandFailed(QString command, qint32 status, QString message,
                                                           QStringList arguments) {
    return SimulatorControlError(Kind::commandFailed, std::move(command), status, std::move(message), {},
                                 std::move(arguments));
}

// Command, message and arguments stay empty for this kind, so deviceID finds nothing and gives
// none.
SimulatorControlError SimulatorControlError::parseFailed(QString detail) {
    return SimulatorControlError(Kind::parseFailed, {}, 0, {}, std::move(detail), {});
}

// For simctl the identifier is the second argument after "simctl": in "simctl", "boot",
// identifier, that is index 2 of 3. The list commands are excluded because an option or "devices"
// stands in that place.
std::optional<QString> SimulatorControlError::deviceID() const {
    const qsizetype simctl = m_arguments.indexOf(QStringLiteral("simctl"));
    if (simctl >= 0) {
        const QString verb = m_arguments.value(simctl + 1);
        if (verb != QLatin1String("list") && simctl + 2 < m_arguments.size())
            return m_arguments.at(simctl + 2);
        return std::nullopt;
    }
    const qsizetype named = m_arguments.indexOf(QStringLiteral("-CurrentDeviceUDID"));
    if (named >= 0 && named + 1 < m_arguments.size())
        return m_arguments.at(named + 1);
    return std::nullopt;
}

// Booting "My Phone" with the message "Unable to boot device" gives "Couldn't boot My Phone:
// Unable to boot device." Without a name the identifier is used, and failing that "the simulator".
// A parse failure has no arguments to derive an action from, so it keeps its technical
// description.
QString SimulatorControlError::plainDescription(const QString& deviceName) const {
    if (m_kind == Kind::parseFailed)
        return description();
    const Action action = actionOf(m_arguments);
    QString what = action.words;
    if (action.namesDevice) {
        const QString device = deviceName.isEmpty() ? deviceID().value_or(QStringLiteral("the simulator")) : deviceName;
        what = what.arg(device);
    }
    const QString reason = oneLineReason(m_message);
    // Only the fixed sentence about the status goes through arg; the tool's text is appended as it
    // is, so a percent sign in it stays untouched.
    return QStringLiteral("Couldn't ") + what + QStringLiteral(": ") +
           (reason.isEmpty() ? QStringLiteral("the tool stopped with status %1 and gave no reason.").arg(m_status)
                             : reason);
}

// Looks for known phrases in the tool's message, ignoring case. The first match wins, so the order
// of the tests matters: a message with both "license" and "runtime not found" gets the licence
// advice.
std::optional<QString> SimulatorControlError::knownRecovery() const {
    if (m_kind != Kind::commandFailed)
        return std::nullopt;
    // The message alone is searched, not description(), so that words in the command line, such as
    // those of a file path, cannot bring up advice.
    const QString& said = m_message;
    if (mentions(said, "license"))
        return QStringLiteral("Open Xcode once and agree to its license (or run \"sudo xcodebuild -license accept\" in "
                              "Terminal), then try again.");
    if (mentions(said, "no space left") || mentions(said, "not enough space") || mentions(said, "disk is full") ||
        mentions(said, "ENOSPC"))
        return QStringLiteral("Free some disk space on this Mac, then try again.");
    if (mentions(said, "Invalid device"))
        return QStringLiteral("This Mac has no simulator by that identifier any more: click Refresh beside the "
                              "picker and choose a listed device.");
    if (mentions(said, "cannot be located on disk") || mentions(said, "device not found") ||
        mentions(said, "could not find") || mentions(said, "no such device"))
        return QStringLiteral("Its files are gone from this Mac: choose another device, or delete this one in Xcode's "
                              "Devices and Simulators.");
    if (mentions(said, "current state: Shutdown") || mentions(said, "not booted") ||
        mentions(said, "No devices are booted"))
        return QStringLiteral("The simulator is shut down: click Start Workspace to boot it, then try again.");
    // "runtime" alone says too little, so a second phrase must confirm that it is missing or does
    // not fit.
    if (mentions(said, "runtime") &&
        (mentions(said, "unsupported") || mentions(said, "not supported") || mentions(said, "unavailable") ||
         mentions(said, "not available") || mentions(said, "not found") || mentions(said, "incompatible")))
        return QStringLiteral("Install the device's iOS runtime in Xcode > Settings > Components, or choose a "
                              "device whose runtime is installed.");
    return std::nullopt;
}

// SimctlService::boot searches this text for "Booted" and "Booting", so the tool's message has to
// remain part of it.
QString SimulatorControlError::description() const {
    switch (m_kind) {
    case Kind::commandFailed:
        return m_command + QStringLiteral(" failed with exit code ") + QString::number(m_status) +
               QStringLiteral(". ") +
               (m_message.isEmpty() ? QStringLiteral("No error detail was returned.") : m_message);
    case Kind::parseFailed:
        return QStringLiteral("Could not read Simulator devices. ") + m_detail;
    }
    return {};
}

std::optional<QString> SimulatorControlError::recoverySuggestion() const {
    switch (m_kind) {
    case Kind::commandFailed:
        // Specific advice goes first; the general hint covers messages in which no known phrase
        // was found.
        if (std::optional<QString> known = knownRecovery())
            return known;
        return QStringLiteral(
            "Make sure Xcode is installed, Command Line Tools are selected, and an iOS runtime is available.");
    case Kind::parseFailed:
        return QStringLiteral("Open Simulator from Xcode, then refresh devices.");
    }
    return std::nullopt;
}

// Compares only the fields that the kind fills. The arguments are left out: two failures with the
// same command line, status and message are equal even if their argument lists differ.
bool SimulatorControlError::operator==(const SimulatorControlError& other) const {
    if (m_kind != other.m_kind)
        return false;
    if (m_kind == Kind::parseFailed)
        return m_detail == other.m_detail;
    return m_command == other.m_command && m_status == other.m_status && m_message == other.m_message;
}

} // namespace sandlark
