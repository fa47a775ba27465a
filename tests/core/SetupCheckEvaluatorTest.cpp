/*
 * Checks how SetupCheckEvaluator turns a SetupFacts record into seven rows, each with a state, a
 * detail text and a recovery action. readyMac() gives facts that pass every row; the evaluator
 * tests change a copy of it and look at what differs in the result. A missing fact can fail its
 * own row and block the rows that depend on it, as a missing Xcode does with simctl and the
 * runtimes. The remaining tests cover allRequirementsSatisfied, the raw values and button titles,
 * and the equality of SetupFacts.
 */
#include "core/SetupChecks.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace sandlark;
using ID = SetupRequirementID;
using State = SetupCheckState;
using Action = SetupRecoveryAction;

namespace {

SetupFacts readyMac()
{
    // Filled by position, so the order must follow the fields of SetupFacts: processor, macOS
    // major and minor, Xcode version, simctl, runtime count, accessibility, Safari features.
    // Fields not listed, such as unreadableReason and accessibilityGrantedBefore, keep their
    // defaults.
    return SetupFacts{true, 15, 0, QStringLiteral("Xcode 16.2"), true, 2, true, true};
}

// Finds a row by its ID, so the cases do not depend on row positions. ADD_FAILURE does not leave
// the function, so a missing row is recorded and a default row goes back to the caller, whose
// comparisons still run.
SetupCheck rowOf(const QList<SetupCheck>& rows, ID id)
{
    for (const SetupCheck& row : rows) {
        if (row.id == id)
            return row;
    }
    ADD_FAILURE() << "no row " << rawValue(id).toStdString();
    return {};
}

} // namespace

TEST(SetupCheckEvaluator, AReadyMacPassesEveryRowInOrder)
{
    const QList<SetupCheck> expected = {
        {ID::appleSilicon, "Apple silicon Mac", "Supported processor", State::passed, Action::none},
        {ID::macOS, "macOS 15 or later", "macOS 15.0", State::passed, Action::none},
        {ID::xcode, "Xcode", "Xcode 16.2", State::passed, Action::none},
        {ID::simctl, "Simulator command tools", "simctl is available", State::passed, Action::none},
        {ID::iosRuntime, "iOS Simulator runtime", "2 iOS runtimes installed", State::passed, Action::none},
        {ID::accessibility, "Accessibility permission", "Allowed for this app", State::passed, Action::none},
        {ID::safariDeveloperFeatures, "Safari developer features", "Develop menu is available", State::passed,
         Action::none},
    };
    const QList<SetupCheck> rows = SetupCheckEvaluator::evaluate(readyMac());
    // Has to stop the test when the counts differ, because the loop uses the row number as an
    // index into expected.
    ASSERT_EQ(rows.size(), expected.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_TRUE(rows[i] == expected[i]) << "row " << i << ": " << rows[i].detail.toStdString();
        // Ties the order of the rows to allSetupRequirementIDs, besides the order written out
        // above.
        EXPECT_EQ(rows[i].id, allSetupRequirementIDs[i]);
    }
    EXPECT_TRUE(allRequirementsSatisfied(rows));
}

