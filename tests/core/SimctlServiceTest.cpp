/*
 * Drives SimctlService against a scripted command runner, so no process is started, and checks
 * which commands it issues and how it turns their results into values or errors. A test queues
 * replies on the runner, runs the service's coroutine to its end through runSync and the manual
 * scheduler, then looks at the outcome and the recorded commands. The operations() table lets one
 * loop put the same rule to many service calls. Replies must be queued before the call that
 * consumes them, in the order the commands will run.
 */
#include "core/SimctlService.h"

#include "core/SimulatorDeviceParser.h"
#include "support/QtPrinting.h"
#include "support/RunSync.h"
#include "support/ScriptedCommandRunner.h"

#include <gtest/gtest.h>

#include <functional>

using namespace sandlark;
using sandlark::testing::runSync;
using sandlark::testing::ScriptedCommandRunner;

namespace {

const QString commandFailedRecovery =
    QStringLiteral("Make sure Xcode is installed, Command Line Tools are selected, and an iOS runtime is available.");

// Only the state varies, because boot() decides by it whether to run a command. The fixed UDID-7
// is the identifier that the expected commands carry too.
SimulatorDevice device(QString state) {
    return SimulatorDevice{QStringLiteral("UDID-7"),
                           QStringLiteral("iPhone 16"),
                           std::move(state),
                           QStringLiteral("com.apple.CoreSimulator.SimRuntime.iOS-18-2"),
                           std::nullopt,
                           true};
}

class SimctlServiceTest : public ::testing::Test {
protected:
    // Returns once the task has finished. A failure inside the task comes out here as an ordinary
    // exception, which failure() and the catch blocks further down rely on.
    template <typename T> T run(Task<T> task) { return runSync(scheduler, std::move(task)); }

    // Runs the operation and returns the SimulatorControlError it fails with.
    SimulatorControlError failure(const std::function<Task<void>()>& operation) {
        try {
            run(operation());
        } catch (const SimulatorControlError& error) {
            return error;
        }
        ADD_FAILURE() << "the operation did not fail with a SimulatorControlError";
        // Reached only when nothing was thrown. ADD_FAILURE marks the test as failed without
        // leaving the function, so a value still has to be returned.
        return SimulatorControlError::parseFailed({});
    }

    // Members are built in the order declared and destroyed in reverse. The service is constructed
    // from the other three, so it has to stay last.
    ManualScheduler scheduler;
    ScriptedCommandRunner runner;
    const SimctlCommandBuilder builder{QStringLiteral("/usr/bin/xcrun"), QStringLiteral("/usr/bin/open")};
    SimctlService service{runner, builder, scheduler};
};

// Lists the devices and drops them, for tests that look only at the failure.
Task<void> listDevices(SimctlService* service) {
    // Awaiting the list here gives the listing the same Task<void> shape as the other operations,
    // so that it fits both the table and failure().
    const QList<SimulatorDevice> devices = co_await service->availableIOSDevices();
    (void)devices;
}

// Pairs a call with the single command it should lead to. The service is passed in rather than
// captured, so a test can give each row a fresh service and runner.
struct Operation {
    const char* name;
    std::function<Task<void>(SimctlService&)> call;
    ProcessCommand command;
};

// The expected commands come from the builder that the services use as well, so the rows show that
// the service picks the right command and hands its values over intact; they do not pin how the
// arguments are spelled. The startRoute row expects no update spacing, since the call gives only a
// route and a speed.
QList<Operation> operations(const SimctlCommandBuilder& builder) {
    const QString id = QStringLiteral("UDID-7");
    return {
        {"availableIOSDevices", [](SimctlService& s) { return listDevices(&s); }, builder.listAvailableDevices()},
        {"boot", [](SimctlService& s) { return s.boot(device("Shutdown")); }, builder.boot(id)},
        {"waitUntilBooted", [id](SimctlService& s) { return s.waitUntilBooted(id); }, builder.bootStatus(id)},
        {"launchSimulator", [id](SimctlService& s) { return s.launchSimulator(id); }, builder.launchSimulator(id)},
        {"openURL", [id](SimctlService& s) { return s.openURL(id, QStringLiteral("https://example.com/a b")); },
         builder.openURL(id, QStringLiteral("https://example.com/a b"))},
        {"setLocation",
         [id](SimctlService& s) {
             return s.setLocation(id, Coordinate{37.7749, -122.4194});
         },
         builder.setLocation(id, Coordinate{37.7749, -122.4194})},
        {"clearLocation", [id](SimctlService& s) { return s.clearLocation(id); }, builder.clearLocation(id)},
        {"startRoute", [id](SimctlService& s) { return s.startRoute(id, Route{{{1, 2}, {3, 4}}}, 1.4); },
         builder.startRoute(id, Route{{{1, 2}, {3, 4}}}, 1.4, std::nullopt)},
        {"addRootCertificate",
         [id](SimctlService& s) { return s.addRootCertificate(id, QStringLiteral("/tmp/root CA.pem")); },
         builder.addRootCertificate(id, QStringLiteral("/tmp/root CA.pem"))},
        {"resetLocationPermission",
         [id](SimctlService& s) { return s.resetLocationPermission(id, QStringLiteral("com.apple.mobilesafari")); },
         builder.resetLocationPermission(id, QStringLiteral("com.apple.mobilesafari"))},
    };
}

} // namespace

