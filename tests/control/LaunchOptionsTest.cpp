/*
 * Feeds argument lists to LaunchOptions::parse and checks the options that come out. Accepted
 * lists must leave errors empty and set exactly the expected fields, while refused ones need only
 * report some error. The default platform depends on the system the tests are built for, so rows
 * that name no platform compare with defaultPlatform().
 */
#include "control/LaunchOptions.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

namespace sandlark {
namespace {

using Platform = LaunchOptions::Platform;

TEST(LaunchOptions, ChoosesThePlatformAndTheScreenshot)
{
    const struct {
        QStringList arguments;
        Platform platform;
        QString state;
        std::optional<QString> screenshot;
        // The two flags default to false, so a row names them only when its arguments turn one on.
        bool running = false;
        bool workspace = false;
    } cases[] = {
        {{}, LaunchOptions::defaultPlatform(), {}, std::nullopt},
        {{"--host"}, Platform::host, {}, std::nullopt},
        {{"--simulated-mac"}, Platform::simulatedMac, {}, std::nullopt},
        {{"--simulated-mac=/tmp/mac.json"}, Platform::simulatedMac, "/tmp/mac.json", std::nullopt},
        {{"--simulated-mac", "--host"}, Platform::host, {}, std::nullopt},
        {{"--screenshot", "out.png"}, LaunchOptions::defaultPlatform(), {}, QString("out.png")},
        {{"--host", "--screenshot=shot.png"}, Platform::host, {}, QString("shot.png")},
        {{"--screenshot", "run.png", "--screenshot-running"}, LaunchOptions::defaultPlatform(), {}, QString("run.png"),
         true},
        {{"--screenshot", "all.png", "--screenshot-workspace"}, LaunchOptions::defaultPlatform(), {},
         QString("all.png"), false, true},
    };
    for (const auto& entry : cases) {
        const LaunchOptions options = LaunchOptions::parse(entry.arguments);
        // Names the arguments in each failure below, since all rows share the same checks.
        SCOPED_TRACE(entry.arguments.join(' ').toStdString());
        EXPECT_TRUE(options.errors.isEmpty());
        EXPECT_EQ(options.platform, entry.platform);
        EXPECT_EQ(options.simulatedMacState, entry.state);
        // Compares optionals, so no screenshot at all (nullopt) differs from a screenshot with an
        // empty path.
        EXPECT_EQ(options.screenshotPath, entry.screenshot);
        EXPECT_EQ(options.screenshotRunning, entry.running);
        EXPECT_EQ(options.screenshotWorkspace, entry.workspace);
    }
}

TEST(LaunchOptions, RefusesWhatItDoesNotUnderstand)
{
    // In turn: a missing value, an empty value after "=", an unknown option, a stray file name,
    // each screenshot mode without --screenshot, and both modes at once. The last list does name a
    // file, so it is the pair of modes that is refused.
    for (const QStringList& arguments : {QStringList{"--screenshot"}, QStringList{"--simulated-mac="},
                                         QStringList{"--fast"}, QStringList{"file.json"},
                                         QStringList{"--screenshot-running"}, QStringList{"--screenshot-workspace"},
                                         QStringList{"--screenshot", "a.png", "--screenshot-running",
                                                     "--screenshot-workspace"}})
        EXPECT_FALSE(LaunchOptions::parse(arguments).errors.isEmpty()) << arguments.join(' ').toStdString();
}

TEST(LaunchOptions, TheSimulatedMacIsTheDefaultOffTheMac)
{
#ifdef Q_OS_MACOS
    EXPECT_EQ(LaunchOptions::defaultPlatform(), Platform::host);
#else
    EXPECT_EQ(LaunchOptions::defaultPlatform(), Platform::simulatedMac);
#endif
}

} // namespace
} // namespace sandlark