TEST(SetupCheckEvaluator, EachFactDecidesItsRows)
{
    // Cases may share a change and look at different rows: without Xcode, the xcode row fails and
    // offers the download, while simctl is blocked and offers nothing. A runtime count that is
    // unknown, 0 or negative fails alike; 1 gives the singular text, and 12000 is printed without
    // a separator. The minor macOS version is shown but does not decide: 26.12 passes and 14.6
    // fails by the major number.
    const struct {
        const char* name;
        // A plain function pointer, so the lambdas below cannot capture anything; they work on the
        // facts handed to them.
        void (*change)(SetupFacts&);
        ID row;
        const char* detail;
        State state;
        Action action;
    } cases[] = {
        {"intel", [](SetupFacts& f) { f.isAppleSilicon = false; }, ID::appleSilicon,
         "This beta currently requires an Apple silicon Mac.", State::failed, Action::none},
        {"old macOS", [](SetupFacts& f) { f.macOSMajorVersion = 14, f.macOSMinorVersion = 6; }, ID::macOS,
         "Found macOS 14.6", State::failed, Action::openSoftwareUpdate},
        {"newer macOS, minor only shown", [](SetupFacts& f) { f.macOSMajorVersion = 26, f.macOSMinorVersion = 12; },
         ID::macOS, "macOS 26.12", State::passed, Action::none},
        {"no Xcode", [](SetupFacts& f) { f.xcodeVersion.reset(); }, ID::xcode,
         "Install Xcode and finish its first-launch setup.", State::failed, Action::openXcodeDownload},
        {"no Xcode blocks simctl", [](SetupFacts& f) { f.xcodeVersion.reset(); }, ID::simctl, "Waiting for Xcode",
         State::blocked, Action::none},
        {"Command Line Tools selected while Xcode is installed",
         [](SetupFacts& f) {
             // The useXcode action needs both facts below: the Command Line Tools are selected,
             // and an Xcode was found elsewhere that can be selected instead.
             f.xcodeVersion.reset();
             f.developerDirectory = QStringLiteral("/Library/Developer/CommandLineTools");
             f.xcodeFoundAt = QStringLiteral("/Applications/Xcode.app");
         },
         ID::xcode,
         "xcode-select points at the Command Line Tools (/Library/Developer/CommandLineTools), not at the Xcode in "
         "/Applications/Xcode.app.",
         State::failed, Action::useXcode},
        {"Command Line Tools selected and no Xcode anywhere",
         [](SetupFacts& f) {
             // Without xcodeFoundAt there is nothing to switch to, so the row falls back to the
             // download advice although the same directory is selected.
             f.xcodeVersion.reset();
             f.developerDirectory = QStringLiteral("/Library/Developer/CommandLineTools");
         },
         ID::xcode, "Install Xcode and finish its first-launch setup.", State::failed, Action::openXcodeDownload},
        {"no Xcode blocks runtimes", [](SetupFacts& f) { f.xcodeVersion.reset(); }, ID::iosRuntime,
         "Waiting for Xcode and Simulator command tools", State::blocked, Action::none},
        {"no simctl", [](SetupFacts& f) { f.simctlAvailable = false; }, ID::simctl,
         "Open Xcode once and select its Command Line Tools.", State::failed, Action::openXcode},
        {"no simctl blocks runtimes", [](SetupFacts& f) { f.simctlAvailable = false; }, ID::iosRuntime,
         "Waiting for Xcode and Simulator command tools", State::blocked, Action::none},
        {"no runtime", [](SetupFacts& f) { f.availableIOSRuntimeCount = 0; }, ID::iosRuntime,
         "Install an iOS Simulator runtime in Xcode Settings.", State::failed, Action::openXcode},
        {"runtime count unknown", [](SetupFacts& f) { f.availableIOSRuntimeCount.reset(); }, ID::iosRuntime,
         "Install an iOS Simulator runtime in Xcode Settings.", State::failed, Action::openXcode},
        {"negative count", [](SetupFacts& f) { f.availableIOSRuntimeCount = -3; }, ID::iosRuntime,
         "Install an iOS Simulator runtime in Xcode Settings.", State::failed, Action::openXcode},
        {"one runtime", [](SetupFacts& f) { f.availableIOSRuntimeCount = 1; }, ID::iosRuntime,
         "1 iOS runtime installed", State::passed, Action::none},
        {"many runtimes, no grouping", [](SetupFacts& f) { f.availableIOSRuntimeCount = 12000; }, ID::iosRuntime,
         "12000 iOS runtimes installed", State::passed, Action::none},
        {"not trusted", [](SetupFacts& f) { f.accessibilityTrusted = false; }, ID::accessibility,
         "Required to choose Safari targets and arrange windows.", State::failed, Action::requestAccessibility},
        {"not trusted after being allowed before",
         [](SetupFacts& f) { f.accessibilityTrusted = false, f.accessibilityGrantedBefore = true; }, ID::accessibility,
         "Access was allowed before but no longer applies to this build. Remove Sandlark from System Settings > "
         "Privacy & Security > Accessibility, then add it again.",
         State::failed, Action::requestAccessibility},
        {"trusted and allowed before", [](SetupFacts& f) { f.accessibilityGrantedBefore = true; }, ID::accessibility,
         "Allowed for this app", State::passed, Action::none},
        {"not trusted blocks Safari", [](SetupFacts& f) { f.accessibilityTrusted = false; },
         ID::safariDeveloperFeatures, "Accessibility access is needed to verify Safari.", State::blocked,
         Action::none},
        {"developer features off", [](SetupFacts& f) { f.safariDeveloperFeatures = false; },
         ID::safariDeveloperFeatures, "Enable Show features for web developers in Safari Settings > Advanced.",
         State::failed, Action::openSafari},
        {"developer features unknown", [](SetupFacts& f) { f.safariDeveloperFeatures.reset(); },
         ID::safariDeveloperFeatures, "Enable Show features for web developers in Safari Settings > Advanced.",
         State::failed, Action::openSafari},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so that no change carries over into the next.
        SetupFacts facts = readyMac();
        c.change(facts);
        const QList<SetupCheck> rows = SetupCheckEvaluator::evaluate(facts);
        ASSERT_EQ(rows.size(), 7) << c.name;
        const SetupCheck row = rowOf(rows, c.row);
        EXPECT_EQ(row.detail, QString::fromUtf8(c.detail)) << c.name;
        EXPECT_EQ(row.state, c.state) << c.name;
        EXPECT_EQ(row.recoveryAction, c.action) << c.name;
        // One row that is not passed, failed or blocked, makes the whole list unsatisfied. Where a
        // case expects passed, the other rows must pass too, as the change hurts none of them.
        EXPECT_EQ(allRequirementsSatisfied(rows), c.state == State::passed) << c.name;
    }
}

