#include "core/SetupChecks.h"

namespace sandlark {

// setupRequirementIDFromRawValue compares against these strings, so changing one changes both
// directions at once.
QString rawValue(SetupRequirementID id)
{
    switch (id) {
    case SetupRequirementID::appleSilicon: return QStringLiteral("appleSilicon");
    case SetupRequirementID::macOS: return QStringLiteral("macOS");
    case SetupRequirementID::xcode: return QStringLiteral("xcode");
    case SetupRequirementID::simctl: return QStringLiteral("simctl");
    case SetupRequirementID::iosRuntime: return QStringLiteral("iosRuntime");
    case SetupRequirementID::accessibility: return QStringLiteral("accessibility");
    case SetupRequirementID::safariDeveloperFeatures: return QStringLiteral("safariDeveloperFeatures");
    }
    // Reached only by a value that is none of the enumerators; the result is then a null string.
    return {};
}

std::optional<SetupRequirementID> setupRequirementIDFromRawValue(const QString& text)
{
    // Searching through rawValue avoids a second table of names, but an id left out of
    // allSetupRequirementIDs would never be found here.
    for (const SetupRequirementID id : allSetupRequirementIDs) {
        if (rawValue(id) == text)
            return id;
    }
    return std::nullopt;
}

std::optional<QString> buttonTitle(SetupRecoveryAction action)
{
    switch (action) {
    case SetupRecoveryAction::none: return std::nullopt;
    case SetupRecoveryAction::openSoftwareUpdate: return QStringLiteral("Update macOS");
    case SetupRecoveryAction::openXcodeDownload: return QStringLiteral("Get Xcode");
    case SetupRecoveryAction::openXcode: return QStringLiteral("Open Xcode");
    case SetupRecoveryAction::requestAccessibility: return QStringLiteral("Allow Access");
    case SetupRecoveryAction::openSafari: return QStringLiteral("Open Safari");
    case SetupRecoveryAction::useXcode: return QStringLiteral("Use Xcode");
    }
    return std::nullopt;
}

bool allRequirementsSatisfied(const QList<SetupCheck>& checks)
{
    // The loop finds nothing to object to in an empty list, so without this test a setup with no
    // rows would count as complete.
    if (checks.isEmpty())
        return false;
    for (const SetupCheck& check : checks) {
        // A blocked row stops the setup just as a failed one does.
        if (check.state != SetupCheckState::passed)
            return false;
    }
    return true;
}

namespace SetupCheckEvaluator {
namespace {

using ID = SetupRequirementID;
using State = SetupCheckState;
using Action = SetupRecoveryAction;

SetupCheck appleSiliconRow(const SetupFacts& facts)
{
    const QString title = QStringLiteral("Apple silicon Mac");
    if (facts.isAppleSilicon)
        return {ID::appleSilicon, title, QStringLiteral("Supported processor"), State::passed, Action::none};
    return {ID::appleSilicon, title, QStringLiteral("This beta currently requires an Apple silicon Mac."),
            State::failed, Action::none};
}

SetupCheck macOSRow(const SetupFacts& facts)
{
    const QString title = QStringLiteral("macOS 15 or later");
    const QString version = QString::number(facts.macOSMajorVersion) + QLatin1Char('.')
                            + QString::number(facts.macOSMinorVersion);
    // Only the major version decides: 15.0 passes and 14.7 fails. The minor version is just shown,
    // and the default facts fail as "Found macOS 0.0".
    if (facts.macOSMajorVersion >= 15)
        return {ID::macOS, title, QStringLiteral("macOS ") + version, State::passed, Action::none};
    return {ID::macOS, title, QStringLiteral("Found macOS ") + version, State::failed, Action::openSoftwareUpdate};
}

SetupCheck xcodeRow(const SetupFacts& facts)
{
    const QString title = QStringLiteral("Xcode");
    if (facts.xcodeVersion)
        return {ID::xcode, title, *facts.xcodeVersion, State::passed, Action::none};
    if (facts.developerDirectory && isCommandLineToolsFolder(*facts.developerDirectory) && facts.xcodeFoundAt)
        return {ID::xcode, title,
                QStringLiteral("xcode-select points at the Command Line Tools (%1), not at the Xcode in %2.")
                    .arg(*facts.developerDirectory, *facts.xcodeFoundAt),
                State::failed, Action::useXcode};
    return {ID::xcode, title, QStringLiteral("Install Xcode and finish its first-launch setup."), State::failed,
            Action::openXcodeDownload};
}

SetupCheck simctlRow(const SetupFacts& facts)
{
    const QString title = QStringLiteral("Simulator command tools");
    // Tested before simctlAvailable, so a missing Xcode blocks this row even if that flag is set.
    // No action is offered because the Xcode row already carries the one to take first.
    if (!facts.xcodeVersion)
        return {ID::simctl, title, QStringLiteral("Waiting for Xcode"), State::blocked, Action::none};
    if (facts.simctlAvailable)
        return {ID::simctl, title, QStringLiteral("simctl is available"), State::passed, Action::none};
    return {ID::simctl, title, QStringLiteral("Open Xcode once and select its Command Line Tools."), State::failed,
            Action::openXcode};
}

SetupCheck iosRuntimeRow(const SetupFacts& facts)
{
    const QString title = QStringLiteral("iOS Simulator runtime");
    // Both earlier facts are tested because simctlAvailable can be true in the facts without an
    // Xcode version. Either one missing blocks the row whatever the runtime count says.
    if (!facts.xcodeVersion || !facts.simctlAvailable)
        return {ID::iosRuntime, title, QStringLiteral("Waiting for Xcode and Simulator command tools"), State::blocked,
                Action::none};
    // A count that could not be learnt is treated as 0, so the row fails and asks for a runtime
    // instead of being blocked.
    const int count = facts.availableIOSRuntimeCount.value_or(0);
    if (count < 1)
        return {ID::iosRuntime, title, QStringLiteral("Install an iOS Simulator runtime in Xcode Settings."),
                State::failed, Action::openXcode};
    // Split off only for the singular wording: 1 gives "1 iOS runtime installed", 3 gives "3 iOS
    // runtimes installed".
    if (count == 1)
        return {ID::iosRuntime, title, QStringLiteral("1 iOS runtime installed"), State::passed, Action::none};
    return {ID::iosRuntime, title, QString::number(count) + QStringLiteral(" iOS runtimes installed"), State::passed,
            Action::none};
}

SetupCheck accessibilityRow(const SetupFacts& facts)
{
    const QString title = QStringLiteral("Accessibility permission");
    // The present permission outranks the history: accessibilityGrantedBefore only chooses between
    // the two failure texts below.
    if (facts.accessibilityTrusted)
        return {ID::accessibility, title, QStringLiteral("Allowed for this app"), State::passed, Action::none};
    // Allowed once and gone now: most often a rebuilt app whose switch in System Settings still shows on but
    // no longer applies to it. Only removing the entry and adding the app again brings the permission back.
    if (facts.accessibilityGrantedBefore)
        return {ID::accessibility, title,
                QStringLiteral("Access was allowed before but no longer applies to this build. Remove Sandlark from "
                               "System Settings > Privacy & Security > Accessibility, then add it again."),
                State::failed, Action::requestAccessibility};
    return {ID::accessibility, title, QStringLiteral("Required to choose Safari targets and arrange windows."),
            State::failed, Action::requestAccessibility};
}

SetupCheck safariRow(const SetupFacts& facts)
{
    const QString title = QStringLiteral("Safari developer features");
    // The Safari fact is ignored without the Accessibility permission, even if it holds true. The
    // accessibility row offers the action that unblocks this one.
    if (!facts.accessibilityTrusted)
        return {ID::safariDeveloperFeatures, title, QStringLiteral("Accessibility access is needed to verify Safari."),
                State::blocked, Action::none};
    // An undetermined answer counts as not enabled, so the row fails once Accessibility is
    // allowed.
    if (facts.safariDeveloperFeatures.value_or(false))
        return {ID::safariDeveloperFeatures, title, QStringLiteral("Develop menu is available"), State::passed,
                Action::none};
    return {ID::safariDeveloperFeatures, title,
            QStringLiteral("Enable Show features for web developers in Safari Settings > Advanced."), State::failed,
            Action::openSafari};
}

} // namespace

bool isCommandLineToolsFolder(const QString& developerDirectory)
{
    return developerDirectory.startsWith(QLatin1String("/Library/Developer/CommandLineTools"));
}

QList<SetupCheck> evaluate(const SetupFacts& facts)
{
    // The inner call gets default facts, which have no unreadableReason, so it takes the ordinary
    // path and the recursion ends after one level. Only its ids and titles are kept; its states,
    // some of them blocked, are replaced by failed. This relies on titles not depending on the
    // facts.
    if (facts.unreadableReason) {
        QList<SetupCheck> rows;
        for (const SetupCheck& row : evaluate(SetupFacts{}))
            rows.append({row.id, row.title, *facts.unreadableReason, State::failed, Action::none});
        return rows;
    }
    // Nothing sorts the rows afterwards, so this list itself must follow the order of
    // SetupRequirementID.
    return {appleSiliconRow(facts), macOSRow(facts),      xcodeRow(facts),  simctlRow(facts),
            iosRuntimeRow(facts),   accessibilityRow(facts), safariRow(facts)};
}

} // namespace SetupCheckEvaluator
} // namespace sandlark