TEST_F(SimctlServiceTest, EveryOperationRunsItsOneCommandAndSucceedsOnStatusZero) {
    for (const Operation& operation : operations(builder)) {
        ScriptedCommandRunner script;
        SimctlService subject(script, builder, scheduler);
        // The reply must hold a device for the sake of the listing: an empty list would make it
        // run a second command and break the one-command check.
        script.willReturn(0, R"({"devices":{"com.apple.CoreSimulator.SimRuntime.iOS-18-2":[
            {"udid":"A","name":"iPhone 16","state":"Shutdown"}]}})",
                          "warnings are not failures");
        EXPECT_NO_THROW(run(operation.call(subject))) << operation.name;
        EXPECT_EQ(script.commands(), QList<ProcessCommand>{operation.command}) << operation.name;
    }
}

TEST_F(SimctlServiceTest, EveryOperationFailsWithCommandFailedOnAnotherStatus) {
    for (const Operation& operation : operations(builder)) {
        ScriptedCommandRunner script;
        SimctlService subject(script, builder, scheduler);
        // The white space around standard error is trimmed, its inner line break stays, and
        // standard output is ignored. The text must not contain "booted" or "booting", or boot()
        // would take the failure for a success.
        script.willReturn(72, "ignored", "  An error was encountered.\nUnable to proceed.\n ");
        const SimulatorControlError error = failure([&] { return operation.call(subject); });
        EXPECT_EQ(error, SimulatorControlError::commandFailed(operation.command.displayString(), 72,
                                                              "An error was encountered.\nUnable to proceed."))
            << operation.name;
        EXPECT_EQ(error.description(), operation.command.displayString() +
                                           " failed with exit code 72. An error was encountered.\nUnable to proceed.")
            << operation.name;
        EXPECT_EQ(error.recoverySuggestion(), commandFailedRecovery) << operation.name;
        // This holds for the listing too: a JSON listing that fails is not tried again as text.
        EXPECT_EQ(script.commands().size(), 1) << operation.name;
    }
}

TEST_F(SimctlServiceTest, TheMessageComesFromStandardErrorThenStandardOutputWhenErrorIsNotText) {
    // Standard output is consulted when standard error is not valid UTF-8, not when it is merely
    // empty. So status 2 with "Here is why" on output yields no detail, while the bytes ff fe in
    // the error of status 3 bring in "output text", trimmed. If neither stream can be decoded, the
    // no-detail sentence is used.
    const struct {
        const char* name;
        qint32 status;
        QByteArray standardOutput;
        QByteArray standardError;
        const char* description;
    } cases[] = {
        {"white space only", 1, "", " \n\t\r\n ", "failed with exit code 1. No error detail was returned."},
        {"empty error, text on output", 2, "Here is why", "", "failed with exit code 2. No error detail was returned."},
        {"error not UTF-8", 3, "\n output text \n", "\xff\xfe err", "failed with exit code 3. output text"},
        {"error cut inside a character", 4, "from output", "abc\xe2\x82", "failed with exit code 4. from output"},
        {"neither is UTF-8", 5, "\xc0\xaf", "\xff", "failed with exit code 5. No error detail was returned."},
        {"non-ASCII text", 6, "", "Gerät “X” nicht gefunden\n", "failed with exit code 6. Gerät “X” nicht gefunden"},
        {"negative status", -1, "", "bad", "failed with exit code -1. bad"},
        {"signal number", 9, "", "", "failed with exit code 9. No error detail was returned."},
    };
    const QString prefix = builder.clearLocation("UDID-7").displayString() + QLatin1Char(' ');
    for (const auto& c : cases) {
        runner.willReturn(c.status, c.standardOutput, c.standardError);
        const SimulatorControlError error = failure([&] { return service.clearLocation("UDID-7"); });
        EXPECT_EQ(error.kind(), SimulatorControlError::Kind::commandFailed) << c.name;
        EXPECT_EQ(error.status(), c.status) << c.name;
        EXPECT_EQ(error.description(), prefix + QString::fromUtf8(c.description)) << c.name;
    }
}

