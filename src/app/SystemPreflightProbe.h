#pragma once

#include "app/AccessibilityGrantMemory.h"
#include "app/SystemPreflightProbing.h"
#include "core/CommandRunning.h"
#include "platform/SystemInfo.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace sandlark {

// Where the developer tools are; the simulated Mac puts its own in another folder.
struct PreflightToolPaths {
    QString xcrun = QStringLiteral("/usr/bin/xcrun");
    QString xcodebuild = QStringLiteral("/usr/bin/xcodebuild");
    QString xcodeSelect = QStringLiteral("/usr/bin/xcode-select");
    // Runs the script that shows the administrator prompt.
    QString osascript = QStringLiteral("/usr/bin/osascript");
};

// Probes the Mac afresh on every call: the running macOS version, the installed Xcode, the simctl tool
// and the installed iOS runtimes, through outside commands. Every failure becomes a negative or absent
// fact; a system whose facts cannot be read at all gives only the reason. Keeps no state of its own, so calls may overlap. With a grant memory, a trusted check is remembered
// there and an untrusted one learns whether the permission was allowed before.
class SystemPreflightProbe final : public SystemPreflightProbing {
public:
    // `xcodeLocation` tells where an installed Xcode is, for when xcode-select names the Command Line Tools.
    SystemPreflightProbe(CommandRunning& runner, const SystemInfo& systemInfo, PreflightToolPaths tools = {},
                         AccessibilityGrantMemory* grants = nullptr,
                         std::function<std::optional<QString>()> xcodeLocation = {});

    Task<SetupFacts> facts(bool accessibilityTrusted, std::optional<bool> safariDeveloperFeatures) override;
    // `xcode-select -s PATH` through osascript's administrator prompt; the path goes to the script as an
    // argument and is quoted there for the shell that `do shell script` runs, never pasted into the script.
    Task<std::optional<QString>> useXcode(QString xcodePath) override;

    // osascript's arguments before the path.
    static QStringList administratorSwitchScript();

private:
    // The result of a run that started, or none when the program could not be started.
    Task<std::optional<ProcessResult>> runCommand(QString executable, QStringList arguments);
    struct SimctlFacts {
        bool available = false;
        std::optional<int> runtimeCount;
    };

    Task<std::optional<QString>> readXcodeVersion();
    // Whether simctl is there and, when it is, how many iOS runtimes it lists.
    Task<SimctlFacts> readSimctl();
    Task<bool> commandSucceeds(QString executable, QStringList arguments);
    Task<std::optional<int>> readIOSRuntimeCount();
    Task<std::optional<QString>> readDeveloperDirectory();

    CommandRunning& m_runner;
    const SystemInfo& m_systemInfo;
    PreflightToolPaths m_tools;
    AccessibilityGrantMemory* m_grants;
    std::function<std::optional<QString>()> m_xcodeLocation;
};

} // namespace sandlark
