/*
 * Checks how SystemPreflightProbe joins the results of three tool commands, the system information
 * and two passed-in facts into one SetupFacts. Scripted answers are queued before a probe runs and
 * are used up in the order of the commands: the Xcode version, the simctl lookup and, when the
 * lookup succeeded, the runtime list. The fixture shares one scheduler, runner and system, while
 * tests that loop over cases give each case a runner of its own. The timing test swaps in a runner
 * that spends virtual time, which shows the commands that overlap.
 */
#include "app/SystemPreflightProbe.h"
#include "core/Error.h"
#include "core/MemoryDefaultsStore.h"
#include "support/FakeSystemInfo.h"
#include "support/QtPrinting.h"
#include "support/RunSync.h"
#include "support/ScriptedCommandRunner.h"

#include <gtest/gtest.h>

#include <chrono>

namespace sandlark {
namespace {

using testing::FakeSystemInfo;
using testing::runSync;
using testing::ScriptedCommandRunner;

const ProcessCommand xcodebuildVersion(QUrl::fromLocalFile(QStringLiteral("/usr/bin/xcodebuild")),
                                       {QStringLiteral("-version")});
const ProcessCommand findSimctl(QUrl::fromLocalFile(QStringLiteral("/usr/bin/xcrun")),
                                {QStringLiteral("--find"), QStringLiteral("simctl")});
const ProcessCommand listRuntimes(QUrl::fromLocalFile(QStringLiteral("/usr/bin/xcrun")),
                                  {QStringLiteral("simctl"), QStringLiteral("list"), QStringLiteral("-j"),
                                   QStringLiteral("runtimes"), QStringLiteral("available")});

// Counts as 2: the watchOS entry is left out, and the iOS 17.5 entry counts although it has no
// isAvailable key.
const QByteArray twoIOSRuntimes = R"({"runtimes": [
    {"identifier": "com.apple.CoreSimulator.SimRuntime.iOS-18-2", "isAvailable": true, "name": "iOS 18.2"},
    {"identifier": "com.apple.CoreSimulator.SimRuntime.watchOS-11-2", "isAvailable": true},
    {"identifier": "com.apple.CoreSimulator.SimRuntime.iOS-17-5"}
]})";

// Each command takes one second of virtual time and answers by its first argument; notes when it starts.
class PausingRunner final : public CommandRunning {
public:
    explicit PausingRunner(Scheduler& scheduler) : m_scheduler(scheduler) {}

    Task<ProcessResult> run(ProcessCommand command) override
    {
        // value(0) gives an empty string for a command without arguments, where indexing would be
        // out of range.
        const QString first = command.arguments.value(0);
        // Noted before the sleep, so the entry holds the start and not the end: a list command
        // begun after one second reads "simctl at 1".
        starts.append(QStringLiteral("%1 at %2").arg(first).arg(seconds()));
        co_await sandlark::sleep(m_scheduler, std::chrono::seconds(1));
        if (first == QStringLiteral("-version"))
            co_return ProcessResult{0, "Xcode 16.2\n", {}};
        if (first == QStringLiteral("--find"))
            co_return ProcessResult{0, "/usr/bin/simctl\n", {}};
        // The runtime list ends up here, because its first argument is simctl.
        co_return ProcessResult{0, twoIOSRuntimes, {}};
    }

    long long seconds() const
    {
        // A new ManualScheduler stands at its clock's epoch, so this count starts at 0 and drops
        // fractions of a second.
        return std::chrono::duration_cast<std::chrono::seconds>(m_scheduler.now().time_since_epoch()).count();
    }

    QStringList starts;

private:
    // Has to outlive the runner and be the same scheduler that runSync drives, or the sleeps in
    // run() would not end.
    Scheduler& m_scheduler;
};

class SystemPreflightProbeTest : public ::testing::Test {
protected:
    // Queue the runner's answers before calling this, since the commands run to their end inside
    // it.
    SetupFacts probe(bool trusted = true, std::optional<bool> developerFeatures = true)
    {
        return runSync(scheduler, prober.facts(trusted, developerFeatures));
    }

