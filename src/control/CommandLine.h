#pragma once

#include "control/ControlRequest.h"
#include "control/LaunchOptions.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace sandlark {

// The program's arguments, read before any application object exists (so that --help, --version and
// usage errors need no display):
//
//   sandlark [PLATFORM OPTIONS] [--screenshot FILE]      open the window
//   sandlark [PLATFORM OPTIONS] sandlark://start?...     open the window and ask to start as the link says
//   sandlark [PLATFORM OPTIONS] COMMAND [ARGUMENTS]      drive the workspace (see usage())
struct CommandLine {
    enum class Action { launch, help, version, command, diagnose };
    // What `diagnose` writes, and where.
    struct Diagnose {
        // None: standard output.
        std::optional<QString> output;
        bool withTitles = false;
    };

    Action action = Action::launch;
    // The platform (also for an instance that `start` launches) and the screenshot.
    LaunchOptions launch;
    // command: what to send; launch: the link to confirm, as a link request.
    std::optional<ControlRequest> request;
    // Print the outcome as one JSON object.
    bool json = false;
    // Usage errors: the program prints them with the synopsis and exits 2.
    QStringList errors;
    // diagnose: its options.
    Diagnose diagnose;
    // help: the command whose page to show (none: the whole help).
    std::optional<QString> helpTopic;

    static CommandLine parse(const QStringList& arguments);
    static QString usage();
    // The first lines of the usage and where the rest is: what follows a usage error, which stays in sight.
    static QString synopsis();
    // What --help shows: the command's own page, or the whole help.
    QString help() const;

    // The arguments that open a window on the same platform (for `start` when none runs).
    QStringList windowArguments() const;
};

// The arguments after the program name, decoded as the system passes them.
QStringList programArguments(int argc, char** argv);

} // namespace sandlark
