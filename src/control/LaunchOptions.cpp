/*
 * Turns the window program's arguments into a LaunchOptions value in one pass from left to right.
 * Problems are collected in its errors instead of ending the pass, so one start can report them
 * together, and the rules between options are tested after the loop. wantsScreenshot is a
 * separate, smaller scan over the raw argv that needs no Qt object and reports no errors.
 */
#include "control/LaunchOptions.h"

#include <cstring>

namespace sandlark {

LaunchOptions::Platform LaunchOptions::defaultPlatform()
{
#ifdef Q_OS_MACOS
    return Platform::host;
#else
    return Platform::simulatedMac;
#endif
}

// Of several platform options the last one wins: "--host --simulated-mac" gives the simulated Mac.
// A state file named earlier stays set when a later option changes the platform.
LaunchOptions LaunchOptions::parse(const QStringList& arguments)
{
    LaunchOptions options;
    const QString simulatedPrefix = QStringLiteral("--simulated-mac=");
    for (qsizetype index = 0; index < arguments.size(); ++index) {
        const QString& argument = arguments[index];
        if (argument == QLatin1String("--host")) {
            options.platform = Platform::host;
        } else if (argument == QLatin1String("--simulated-mac")) {
            options.platform = Platform::simulatedMac;
        } else if (argument.startsWith(simulatedPrefix)) {
            options.platform = Platform::simulatedMac;
            // The prefix is 16 characters long, so "--simulated-mac=/tmp/state" leaves
            // "/tmp/state".
            options.simulatedMacState = argument.mid(simulatedPrefix.size());
            if (options.simulatedMacState.isEmpty())
                options.errors.append(QStringLiteral("--simulated-mac= needs a state file"));
        } else if (argument == QLatin1String("--screenshot")) {
            if (index + 1 >= arguments.size()) {
                options.errors.append(QStringLiteral("--screenshot needs a file"));
            } else {
                // Stepping the index here keeps the file name from being read as an option in the
                // next round. The next argument is taken whatever it looks like.
                options.screenshotPath = arguments[++index];
            }
        } else if (argument.startsWith(QLatin1String("--screenshot="))) {
            // Takes all that follows the first "=", so "--screenshot=a=b.png" gives "a=b.png".
            options.screenshotPath = argument.section(QLatin1Char('='), 1);
        } else if (argument == QLatin1String("--screenshot-running")) {
            options.screenshotRunning = true;
        } else if (argument == QLatin1String("--screenshot-workspace")) {
            options.screenshotWorkspace = true;
        } else {
            options.errors.append(QStringLiteral("unknown argument: %1").arg(argument));
        }
    }
    // Tested after the loop so that the order does not matter: "--screenshot-running --screenshot
    // a.png" is accepted.
    if (options.screenshotRunning && !options.screenshotPath)
        options.errors.append(QStringLiteral("--screenshot-running goes with --screenshot FILE"));
    if (options.screenshotWorkspace && !options.screenshotPath)
        options.errors.append(QStringLiteral("--screenshot-workspace goes with --screenshot FILE"));
    if (options.screenshotWorkspace && options.screenshotRunning)
        options.errors.append(QStringLiteral("--screenshot-running and --screenshot-workspace go one at a time"));
    return options;
}

QString LaunchOptions::usage()
{
    return QStringLiteral("Usage: sandlark [--host | --simulated-mac[=STATE_FILE]]\n"
                          "                [--screenshot FILE [--screenshot-running | --screenshot-workspace]]\n"
                          "  --host                      use this machine's own platform\n"
                          "  --simulated-mac[=FILE]      use the simulated Mac (state in FILE, or in the\n"
                          "                              per-user application data folder)\n"
                          "  --screenshot FILE           render the window into a PNG file after the first\n"
                          "                              setup check and device refresh, then exit\n"
                          "  --screenshot-running        ... once a workspace runs on a page, with a location\n"
                          "  --screenshot-workspace      the whole screen instead, once a workspace of three\n"
                          "                              devices runs on a page, tiled\n");
}

bool wantsScreenshot(int argc, char** argv)
{
    for (int index = 1; index < argc; ++index) {
        // 13 is the length of "--screenshot=". With the "=" compared too, "--screenshot-running"
        // alone does not count as a request for a screenshot.
        if (std::strcmp(argv[index], "--screenshot") == 0 || std::strncmp(argv[index], "--screenshot=", 13) == 0)
            return true;
    }
    return false;
}

} // namespace sandlark
