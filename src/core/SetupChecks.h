#pragma once

#include "core/IOSRuntimeParser.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace sandlark {

// The requirements a Mac must meet before a workspace can start, in the order of the rows.
enum class SetupRequirementID {
    appleSilicon,
    macOS,
    xcode,
    simctl,
    iosRuntime,
    accessibility,
    safariDeveloperFeatures,
};

inline constexpr std::array<SetupRequirementID, 7> allSetupRequirementIDs{
    SetupRequirementID::appleSilicon, SetupRequirementID::macOS,         SetupRequirementID::xcode,
    SetupRequirementID::simctl,       SetupRequirementID::iosRuntime,    SetupRequirementID::accessibility,
    SetupRequirementID::safariDeveloperFeatures,
};

// The raw value, which is also the row's id.
QString rawValue(SetupRequirementID id);
// Exact, case-sensitive match of a raw value; anything else gives none.
std::optional<SetupRequirementID> setupRequirementIDFromRawValue(const QString& rawValue);

// passed: met; failed: not met, the user must act; blocked: cannot be judged before an earlier row passes.
enum class SetupCheckState { passed, failed, blocked };

// What a row's button does; the coordinator carries it out.
enum class SetupRecoveryAction {
    none,
    openSoftwareUpdate,
    openXcodeDownload,
    openXcode,
    requestAccessibility,
    openSafari,
    // Points xcode-select at the Xcode found (behind the system's administrator prompt).
    useXcode,
};

// The button's title; none for no button.
std::optional<QString> buttonTitle(SetupRecoveryAction action);

// One row of the setup section.
struct SetupCheck {
    SetupRequirementID id = SetupRequirementID::appleSilicon;
    QString title;
    QString detail;
    SetupCheckState state = SetupCheckState::blocked;
    SetupRecoveryAction recoveryAction = SetupRecoveryAction::none;

    bool operator==(const SetupCheck&) const = default;
};

// False for no rows; otherwise whether every row has passed.
bool allRequirementsSatisfied(const QList<SetupCheck>& checks);

// What the probe of the Mac found out.
struct SetupFacts {
    bool isAppleSilicon = false;
    int macOSMajorVersion = 0;
    int macOSMinorVersion = 0;
    // A one-line description such as "Xcode 16.2"; none when no usable Xcode was found.
    std::optional<QString> xcodeVersion;
    bool simctlAvailable = false;
    // None when the count could not be learnt.
    std::optional<int> availableIOSRuntimeCount;
    bool accessibilityTrusted = false;
    // None when undetermined.
    std::optional<bool> safariDeveloperFeatures;
    // Whether this Mac allowed the Accessibility permission to Sandlark at this check or an earlier one.
    bool accessibilityGrantedBefore = false;
    // Why nothing could be learnt about the Mac, when nothing could: every requirement then fails with it.
    std::optional<QString> unreadableReason = std::nullopt;
    // What xcode-select names as the developer folder, when it was asked (none: not asked or no answer).
    std::optional<QString> developerDirectory = std::nullopt;
    // Where an installed Xcode was found, if one was.
    std::optional<QString> xcodeFoundAt = std::nullopt;

    bool operator==(const SetupFacts&) const = default;
};

namespace SetupCheckEvaluator {

// Always seven rows, one per requirement, in the order of SetupRequirementID.
QList<SetupCheck> evaluate(const SetupFacts& facts);

// Whether the developer folder is that of the Command Line Tools rather than of an Xcode.
bool isCommandLineToolsFolder(const QString& developerDirectory);

} // namespace SetupCheckEvaluator

} // namespace sandlark
