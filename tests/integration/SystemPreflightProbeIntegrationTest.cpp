/*
 * Checks the facts the preflight probe gathers about the Mac: the system version, the Xcode
 * version, whether simctl is there and how many iOS runtimes are available. The tests change the
 * simulated state, run the probe once on a manual scheduler and compare the facts, where a value
 * that could not be found out must be absent and not zero.
 */
#include "app/SystemPreflightProbe.h"
#include "core/FoundationProcessRunner.h"
#include "integration/SimulatedMacFixture.h"
#include "support/QtPrinting.h"
#include "support/RunSync.h"

namespace sandlark {
namespace {

using testing::runSync;

// The probe runs the simulated xcrun and xcodebuild as real child processes. They find the simulated Mac
// through the environment they inherit; every test runs in a process of its own.
class SystemPreflightProbeIntegrationTest : public testing::SimulatedMacFixture {
protected:
    // Runs after the fixture's constructor, so the store already has its path and content. It has
    // to come before the probe starts a tool, because a child receives the environment as it is at
    // launch.
    void SetUp() override { qputenv("SANDLARK_SIMULATED_MAC_STATE", store.path().toUtf8()); }
    void TearDown() override { qunsetenv("SANDLARK_SIMULATED_MAC_STATE"); }

    // Both arguments are known to the caller beforehand and appear unchanged in the facts.
    SetupFacts probe(bool trusted = true, std::optional<bool> developerFeatures = true)
    {
        return runSync(scheduler, prober.facts(trusted, developerFeatures));
    }

    ManualScheduler scheduler;
    FoundationProcessRunner runner{scheduler};
    // The full paths lead the probe to the simulated tools instead of the system's own.
    SystemPreflightProbe prober{runner, system,
                                PreflightToolPaths{QStringLiteral(SANDLARK_SIMULATED_MAC_BIN "/xcrun"),
                                                   QStringLiteral(SANDLARK_SIMULATED_MAC_BIN "/xcodebuild")}};
};

TEST_F(SystemPreflightProbeIntegrationTest, AReadyMacHasXcodeSimctlAndItsIOSRuntimes)
{
    // The count of 2 covers iOS runtimes; the watchOS and tvOS ones that simctl lists too are left
    // out. The absent developer features value is passed on as absent, not as false.
    EXPECT_EQ(probe(true, std::nullopt),
              (SetupFacts{true, 15, 2, QStringLiteral("Xcode 16.2"), true, 2, true, std::nullopt}));
}

TEST_F(SystemPreflightProbeIntegrationTest, WithoutXcodeThereIsNoVersionNoSimctlAndNoCount)
{
    change([](SimulatedMacState& s) { s.xcodeInstalled = false; });
    const SetupFacts facts = probe();
    EXPECT_EQ(facts.xcodeVersion, std::nullopt);
    EXPECT_FALSE(facts.simctlAvailable);
    EXPECT_EQ(facts.availableIOSRuntimeCount, std::nullopt);
}

TEST_F(SystemPreflightProbeIntegrationTest, AFailingRuntimeListLeavesTheCountAbsent)
{
    change([](SimulatedMacState& s) {
        // The fault affects a single run, which exits with 1. Finding simctl and listing its
        // runtimes are thus separate results: the first stays true while the count is lost.
        s.faults.append(SimulatedFault{QStringLiteral("list-runtimes"), 1, 1, QStringLiteral("simctl crashed"), {}});
        s.osMajorVersion = 14;
        s.osMinorVersion = 6;
    });
    const SetupFacts facts = probe(false, false);
    EXPECT_TRUE(facts.simctlAvailable);
    EXPECT_EQ(facts.availableIOSRuntimeCount, std::nullopt);
    EXPECT_EQ(facts.macOSMajorVersion, 14);
    EXPECT_EQ(facts.macOSMinorVersion, 6);
    EXPECT_FALSE(facts.accessibilityTrusted);
    EXPECT_EQ(facts.safariDeveloperFeatures, false);
}

TEST_F(SystemPreflightProbeIntegrationTest, ToolsThatCannotStartCountAsMissing)
{
    // Neither file exists in the temporary directory, so the processes cannot be started at all.
    // The probe has to report this as absent tools and not let the error escape.
    SystemPreflightProbe missing(runner, system,
                                 PreflightToolPaths{directory.filePath(QStringLiteral("no-xcrun")),
                                                    directory.filePath(QStringLiteral("no-xcodebuild"))});
    const SetupFacts facts = runSync(scheduler, missing.facts(true, true));
    EXPECT_EQ(facts.xcodeVersion, std::nullopt);
    EXPECT_FALSE(facts.simctlAvailable);
    EXPECT_EQ(facts.availableIOSRuntimeCount, std::nullopt);
}

} // namespace
} // namespace sandlark
