/*
 * Checks how a failed command is put into words: a short sentence, a full description and a piece
 * of recovery advice. The errors are built directly from an argument list, a message and a status,
 * with no command run. The arguments tell which action failed and on which device, while the
 * message decides whether specific advice fits or the general one is given. The cleaning of a raw
 * message into a one-line reason is tested last, on its own.
 */
#include "core/SimulatorControlError.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

namespace sandlark::testing {
namespace {

const QString udid = QStringLiteral("A1B2C3D4-0000-0000-0000-000000000005");
// Ends with a line break: the real reason starts on the next line, and the short forms are
// expected to drop this part.
const QString preamble =
    QStringLiteral("An error was encountered processing the command (domain=com.apple.CoreSimulator.SimError, code=405):\n");

// The arguments go in twice: joined into the command text that the description shows, and as a
// list. The program is xcrun even for the Simulator app case, so only the arguments set that case
// apart from the others.
SimulatorControlError failed(const QStringList& arguments, const QString& message, qint32 status = 164)
{
    return SimulatorControlError::commandFailed(QStringLiteral("/usr/bin/xcrun ") + arguments.join(QLatin1Char(' ')),
                                                status, message, arguments);
}

QStringList simctl(const QStringList& rest)
{
    return QStringList{QStringLiteral("simctl")} + rest;
}

struct PlainCase {
    const char* name;
    QStringList arguments;
    QString message;
    // Holds the whole expected plain sentence, not an exit status.
    QString status;
    // A phrase of the action that fits the message; empty when the tool's message is not one it knows.
    QString recoveryMentions;
};

TEST(SimulatorControlErrorTest, AFailedCommandSaysWhatFailedAndWhyWithTheActionThatFitsTheMessage)
{
    // A full stop is added only where one is missing: "Shutdown" gets one, while "No devices are
    // booted." gets no second. The line break and tab in "Something else\r\n\tbroke" shrink to one
    // space. With no message, the exit status stands in for the reason. The list command concerns
    // no single device, so its sentence leaves the name out.
    const QList<PlainCase> cases{
        {"device gone from disk", simctl({"boot", udid}),
         QStringLiteral("Unable to boot device because it cannot be located on disk."),
         QStringLiteral("Couldn't boot iPhone 16: Unable to boot device because it cannot be located on disk."),
         QStringLiteral("choose another device")},
        {"not booted", simctl({"location", udid, "set", "1,2"}),
         preamble + QStringLiteral("Unable to lookup in current state: Shutdown"),
         QStringLiteral("Couldn't set the location of iPhone 16: Unable to lookup in current state: Shutdown."),
         QStringLiteral("click Start Workspace to boot it")},
        {"clear, not booted", simctl({"location", udid, "clear"}),
         preamble + QStringLiteral("Unable to lookup in current state: Shutdown\n"),
         QStringLiteral("Couldn't clear the location of iPhone 16: Unable to lookup in current state: Shutdown."),
         QStringLiteral("click Start Workspace to boot it")},
        {"no booted device", simctl({"openurl", udid, "https://example.com"}), QStringLiteral("No devices are booted."),
         QStringLiteral("Couldn't open the page on iPhone 16: No devices are booted."),
         QStringLiteral("click Start Workspace")},
        {"unsupported runtime", simctl({"boot", udid}),
         QStringLiteral("The device runtime is not supported on this version of Xcode"),
         QStringLiteral("Couldn't boot iPhone 16: The device runtime is not supported on this version of Xcode."),
         QStringLiteral("Xcode > Settings > Components")},
        {"no space", simctl({"boot", udid}), QStringLiteral("Failed to create data volume: No space left on device"),
         QStringLiteral("Couldn't boot iPhone 16: Failed to create data volume: No space left on device."),
         QStringLiteral("Free some disk space")},
        {"invalid device", simctl({"bootstatus", udid, "-b"}),
         QStringLiteral("Invalid device or device pair: ") + udid,
         QStringLiteral("Couldn't wait for iPhone 16 to boot: Invalid device or device pair: ") + udid +
             QStringLiteral("."),
         QStringLiteral("click Refresh")},
        {"licence", simctl({"list", "-j", "devices", "available"}),
         QStringLiteral("You have not agreed to the Xcode license agreements. Please run 'sudo xcodebuild -license'"),
         QStringLiteral("Couldn't list the simulators: You have not agreed to the Xcode license agreements. Please "
                        "run 'sudo xcodebuild -license'."),
         QStringLiteral("agree to its license")},
        {"a route", simctl({"location", udid, "start", "--speed=1.4", "-"}), QStringLiteral("Something else\r\n\tbroke"),
         QStringLiteral("Couldn't start the route on iPhone 16: Something else broke."), QString()},
        {"no message", simctl({"boot", udid}), QString(),
         QStringLiteral("Couldn't boot iPhone 16: the tool stopped with status 164 and gave no reason."), QString()},
        {"the Simulator app", {"-a", "Simulator", "--args", "-CurrentDeviceUDID", udid},
         QStringLiteral("Unable to find application named 'Simulator'"),
         QStringLiteral("Couldn't open Simulator on iPhone 16: Unable to find application named 'Simulator'."),
         QString()},
    };
    for (const PlainCase& item : cases) {
        const SimulatorControlError error = failed(item.arguments, item.message);
        EXPECT_EQ(error.plainDescription(QStringLiteral("iPhone 16")), item.status) << item.name;
        const std::optional<QString> known = error.knownRecovery();
        if (item.recoveryMentions.isEmpty()) {
            EXPECT_EQ(known, std::nullopt) << item.name;
            // Without specific advice, recoverySuggestion() falls back to the general text instead
            // of being empty.
            EXPECT_TRUE(error.recoverySuggestion()->startsWith(QStringLiteral("Make sure Xcode is installed")))
                << item.name;
        } else {
            // ASSERT leaves the test here, because the lines below dereference the optional.
            ASSERT_TRUE(known.has_value()) << item.name;
            EXPECT_TRUE(known->contains(item.recoveryMentions)) << item.name << " " << known->toStdString();
            EXPECT_EQ(error.recoverySuggestion(), known) << item.name;
            // Shown whole on the recovery line.
            EXPECT_LE(known->size(), 120) << item.name;
        }
        // The whole story stays in the description: the command, its status and the message.
        EXPECT_TRUE(error.description().startsWith(QStringLiteral("/usr/bin/xcrun "))) << item.name;
        EXPECT_TRUE(error.description().contains(QStringLiteral("exit code 164"))) << item.name;
        // The description keeps inner line breaks as the tool wrote them, so the route message is
        // found with its \r\n\t intact. Trimming the expected text allows for the line break that
        // ends the message of the clear case.
        EXPECT_TRUE(error.description().contains(item.message.trimmed())) << item.name;
    }
}

TEST(SimulatorControlErrorTest, TheDeviceIsNamedByItsIdentifierWhenItsNameIsNotKnown)
{
    const SimulatorControlError error = failed(simctl({"boot", udid}), QStringLiteral("Nope"));
    // The identifier is found among the arguments and replaces an empty name in the sentence. A
    // list command has none, which gives nullopt rather than an empty string.
    EXPECT_EQ(error.deviceID(), udid);
    EXPECT_EQ(error.plainDescription(QString()), QStringLiteral("Couldn't boot ") + udid + QStringLiteral(": Nope."));
    EXPECT_EQ(failed(simctl({"list", "-j"}), QStringLiteral("x")).deviceID(), std::nullopt);
}

TEST(SimulatorControlErrorTest, AReasonIsOneLineOfPlainText)
{
    // The preamble goes, runs of white space shrink to one space and the ends are trimmed. Of the
    // colour sequence only the escape character is removed, which leaves the printable "[31m"
    // behind.
    EXPECT_EQ(oneLineReason(preamble + QStringLiteral("  Unable to boot\n\n  because \x1b[31mreasons  \n")),
              QStringLiteral("Unable to boot because [31mreasons."));
    EXPECT_EQ(oneLineReason(QStringLiteral("Done!")), QStringLiteral("Done!"));
    // An empty message stays empty instead of turning into a lone full stop.
    EXPECT_EQ(oneLineReason(QString()), QString());
}

} // namespace
} // namespace sandlark::testing