    ManualScheduler scheduler;
    ScriptedCommandRunner runner;
    FakeSystemInfo system{{15, 3, 1}};
    // Declared after runner and system because members are initialised in this order and the probe
    // is built from both.
    SystemPreflightProbe prober{runner, system};
};

TEST_F(SystemPreflightProbeTest, AReadyMacGivesEveryFact)
{
    runner.willReturn(0, "Xcode 16.2\nBuild version 16C5032a\n")
        .willReturn(0, "/usr/bin/simctl\n")
        .willReturn(0, twoIOSRuntimes);

    const SetupFacts facts = probe(true, false);

    // In order: Apple silicon, macOS 15 and 3 without the patch number, the Xcode version, simctl
    // found, two runtimes, then the passed-in true and false.
    EXPECT_EQ(facts, (SetupFacts{true, 15, 3, QStringLiteral("Xcode 16.2"), true, 2, true, false}));
    EXPECT_EQ(runner.commands(), (QList<ProcessCommand>{xcodebuildVersion, findSimctl, listRuntimes}));
}

TEST_F(SystemPreflightProbeTest, TheXcodeVersionIsTheFirstNonEmptyLineOfASuccessfulRun)
{
    struct Case {
        const char* name;
        qint32 status;
        QByteArray output;
        std::optional<QString> version;
    };
    // A lone carriage return, U+2028, a form feed and U+0085 end a line just as a newline does,
    // while spaces around the text are kept. One invalid UTF-8 byte sequence costs the whole
    // version. The literal with \x85 is split before "Build" because a hex escape takes in as many
    // hex digits as follow, and B is one.
    const QList<Case> cases{
        {"two lines", 0, "Xcode 16.2\nBuild version 16C5032a\n", QStringLiteral("Xcode 16.2")},
        {"leading empty lines", 0, "\n\r\nXcode 16.1\n", QStringLiteral("Xcode 16.1")},
        {"carriage returns", 0, "Xcode 15.4\rBuild", QStringLiteral("Xcode 15.4")},
        {"unicode line separator", 0, "Xcode 16.0\u2028Build", QStringLiteral("Xcode 16.0")},
        {"form feed and next line", 0,
         "\fXcode 14\xc2\x85"
         "Build",
         QStringLiteral("Xcode 14")},
        {"not trimmed otherwise", 0, "  Xcode 16.2  \n", QStringLiteral("  Xcode 16.2  ")},
        {"exit status 1", 1, "xcode-select: error: tool 'xcodebuild' requires Xcode\n", std::nullopt},
        {"empty output", 0, "", std::nullopt},
        {"only line breaks", 0, "\n\n", std::nullopt},
        {"not UTF-8", 0, "Xcode \xff\xfe 16\n", std::nullopt},
    };
    for (const Case& c : cases) {
        ScriptedCommandRunner scripted;
        // The second answer fails the simctl lookup, so that no third answer is needed for the
        // runtime list.
        scripted.willReturn(c.status, c.output).willReturn(1);
        SystemPreflightProbe local(scripted, system);
        EXPECT_EQ(runSync(scheduler, local.facts(true, true)).xcodeVersion, c.version) << c.name;
    }
}

TEST_F(SystemPreflightProbeTest, AnXcrunThatCannotStartMeansNoSimctlAndNoRuntimeCommand)
{
    runner.willReturn(0, "Xcode 16.2\n")
        .willThrow(LaunchError(QStringLiteral("/usr/bin/xcrun"), QStringLiteral("No such file")));

    // The launch error must not leave the probe: it reads as no simctl, and without simctl the
    // runtimes are not asked for.
    const SetupFacts facts = probe();

    EXPECT_FALSE(facts.simctlAvailable);
    EXPECT_EQ(facts.availableIOSRuntimeCount, std::nullopt);
    EXPECT_EQ(runner.commands(), (QList<ProcessCommand>{xcodebuildVersion, findSimctl}));
}

