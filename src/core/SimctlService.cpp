/*
 * Runs the builder's commands through the CommandRunning it was given and turns failures into
 * SimulatorControlError. Each operation passes through run, which checks the exit status; those
 * without a result go on through runIgnoringOutput. Listing devices takes more steps: the JSON is
 * parsed in a background pool, and an empty result leads to a second command whose text is read
 * instead. The operations are coroutines that take their parameters by value, so that these
 * outlive the caller's own variables while a command is running.
 */
#include "core/SimctlService.h"

#include "core/SimulatorDeviceParser.h"
#include "core/SimulatorDeviceTextListing.h"
#include "core/TextComparison.h"

#include <QStringDecoder>

namespace sandlark {
namespace {

// Gives none for bytes that are not valid UTF-8. Stateless makes a sequence cut off at the end
// count as an error instead of being kept for a next call.
std::optional<QString> decodeUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode returns a proxy that converts only when it is assigned to a string. Declaring this
    // `auto` would let hasError be asked before any decoding took place.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The error output, or the standard output when the error output is not text, trimmed.
QString failureMessage(const ProcessResult& result) {
    // Empty error output is valid text, so it is kept and the standard output is not consulted. If
    // neither stream is text, the message is empty.
    std::optional<QString> message = decodeUtf8(result.standardError);
    if (!message)
        message = decodeUtf8(result.standardOutput);
    return message.value_or(QString()).trimmed();
}

} // namespace

SimctlService::SimctlService(CommandRunning& runner, SimctlCommandBuilder builder, Scheduler& scheduler)
    : m_runner(runner), m_builder(std::move(builder)), m_scheduler(scheduler) {}

Task<ProcessResult> SimctlService::run(ProcessCommand command) {
    // The text and the arguments are copied first because the command is moved into the runner
    // below, and an error needs both.
    const QString commandLine = command.displayString();
    QStringList arguments = command.arguments;
    ProcessResult result = co_await m_runner.run(std::move(command));
    if (result.terminationStatus != 0)
        throw SimulatorControlError::commandFailed(commandLine, result.terminationStatus, failureMessage(result),
                                                   std::move(arguments));
    co_return result;
}

Task<void> SimctlService::runIgnoringOutput(ProcessCommand command) {
    const ProcessResult result = co_await run(std::move(command));
    (void)result;
}

Task<QList<SimulatorDevice>> SimctlService::availableIOSDevices() {
    const ProcessResult result = co_await run(m_builder.listAvailableDevices());
    const QByteArray output = result.standardOutput;
    std::optional<QString> parserError;
    QList<SimulatorDevice> devices;
    // The lambda captures its own copy of the bytes, since it runs on another thread; `output` is
    // still needed here if parsing fails.
    auto parse = [output] { return SimulatorDeviceParser::availableIOSDevices(output); };
    try {
        devices = co_await runInBackground(m_scheduler, std::move(parse), &m_parser);
    } catch (const SimulatorDeviceParseError& error) {
        parserError = error.description();
    }
    // The tool's own output is the preferred detail, as it may be a plain message printed in place
    // of JSON. The parser's description serves when the bytes are not text.
    if (parserError)
        throw SimulatorControlError::parseFailed(decodeUtf8(output).value_or(*parserError));
    // Cleared before the second command, so the flag does not describe an older list while that
    // one runs. A failure further up leaves the previous value.
    m_listReadFromText = false;
    if (devices.isEmpty()) {
        QList<SimulatorDevice> listed = co_await textListedDevices();
        // Must be read before `listed` is moved from. Two empty lists leave the flag false.
        m_listReadFromText = !listed.isEmpty();
        devices = std::move(listed);
    }
    co_return devices;
}

Task<QList<SimulatorDevice>> SimctlService::textListedDevices() {
    QList<SimulatorDevice> devices;
    try {
        const ProcessResult result = co_await run(m_builder.listAvailableDevicesAsText());
        devices = SimulatorDeviceTextListing::availableIOSDevices(result.standardOutput);
    } catch (const SimulatorControlError&) {
        // The empty JSON list stands.
        devices.clear();
    }
    co_return devices;
}

Task<void> SimctlService::addRootCertificate(QString deviceID, QString certificatePath) {
    co_await runIgnoringOutput(m_builder.addRootCertificate(deviceID, certificatePath));
}

Task<void> SimctlService::resetLocationPermission(QString deviceID, QString bundleIdentifier) {
    co_await runIgnoringOutput(m_builder.resetLocationPermission(deviceID, bundleIdentifier));
}

// The device is a snapshot that may be out of date, so a boot command can still meet a running
// device. A normal return therefore does not mean that booting has finished; waitUntilBooted is
// for that.
Task<void> SimctlService::boot(SimulatorDevice device) {
    if (device.isBooted())
        co_return;
    try {
        co_await runIgnoringOutput(m_builder.boot(device.udid));
    } catch (const SimulatorControlError& error) {
        // Already booted, or still booting from an earlier start: the wait that follows covers both.
        const QString said = error.description();
        // "Unable to boot device in current state: Booted" is let through, for example. The
        // description also holds the command line, but its verb "boot" matches neither word.
        if (!localizedCaseInsensitiveContains(said, QStringLiteral("Booted")) &&
            !localizedCaseInsensitiveContains(said, QStringLiteral("Booting")))
            throw;
    }
}

Task<void> SimctlService::waitUntilBooted(QString deviceID) {
    co_await runIgnoringOutput(m_builder.bootStatus(deviceID));
}

Task<void> SimctlService::launchSimulator(QString deviceID) {
    co_await runIgnoringOutput(m_builder.launchSimulator(deviceID));
}

Task<void> SimctlService::openURL(QString deviceID, QString url) {
    co_await runIgnoringOutput(m_builder.openURL(deviceID, url));
}

Task<void> SimctlService::setLocation(QString deviceID, Coordinate coordinate) {
    co_await runIgnoringOutput(m_builder.setLocation(deviceID, coordinate));
}

Task<void> SimctlService::clearLocation(QString deviceID) {
    co_await runIgnoringOutput(m_builder.clearLocation(deviceID));
}

// The speed is always passed on; without a spacing, simctl uses its own default between updates.
Task<void> SimctlService::startRoute(QString deviceID, Route route, double speed) {
    co_await runIgnoringOutput(m_builder.startRoute(deviceID, route, speed, std::nullopt));
}

Task<void> SimctlService::screenshot(QString deviceID, QString path) {
    co_await runIgnoringOutput(m_builder.screenshot(deviceID, path));
}

Task<void> SimctlService::recordVideo(QString deviceID, QString path) {
    // A recorder that finishes on the interrupt exits with 0; one that dies of it has not finished the file.
    co_await runIgnoringOutput(m_builder.recordVideo(deviceID, path));
}

Task<void> SimctlService::overrideStatusBar(QString deviceID) {
    co_await runIgnoringOutput(m_builder.overrideStatusBar(deviceID));
}

Task<void> SimctlService::clearStatusBar(QString deviceID) {
    co_await runIgnoringOutput(m_builder.clearStatusBar(deviceID));
}

} // namespace sandlark