TEST_F(SimctlServiceTest, BootOfABootedDeviceRunsNothing) {
    // No reply is scripted, because a device in the state Booted must return before the runner is
    // reached.
    run(service.boot(device("Booted")));
    EXPECT_TRUE(runner.commands().isEmpty());
}

TEST_F(SimctlServiceTest, BootToleratesOnlyFailuresThatSayBootedOrBootingInAnyCase) {
    // The match is a substring test that ignores case, so "xBootedx" passes. The bare word "boot"
    // is not enough: the Shutting Down message contains it and still fails. A device may have
    // started since it was listed, which makes a failure of the tolerated kind harmless.
    const struct {
        const char* standardError;
        bool tolerated;
    } cases[] = {
        {"Unable to boot device in current state: Booted", true},
        {"state: BOOTED", true},
        {"already booted", true},
        {"xBootedx", true},
        {"Unable to boot device in current state: Booting", true},
        {"state: BOOTING", true},
        {"Unable to boot device in current state: Shutting Down", false},
        {"", false},
        {"Invalid device: UDID-7", false},
    };
    for (const auto& c : cases) {
        runner.willReturn(149, "", c.standardError);
        if (c.tolerated) {
            EXPECT_NO_THROW(run(service.boot(device("Shutdown")))) << c.standardError;
        } else {
            const SimulatorControlError error = failure([&] { return service.boot(device("Shutdown")); });
            EXPECT_EQ(error, SimulatorControlError::commandFailed("/usr/bin/xcrun simctl boot UDID-7", 149,
                                                                  QString::fromUtf8(c.standardError)))
                << c.standardError;
        }
    }
    // A state other than exactly "Booted" is not booted: the command runs.
    runner.willReturn(0);
    run(service.boot(device("booted")));
    // Nine table rows and the call above make ten commands, so the lower-case state did reach the
    // runner.
    EXPECT_EQ(runner.commands().size(), std::size(cases) + 1);
}

TEST_F(SimctlServiceTest, AvailableDevicesAreTheParsersList) {
    const QByteArray json = R"({"devices":{"com.apple.CoreSimulator.SimRuntime.iOS-18-2":[
        {"udid":"B","name":"iPhone 16","state":"Shutdown"},{"udid":"A","name":"iPad Air","state":"Booted"}]}})";
    runner.willReturn(0, json);
    const QList<SimulatorDevice> devices = run(service.availableIOSDevices());
    EXPECT_EQ(devices, SimulatorDeviceParser::availableIOSDevices(json));
    ASSERT_EQ(devices.size(), 2);
    // A stands second in the JSON but is booted, so it comes out first.
    EXPECT_EQ(devices[0].udid, "A");
}

TEST_F(SimctlServiceTest, AnEmptyJsonListIsReadAgainFromTheTextListing) {
    const QByteArray emptyJson = R"({"devices":{"com.apple.CoreSimulator.SimRuntime.iOS-18-2":[]}})";
    const QByteArray text = "== Devices ==\n-- iOS 18.2 --\n"
                            "    iPhone 16 (B1B2C3D4-0001-4000-8000-000000000002) (Shutdown) \n"
                            "    iPad Air (A1B2C3D4-0001-4000-8000-000000000001) (Booted) \n"
                            "-- watchOS 11.2 --\n    Apple Watch (C1B2C3D4-0001-4000-8000-000000000003) (Shutdown)\n";
    // The text listing is used only if it yields devices. When it lists none or exits with status
    // 1, the call still succeeds with the empty result and the flag stays false. The first row
    // expects two of the three listed devices because the watchOS section is left out.
    const struct {
        const char* name;
        ProcessResult textListing;
        qsizetype devices;
        bool fromText;
    } cases[] = {
        {"text lists devices", {0, text, {}}, 2, true},
        {"text lists none either", {0, "== Devices ==\n-- iOS 18.2 --\n", {}}, 0, false},
        {"text listing fails", {1, {}, "no"}, 0, false},
    };
    for (const auto& c : cases) {
        ScriptedCommandRunner script;
        SimctlService subject(script, builder, scheduler);
        // The first reply answers the JSON listing and the second the text listing, so swapping
        // them would change what is tested.
        script.willReturn(0, emptyJson).willReturn(c.textListing);
        const QList<SimulatorDevice> devices = run(subject.availableIOSDevices());
        EXPECT_EQ(devices.size(), c.devices) << c.name;
        EXPECT_EQ(subject.lastListReadFromText(), c.fromText) << c.name;
        EXPECT_EQ(script.commands(),
                  (QList<ProcessCommand>{builder.listAvailableDevices(), builder.listAvailableDevicesAsText()}))
            << c.name;
        if (c.fromText) {
            EXPECT_EQ(devices[0].name, "iPad Air") << "booted first, as in the JSON list";
            // The text holds only the heading "iOS 18.2", so the identifier has to be rebuilt from
            // it to match the form the JSON list uses.
            EXPECT_EQ(devices[0].runtimeIdentifier, "com.apple.CoreSimulator.SimRuntime.iOS-18-2");
            EXPECT_EQ(devices[1].udid, "B1B2C3D4-0001-4000-8000-000000000002");
        }
    }
}