TEST_F(SystemPreflightProbeTest, AFailingXcodebuildLaunchGivesNoVersionAndTheProbeGoesOn)
{
    // The lookup after this failure returns status 0 with no output and still counts as found, so
    // the path it would print is not needed.
    runner.willThrow(LaunchError(QStringLiteral("/usr/bin/xcodebuild"), QStringLiteral("No such file")))
        .willReturn(0)
        .willReturn(0, twoIOSRuntimes);

    const SetupFacts facts = probe();

    EXPECT_EQ(facts.xcodeVersion, std::nullopt);
    EXPECT_TRUE(facts.simctlAvailable);
    EXPECT_EQ(facts.availableIOSRuntimeCount, 2);
}

TEST_F(SystemPreflightProbeTest, TheRuntimeCountIsAbsentWhenTheListCannotBeHadOrRead)
{
    struct Case {
        const char* name;
        qint32 status;
        QByteArray output;
        std::optional<int> count;
    };
    // An empty list is a known count of 0, which differs from no count at all. Status 72 comes
    // with a perfectly readable list, to show that the output of a failed command is not used.
    const QList<Case> cases{
        {"two available iOS runtimes", 0, twoIOSRuntimes, 2},
        {"none", 0, R"({"runtimes": []})", 0},
        {"not JSON", 0, "Unable to locate runtimes", std::nullopt},
        {"non-zero status", 72, twoIOSRuntimes, std::nullopt},
    };
    for (const Case& c : cases) {
        ScriptedCommandRunner scripted;
        scripted.willReturn(0, "Xcode 16.2\n").willReturn(0).willReturn(c.status, c.output);
        SystemPreflightProbe local(scripted, system);
        EXPECT_EQ(runSync(scheduler, local.facts(true, true)).availableIOSRuntimeCount, c.count) << c.name;
    }
}

TEST_F(SystemPreflightProbeTest, SimctlNotFoundLeavesTheCountAbsent)
{
    runner.willReturn(0, "Xcode 16.2\n").willReturn(1, {}, "xcrun: error: unable to find utility \"simctl\"");
    const SetupFacts facts = probe();
    EXPECT_FALSE(facts.simctlAvailable);
    EXPECT_EQ(facts.availableIOSRuntimeCount, std::nullopt);
    // Both answers were used and no third command was run, so the absent count comes from the
    // failed lookup and not from a list that could not be read.
    EXPECT_EQ(runner.unusedAnswers(), 0U);
    EXPECT_EQ(runner.commands().size(), 2);
}

TEST_F(SystemPreflightProbeTest, ThePassedInFactsComeBackUnchangedWithTheSystemVersion)
{
    // The fixture's probe already exists here, so it has to read the version when facts() runs and
    // not when it is built.
    system.setVersion({14, 6, 1});
    // Both commands fail, which must not touch the system's facts or the passed-in ones.
    runner.willReturn(1).willReturn(1);

    const SetupFacts facts = probe(false, std::nullopt);

    EXPECT_TRUE(facts.isAppleSilicon);
    EXPECT_EQ(facts.macOSMajorVersion, 14);
    EXPECT_EQ(facts.macOSMinorVersion, 6);
    EXPECT_FALSE(facts.accessibilityTrusted);
    EXPECT_EQ(facts.safariDeveloperFeatures, std::nullopt);
}

TEST_F(SystemPreflightProbeTest, TheProcessorArchitectureDecidesAppleSilicon)
{
    // arm64e counts as well, so comparing for equality with arm64 would not be enough. An unknown,
    // empty architecture reads as not Apple silicon.
    const std::pair<QString, bool> cases[] = {{"arm64", true}, {"arm64e", true}, {"x86_64", false}, {"", false}};
    for (const auto& [architecture, appleSilicon] : cases) {
        FakeSystemInfo processor({15, 3, 1}, architecture);
        ScriptedCommandRunner scripted;
        scripted.willReturn(1).willReturn(1);
        SystemPreflightProbe local(scripted, processor);
        EXPECT_EQ(runSync(scheduler, local.facts(true, true)).isAppleSilicon, appleSilicon) << architecture.toStdString();
    }
}

