#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace sandlark {

// How the application was asked to run: on the real platform of this machine ("--host") or on the
// simulated Mac ("--simulated-mac[=STATE_FILE]"), and whether to render the window into a PNG file and
// exit ("--screenshot FILE"), idle or once a workspace runs with a location ("--screenshot-running"), or
// the whole screen once a workspace of three devices runs ("--screenshot-workspace").
struct LaunchOptions {
    enum class Platform { host, simulatedMac };

    Platform platform = defaultPlatform();
    // The simulated Mac's state file; empty means the default (see simulatedMacStatePath).
    QString simulatedMacState;
    std::optional<QString> screenshotPath;
    // The screenshot shows a workspace started on a page, with a location set on its device.
    bool screenshotRunning = false;
    // The screenshot is of the whole screen, the Simulator and inspector windows shown, once a workspace of
    // the first three listed devices runs on a page.
    bool screenshotWorkspace = false;
    // What could not be understood; the application refuses to start with these.
    QStringList errors;

    // The real platform on macOS, the simulated Mac everywhere else.
    static Platform defaultPlatform();
    // Reads the arguments after the program name; unknown arguments are errors.
    static LaunchOptions parse(const QStringList& arguments);
    static QString usage();

    bool operator==(const LaunchOptions&) const = default;
};

// Whether the arguments ask for a screenshot (read before the application object exists).
bool wantsScreenshot(int argc, char** argv);

} // namespace sandlark
