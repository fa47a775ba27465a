/*
 * Pins the command lines that SimctlCommandBuilder produces, without running anything. A table
 * pairs built ProcessCommands with a program path and an argument list spelled out by hand, and
 * one loop compares them part by part. Smaller tests then cover how a command is to be ended, its
 * one-line display form, and that the program paths given to the constructor come back untouched.
 * The table and most of the tests share one constant builder, and no test depends on another
 * having run.
 */
#include "core/SimctlCommandBuilder.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace sandlark;

namespace {
// The two paths differ so that a command built for the wrong program fails the executable check.
const SimctlCommandBuilder builder(QStringLiteral("/usr/bin/xcrun"), QStringLiteral("/usr/bin/open"));
} // namespace

TEST(SimctlCommandBuilder, BuildsEveryCommandLineArgumentByArgument) {
    const QString xcrun = QStringLiteral("/usr/bin/xcrun");
    const QString open = QStringLiteral("/usr/bin/open");
    // Numbers carry at least one decimal: 10 becomes 10.0, while 37.8 stays as it is. The tiny
    // -0.000000001 is rounded to zero but keeps its sign, giving -0.0. Route options stand before
    // the coordinates, and a missing speed or spacing leaves its option out altogether.
    const struct {
        const char* name;
        ProcessCommand command;
        QString program;
        QStringList arguments;
    } cases[] = {
        {"list", builder.listAvailableDevices(), xcrun, {"simctl", "list", "-j", "devices", "available"}},
        {"boot", builder.boot("ABC"), xcrun, {"simctl", "boot", "ABC"}},
        {"bootstatus", builder.bootStatus("ABC"), xcrun, {"simctl", "bootstatus", "ABC", "-b"}},
        {"launch", builder.launchSimulator("ABC"), open, {"-a", "Simulator", "--args", "-CurrentDeviceUDID", "ABC"}},
        {"openurl",
         builder.openURL("ABC", "https://Example.COM/a b?q=%41#x"),
         xcrun,
         {"simctl", "openurl", "ABC", "https://Example.COM/a b?q=%41#x"}},
        {"location set",
         builder.setLocation("ABC", {37.7749, -122.4194}),
         xcrun,
         {"simctl", "location", "ABC", "set", "37.7749,-122.4194"}},
        {"location set whole",
         builder.setLocation("ABC", {10, 0}),
         xcrun,
         {"simctl", "location", "ABC", "set", "10.0,0.0"}},
        {"location set rounds",
         builder.setLocation("ABC", {1.5, -0.000000001}),
         xcrun,
         {"simctl", "location", "ABC", "set", "1.5,-0.0"}},
        {"location clear", builder.clearLocation("ABC"), xcrun, {"simctl", "location", "ABC", "clear"}},
        {"route with speed",
         builder.startRoute("ABC", Route{{{37.7749, -122.4194}, {37.8, -122.4}}}, 1.4, std::nullopt),
         xcrun,
         {"simctl", "location", "ABC", "start", "--speed=1.4", "37.7749,-122.4194", "37.8,-122.4"}},
        {"route with speed and distance",
         builder.startRoute("ABC", Route{{{1, 2}, {3, 4}}}, 14, RouteUpdateSpacing::distance(25)),
         xcrun,
         {"simctl", "location", "ABC", "start", "--speed=14.0", "--distance=25.0", "1.0,2.0", "3.0,4.0"}},
        {"route with interval only",
         builder.startRoute("ABC", Route{{{1, 2}, {-3.5, 4}, {5, -6}}}, std::nullopt, RouteUpdateSpacing::interval(0.5)),
         xcrun,
         {"simctl", "location", "ABC", "start", "--interval=0.5", "1.0,2.0", "-3.5,4.0", "5.0,-6.0"}},
        {"spaces stay one argument", builder.boot("My Device  1"), xcrun, {"simctl", "boot", "My Device  1"}},
        {"screenshot",
         builder.screenshot("ABC", "/tmp/Sandlark Captures/a b.png"),
         xcrun,
         {"simctl", "io", "ABC", "screenshot", "--type=png", "/tmp/Sandlark Captures/a b.png"}},
        {"record", builder.recordVideo("ABC", "/tmp/a.mp4"), xcrun,
         {"simctl", "io", "ABC", "recordVideo", "--codec=h264", "/tmp/a.mp4"}},
        {"status bar",
         builder.overrideStatusBar("ABC"),
         xcrun,
         {"simctl", "status_bar", "ABC", "override", "--time", "9:41", "--dataNetwork", "wifi", "--wifiMode", "active",
          "--wifiBars", "3", "--cellularMode", "active", "--cellularBars", "4", "--batteryState", "charged",
          "--batteryLevel", "100"}},
        {"status bar clear", builder.clearStatusBar("ABC"), xcrun, {"simctl", "status_bar", "ABC", "clear"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.command.executableURL, QUrl::fromLocalFile(c.program)) << c.name;
        EXPECT_TRUE(c.command.executableURL.isLocalFile()) << c.name;
        // Comparing lists rather than joined text catches a wrong split: "My Device  1" must stay
        // one argument with both its spaces, and the URL must keep its capitals, its space and its
        // %41.
        EXPECT_EQ(c.command.arguments, c.arguments) << c.name;
    }
}

// simctl finishes writing a video when it is interrupted, so a recording ended by plain
// termination could leave a file that does not play.
TEST(SimctlCommandBuilder, OnlyARecordingAsksToBeInterrupted) {
    EXPECT_EQ(builder.recordVideo("ABC", "/tmp/a.mp4").ending, ProcessCommand::Ending::interrupt);
    EXPECT_EQ(builder.screenshot("ABC", "/tmp/a.png").ending, ProcessCommand::Ending::terminate);
    EXPECT_EQ(builder.boot("ABC").ending, ProcessCommand::Ending::terminate);
}

TEST(SimctlCommandBuilder, DisplayStringOfBoot) {
    EXPECT_EQ(builder.boot("ABC").displayString(), "/usr/bin/xcrun simctl boot ABC");
}

TEST(SimctlCommandBuilder, UsesTheGivenPathsUnchanged) {
    const SimctlCommandBuilder other(QStringLiteral("/opt/dev tools/xcrun"), QStringLiteral("/tmp/bin/open"));
    EXPECT_EQ(other.listAvailableDevices().executableURL.toLocalFile(), "/opt/dev tools/xcrun");
    EXPECT_EQ(other.launchSimulator("X").executableURL.toLocalFile(), "/tmp/bin/open");
    // The display string joins the parts with plain spaces and adds no quotes, so the space inside
    // the program path looks like any other here. Only executableURL and arguments keep the
    // boundaries.
    EXPECT_EQ(other.clearLocation("X").displayString(), "/opt/dev tools/xcrun simctl location X clear");
}
