/*
 * Checks two pure path computations: the command that starts the window program, and where the
 * command-line client looks for that program. Both depend on whether a path has the shape of an
 * app bundle, so macOS paths can be checked on any system and nothing is started.
 */
#include "control/WindowLaunch.h"

#include <gtest/gtest.h>

namespace sandlark {
namespace {

TEST(WindowLaunchTest, OpensABundledWindowThroughLaunchServicesAndAnyOtherDirectly)
{
    const QStringList window{QStringLiteral("--host")};
    struct Case {
        QString executable;
        std::optional<QString> socket;
        WindowLaunch expected;
    };
    // Only a path of the form X.app/Contents/MacOS/program goes through open. There the socket
    // travels as --env ahead of --args, because what follows --args belongs to the window program.
    // A direct launch has the same arguments with or without a socket.
    const Case cases[] = {
        {"/home/dev/sandlark/build/src/ui/sandlark",
         std::nullopt,
         {"/home/dev/sandlark/build/src/ui/sandlark", window}},
        {"/home/dev/sandlark/build/src/ui/sandlark", "/tmp/s", {"/home/dev/sandlark/build/src/ui/sandlark", window}},
        {"/Applications/Sandlark.app/Contents/MacOS/Sandlark",
         std::nullopt,
         {"/usr/bin/open", {"-a", "/Applications/Sandlark.app", "--args", "--host"}}},
        {"/Users/dev/My Tools.app/Contents/MacOS/Sandlark",
         "/Users/dev/s",
         {"/usr/bin/open",
          {"-a", "/Users/dev/My Tools.app", "--env", "SANDLARK_CONTROL_SOCKET=/Users/dev/s", "--args", "--host"}}},
        // A helper deeper inside a bundle is not the bundle's own program.
        {"/Applications/Sandlark.app/Contents/MacOS/tools/sandlark",
         std::nullopt,
         {"/Applications/Sandlark.app/Contents/MacOS/tools/sandlark", window}},
    };
    for (const Case& testCase : cases) {
        const WindowLaunch launch = WindowLaunch::forExecutable(testCase.executable, window, testCase.socket);
        EXPECT_EQ(launch.program, testCase.expected.program) << testCase.executable.toStdString();
        EXPECT_EQ(launch.arguments, testCase.expected.arguments) << testCase.executable.toStdString();
    }
}

} // namespace
} // namespace sandlark

namespace sandlark {
namespace {

TEST(WindowLaunchTest, TheCommandFindsTheWindowProgramBesideItOrInItsBundle)
{
    // Outside a bundle the window program is "sandlark" in the client's own folder. A client in
    // Contents/Helpers leads to Contents/MacOS/Sandlark of the same bundle, with a capital S.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/dev/sandlark/build/src/ui/sandlark-cli", "/home/dev/sandlark/build/src/ui/sandlark"},
        {"/Applications/Sandlark.app/Contents/Helpers/sandlark", "/Applications/Sandlark.app/Contents/MacOS/Sandlark"},
        {"/Users/dev/My Tools.app/Contents/Helpers/sandlark", "/Users/dev/My Tools.app/Contents/MacOS/Sandlark"},
    };
    for (const auto& [client, window] : cases)
        EXPECT_EQ(windowProgramBeside(QString::fromUtf8(client)).toStdString(), window);
}

} // namespace
} // namespace sandlark