TEST(SetupCheckEvaluator, OneFailureLeavesTheOtherRowsAlone)
{
    SetupFacts facts = readyMac();
    // The minor version stays 0, so this is macOS 14.0, below the required 15.
    facts.macOSMajorVersion = 14;
    const QList<SetupCheck> ready = SetupCheckEvaluator::evaluate(readyMac());
    const QList<SetupCheck> rows = SetupCheckEvaluator::evaluate(facts);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // The macOS row is the one that should differ. An old macOS blocks no other row, unlike a
        // missing Xcode.
        if (rows[i].id != ID::macOS) {
            EXPECT_TRUE(rows[i] == ready[i]) << i;
        }
    }
    // simctl found without Xcode still waits for Xcode.
    facts = readyMac();
    facts.xcodeVersion.reset();
    EXPECT_EQ(rowOf(SetupCheckEvaluator::evaluate(facts), ID::simctl).state, State::blocked);
}

TEST(SetupCheckEvaluator, AMacThatCannotBeReadFailsEveryRowWithTheReason)
{
    SetupFacts facts = readyMac();
    // The reason overrides the other facts, which still describe a ready Mac here. Rows keep their
    // ID, title and order, but each one fails with this text and offers no action.
    facts.unreadableReason = QStringLiteral("The state is not a JSON object.");
    const QList<SetupCheck> rows = SetupCheckEvaluator::evaluate(facts);
    const QList<SetupCheck> ready = SetupCheckEvaluator::evaluate(readyMac());
    ASSERT_EQ(rows.size(), ready.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].id, ready[i].id);
        EXPECT_EQ(rows[i].title, ready[i].title);
        EXPECT_EQ(rows[i].detail, QStringLiteral("The state is not a JSON object."));
        EXPECT_EQ(rows[i].state, State::failed);
        EXPECT_EQ(rows[i].recoveryAction, Action::none);
    }
}

TEST(SetupChecks, AllRequirementsSatisfied)
{
    const SetupCheck passed{ID::xcode, "Xcode", "Xcode 16.2", State::passed, Action::none};
    SetupCheck blocked = passed;
    blocked.state = State::blocked;
    // An empty list is not satisfied, unlike std::all_of, which is true for an empty range. Rows
    // that have not been filled in therefore do not count as a ready Mac.
    EXPECT_FALSE(allRequirementsSatisfied({}));
    EXPECT_TRUE(allRequirementsSatisfied({passed}));
    EXPECT_FALSE(allRequirementsSatisfied({passed, blocked}));
}

TEST(SetupChecks, RequirementRawValuesAndButtonTitles)
{
    // In the order of allSetupRequirementIDs, because the loop uses one index for both. A new ID
    // needs its text here, or the loop would read past the end.
    const char* raws[] = {"appleSilicon",  "macOS",         "xcode", "simctl", "iosRuntime",
                          "accessibility", "safariDeveloperFeatures"};
    for (std::size_t i = 0; i < allSetupRequirementIDs.size(); ++i) {
        EXPECT_EQ(rawValue(allSetupRequirementIDs[i]), QString::fromUtf8(raws[i]));
        EXPECT_EQ(setupRequirementIDFromRawValue(QString::fromUtf8(raws[i])), allSetupRequirementIDs[i]);
    }
    // Matching is exact, case included: iosRuntime is valid and iOSRuntime is not. Unknown text
    // gives nullopt, not some default ID.
    for (const char* text : {"iOSRuntime", "", "Xcode", "macos"})
        EXPECT_EQ(setupRequirementIDFromRawValue(QString::fromUtf8(text)), std::nullopt) << text;

    // Action::none gives nullopt, not an empty title, so a caller can tell that there is no button
    // to show.
    const std::pair<Action, std::optional<QString>> titles[] = {
        {Action::none, std::nullopt},
        {Action::openSoftwareUpdate, QStringLiteral("Update macOS")},
        {Action::openXcodeDownload, QStringLiteral("Get Xcode")},
        {Action::openXcode, QStringLiteral("Open Xcode")},
        {Action::requestAccessibility, QStringLiteral("Allow Access")},
        {Action::openSafari, QStringLiteral("Open Safari")},
    };
    for (const auto& [action, title] : titles)
        EXPECT_EQ(buttonTitle(action), title);
}

TEST(SetupFacts, EqualityComparesEveryField)
{
    EXPECT_EQ(readyMac(), readyMac());
    // Each change starts from a fresh readyMac(), so the inequality comes from one field alone: an
    // optional that loses its value, a minor version that goes from 0 to 1, and a text that
    // readyMac() does not set.
    SetupFacts other = readyMac();
    other.safariDeveloperFeatures.reset();
    EXPECT_NE(other, readyMac());
    other = readyMac();
    other.macOSMinorVersion = 1;
    EXPECT_NE(other, readyMac());
    other = readyMac();
    other.unreadableReason = QStringLiteral("unreadable");
    EXPECT_NE(other, readyMac());
}