TEST_F(SystemPreflightProbeTest, AGrantIsRememberedSoThatALaterMissingTrustKnowsItWasAllowedBefore)
{
    MemoryDefaultsStore store;
    AccessibilityGrantMemory grants(store, QStringLiteral("granted"));
    SystemPreflightProbe remembering(runner, system, {}, &grants);
    // One run uses two answers when the lookup fails, so two are queued before each check on the
    // shared runner.
    const auto check = [&](bool trusted) {
        runner.willReturn(1).willReturn(1);
        return runSync(scheduler, remembering.facts(trusted, std::nullopt));
    };

    // The order of the three checks matters: the first finds no grant, the second records one, and
    // the third still finds it after the trust is gone.
    EXPECT_FALSE(check(false).accessibilityGrantedBefore) << "never allowed";
    const SetupFacts allowed = check(true);
    EXPECT_TRUE(allowed.accessibilityTrusted);
    EXPECT_TRUE(allowed.accessibilityGrantedBefore);
    const SetupFacts lost = check(false);
    EXPECT_FALSE(lost.accessibilityTrusted) << "the passed-in fact stays as it was";
    EXPECT_TRUE(lost.accessibilityGrantedBefore);

    // A second memory on the same store and key stands for a new launch, so the grant has to come
    // from the store and not from the first object.
    AccessibilityGrantMemory relaunched(store, QStringLiteral("granted"));
    EXPECT_TRUE(relaunched.grantedBefore()) << "kept in the settings";
    // The fixture's probe was built without a grant memory, so even trust that is present now does
    // not set the field.
    EXPECT_FALSE(probe(true).accessibilityGrantedBefore) << "a probe without a memory never claims it";
}

TEST_F(SystemPreflightProbeTest, ASystemThatCannotBeReadGivesOnlyTheReason)
{
    system.setUnreadable(QStringLiteral("The state is not a JSON object."));
    MemoryDefaultsStore store;
    AccessibilityGrantMemory grants(store, QStringLiteral("granted"));
    // Without this grant the field would be false anyway, and the comparison below could not show
    // that it is left out.
    grants.note(true);
    SystemPreflightProbe remembering(runner, system, {}, &grants);

    const SetupFacts facts = runSync(scheduler, remembering.facts(false, std::nullopt));

    // The other fields keep their default values, so a reader of the facts finds the reason and no
    // half-filled picture of the Mac.
    SetupFacts expected;
    expected.unreadableReason = QStringLiteral("The state is not a JSON object.");
    EXPECT_EQ(facts, expected) << "not even a grant from before";
    // The unreadable system ends the probe before a command is started.
    EXPECT_TRUE(runner.commands().isEmpty());
}

TEST(SystemPreflightProbeTiming, TheXcodeVersionIsReadWhileSimctlIsFoundAndListed)
{
    ManualScheduler scheduler;
    PausingRunner runner(scheduler);
    FakeSystemInfo system{{15, 3, 1}};
    SystemPreflightProbe prober(runner, system);

    const SetupFacts facts = runSync(scheduler, prober.facts(true, false));

    EXPECT_EQ(facts, (SetupFacts{true, 15, 3, QStringLiteral("Xcode 16.2"), true, 2, true, false}));
    // The version and the lookup start together at 0, and the list waits for the lookup's result
    // and starts at 1. The end is therefore at 2, where three commands in a row would end at 3.
    EXPECT_EQ(runner.starts, (QStringList{"-version at 0", "--find at 0", "simctl at 1"}));
    EXPECT_EQ(runner.seconds(), 2) << "two commands' time, not three";
}

} // namespace
} // namespace sandlark
