/*
 * Gathers the setup facts by running command-line tools and reading their exit status and output,
 * and switches the selected Xcode through an administrator prompt. Each command goes through
 * runCommand(), which turns an exception into an absent result; the readers above it turn that, a
 * non-zero exit or unusable output into an absent or false fact. The Xcode and simctl readers run
 * together, and the developer folder is read only after them, when no Xcode version was found.
 */
#include "app/SystemPreflightProbe.h"

#include "core/SetupChecks.h"
#include "core/WhenBoth.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

namespace sandlark {

namespace {

// One invalid sequence discards the whole text, so callers treat garbled output like no output.
// The result is stored as a QString before hasError() is asked, because the decoder works only
// when its return value is converted.
QString decodeUtf8OrEmpty(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    return decoder.hasError() ? QString() : text;
}

// The first non-empty line, splitting at every kind of line break (CR LF counts as one).
std::optional<QString> firstLine(const QString& text)
{
    static const QRegularExpression lineBreaks(
        QStringLiteral("\\r\\n|[\\n\\r\\x{000B}\\x{000C}\\x{0085}\\x{2028}\\x{2029}]"));
    // Skipping empty pieces passes over leading blank lines: "\nXcode 16.2\nBuild" gives "Xcode
    // 16.2". A line of spaces alone still counts as text, and empty input leaves no pieces.
    const QStringList pieces = text.split(lineBreaks, Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.first();
}

} // namespace

SystemPreflightProbe::SystemPreflightProbe(CommandRunning& runner, const SystemInfo& systemInfo,
                                           PreflightToolPaths tools, AccessibilityGrantMemory* grants,
                                           std::function<std::optional<QString>()> xcodeLocation)
    : m_runner(runner), m_systemInfo(systemInfo), m_tools(std::move(tools)), m_grants(grants),
      m_xcodeLocation(std::move(xcodeLocation))
{
}

Task<SetupFacts> SystemPreflightProbe::facts(bool accessibilityTrusted, std::optional<bool> safariDeveloperFeatures)
{
    // Nothing is run and the grant memory is not touched in this case; the remaining facts keep
    // their defaults, so a reader has to look at unreadableReason first.
    if (std::optional<QString> reason = m_systemInfo.unreadableReason()) {
        SetupFacts facts;
        facts.accessibilityTrusted = accessibilityTrusted;
        facts.safariDeveloperFeatures = safariDeveloperFeatures;
        facts.unreadableReason = std::move(reason);
        co_return facts;
    }
    const OperatingSystemVersion version = m_systemInfo.operatingSystemVersion();
    // The Xcode version and the simctl facts do not depend on each other: read them at the same time.
    const std::pair<std::optional<QString>, SimctlFacts> found = co_await whenBoth(readXcodeVersion(), readSimctl());
    const std::optional<QString>& xcodeVersion = found.first;
    const bool simctlAvailable = found.second.available;
    const std::optional<int> runtimeCount = found.second.runtimeCount;

    SetupFacts facts;
    // Built for Apple silicon only, the real program always finds arm64 here; the simulated Mac can say otherwise.
    facts.isAppleSilicon = m_systemInfo.processorArchitecture().startsWith(QLatin1String("arm64"));
    facts.macOSMajorVersion = version.majorVersion;
    facts.macOSMinorVersion = version.minorVersion;
    facts.xcodeVersion = xcodeVersion;
    facts.simctlAvailable = simctlAvailable;
    facts.availableIOSRuntimeCount = runtimeCount;
    facts.accessibilityTrusted = accessibilityTrusted;
    facts.safariDeveloperFeatures = safariDeveloperFeatures;
    // Without a usable Xcode the selected developer folder may be why.
    if (!xcodeVersion) {
        facts.developerDirectory = co_await readDeveloperDirectory();
        // Calling an empty std::function throws, and the constructor's default is an empty one.
        if (m_xcodeLocation)
            facts.xcodeFoundAt = m_xcodeLocation();
    }
    // The memory is optional. It is told this call's answer before it is asked, so grantedBefore()
    // already takes the current check into account.
    if (m_grants) {
        m_grants->note(accessibilityTrusted);
        facts.accessibilityGrantedBefore = m_grants->grantedBefore();
    }
    co_return facts;
}

// Callers are left with two cases: no result, or a result whose terminationStatus they still have
// to check, since a program that ran and failed is returned like any other.
Task<std::optional<ProcessResult>> SystemPreflightProbe::runCommand(QString executable, QStringList arguments)
{
    std::optional<ProcessResult> result;
    try {
        ProcessCommand command(QUrl::fromLocalFile(executable), arguments);
        result = co_await m_runner.run(std::move(command));
    } catch (...) {
        // A program that cannot be started counts as a missing tool.
        result.reset();
    }
    co_return result;
}

Task<SystemPreflightProbe::SimctlFacts> SystemPreflightProbe::readSimctl()
{
    const QStringList findSimctl{QStringLiteral("--find"), QStringLiteral("simctl")};
    SimctlFacts facts;
    // xcrun --find only locates the tool. The runtimes are listed in a second command, run only
    // when the first succeeds, so an absent count beside available == true means that the listing
    // failed, which is not the same as a count of zero.
    facts.available = co_await commandSucceeds(m_tools.xcrun, findSimctl);
    if (facts.available)
        facts.runtimeCount = co_await readIOSRuntimeCount();
    co_return facts;
}

Task<std::optional<QString>> SystemPreflightProbe::readXcodeVersion()
{
    const QStringList arguments{QStringLiteral("-version")};
    const std::optional<ProcessResult> result = co_await runCommand(m_tools.xcodebuild, arguments);
    // xcodebuild also exits with an error when the selected folder holds only the Command Line
    // Tools, so an absent version does not prove that no Xcode is installed. That is why facts()
    // then looks at the developer folder.
    if (!result || result->terminationStatus != 0)
        co_return std::nullopt;
    co_return firstLine(decodeUtf8OrEmpty(result->standardOutput));
}

Task<bool> SystemPreflightProbe::commandSucceeds(QString executable, QStringList arguments)
{
    const std::optional<ProcessResult> result = co_await runCommand(executable, arguments);
    // A program that could not be started and one that exited with an error both give false.
    co_return result && result->terminationStatus == 0;
}

Task<std::optional<int>> SystemPreflightProbe::readIOSRuntimeCount()
{
    const QStringList arguments{QStringLiteral("simctl"), QStringLiteral("list"), QStringLiteral("-j"),
                                QStringLiteral("runtimes"), QStringLiteral("available")};
    const std::optional<ProcessResult> result = co_await runCommand(m_tools.xcrun, arguments);
    if (!result || result->terminationStatus != 0)
        co_return std::nullopt;
    // Output the parser rejects by throwing leaves the count unknown instead of failing the whole
    // set of facts.
    try {
        co_return IOSRuntimeParser::availableIOSRuntimeCount(result->standardOutput);
    } catch (...) {
        co_return std::nullopt;
    }
}

Task<std::optional<QString>> SystemPreflightProbe::readDeveloperDirectory()
{
    const QStringList printPath{QStringLiteral("-p")};
    const std::optional<ProcessResult> result = co_await runCommand(m_tools.xcodeSelect, printPath);
    if (!result || result->terminationStatus != 0)
        co_return std::nullopt;
    co_return firstLine(decodeUtf8OrEmpty(result->standardOutput));
}

QStringList SystemPreflightProbe::administratorSwitchScript()
{
    // Each -e adds one line of the script, so the two joined literals must stay a single argument.
    // Whatever follows the last -e pair reaches the run handler as argv, which is why the path has
    // to be appended at the end, as item 1.
    return {QStringLiteral("-e"), QStringLiteral("on run argv"), QStringLiteral("-e"),
            QStringLiteral("do shell script \"/usr/bin/xcode-select -s \" & quoted form of (item 1 of argv) with "
                           "administrator privileges"),
            QStringLiteral("-e"), QStringLiteral("end run")};
}

Task<std::optional<QString>> SystemPreflightProbe::useXcode(QString xcodePath)
{
    const QStringList arguments = administratorSwitchScript() << xcodePath;
    const std::optional<ProcessResult> result = co_await runCommand(m_tools.osascript, arguments);
    if (!result)
        co_return QStringLiteral("osascript could not be started.");
    if (result->terminationStatus == 0)
        co_return std::nullopt;
    // The fallback text keeps a failure from returning an empty reason when osascript wrote
    // nothing, or nothing decodable, to its error output.
    const QString said = decodeUtf8OrEmpty(result->standardError).trimmed();
    co_return said.isEmpty() ? QStringLiteral("xcode-select did not switch to Xcode.") : said;
}

} // namespace sandlark