TEST_F(SimctlServiceTest, AnUnreadableListFailsWithParseFailedCarryingTheOutput) {
    const QByteArray notText = "\xff{\"devices\":";
    // Output that is not UTF-8 cannot be quoted as text, so the error carries the parser's
    // description in its place. Calling the parser directly supplies the expected wording without
    // fixing it here.
    QString parserDescription;
    try {
        (void)SimulatorDeviceParser::availableIOSDevices(notText);
    } catch (const SimulatorDeviceParseError& error) {
        parserDescription = error.description();
    }
    // Stops the test if the parser accepted the bytes, since the last row would then have no
    // description to compare with.
    ASSERT_FALSE(parserDescription.isEmpty());
    // Unlike the message of a failed command, the output is carried untrimmed: "  not JSON\n"
    // keeps its leading spaces and its line break.
    const struct {
        const char* name;
        QByteArray standardOutput;
        QString detail;
    } cases[] = {
        {"empty object", "{}", "{}"},
        {"untrimmed text", "  not JSON\n", "  not JSON\n"},
        {"nothing", "", ""},
        {"not UTF-8", notText, parserDescription},
    };
    for (const auto& c : cases) {
        runner.willReturn(0, c.standardOutput);
        const SimulatorControlError error = failure([&] { return listDevices(&service); });
        EXPECT_EQ(error, SimulatorControlError::parseFailed(c.detail)) << c.name;
        EXPECT_EQ(error.description(), "Could not read Simulator devices. " + c.detail) << c.name;
        EXPECT_EQ(error.recoverySuggestion(), "Open Simulator from Xcode, then refresh devices.") << c.name;
    }
}

TEST_F(SimctlServiceTest, ALaunchFailurePassesThroughUnwrapped) {
    const LaunchError launchError(QStringLiteral("/usr/bin/xcrun"), QStringLiteral("No such file or directory"));
    // boot() is among these rows: its tolerance applies to what a finished command reports, not to
    // a program that could not be started.
    for (const Operation& operation : operations(builder)) {
        ScriptedCommandRunner script;
        SimctlService subject(script, builder, scheduler);
        script.willThrow(launchError);
        try {
            run(operation.call(subject));
            ADD_FAILURE() << operation.name << " did not fail";
        } catch (const LaunchError& error) {
            EXPECT_EQ(error, launchError) << operation.name;
        } catch (...) {
            // Catching everything else keeps the loop going, so the remaining operations are still
            // checked.
            ADD_FAILURE() << operation.name << " failed with another error";
        }
    }
}

TEST(SimulatorControlError, EqualOnlyWithTheSameCaseAndPayload) {
    using E = SimulatorControlError;
    EXPECT_EQ(E::commandFailed("c", 1, "m"), E::commandFailed("c", 1, "m"));
    EXPECT_NE(E::commandFailed("c", 1, "m"), E::commandFailed("c", 1, "other"));
    EXPECT_NE(E::commandFailed("c", 1, "m"), E::commandFailed("c", 2, "m"));
    EXPECT_NE(E::commandFailed("c", 1, "m"), E::commandFailed("d", 1, "m"));
    EXPECT_EQ(E::parseFailed("x"), E::parseFailed("x"));
    EXPECT_NE(E::parseFailed("x"), E::parseFailed("y"));
    // Empty payloads on both sides leave the kind as the telling difference.
    EXPECT_NE(E::parseFailed(""), E::commandFailed("", 0, ""));
}
