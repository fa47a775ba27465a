#pragma once

#include "app/AccessibilityGrantMemory.h"
#include "app/SystemPreflightProbing.h"
#include "core/CommandRunning.h"
#include "platform/SystemInfo.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace sandlark {

// Where the developer tools are; the simulated Mac puts its own in another folder.
struct PreflightToolPaths {
    QString xcrun = QStringLiteral("/usr/bin/xcrun");
    QString xcodebuild = QStringLiteral("/usr/bin/xcodebuild");
};

// Probes the Mac afresh on every call: the running macOS version, the installed Xcode, the simctl tool
// and the installed iOS runtimes, through outside commands. Every failure becomes a negative or absent
// fact; a system whose facts cannot be read at all gives only the reason. Keeps no state of its own, so calls may overlap. With a grant memory, a trusted check is remembered
// there and an untrusted one learns whether the permission was allowed before.
class SystemPreflightProbe final : public SystemPreflightProbing {
public:
    SystemPreflightProbe(CommandRunning& runner, const SystemInfo& systemInfo, PreflightToolPaths tools = {},
                         AccessibilityGrantMemory* grants = nullptr);

    Task<SetupFacts> facts(bool accessibilityTrusted, std::optional<bool> safariDeveloperFeatures) override;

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

    CommandRunning& m_runner;
    const SystemInfo& m_systemInfo;
    PreflightToolPaths m_tools;
    AccessibilityGrantMemory* m_grants;
};

} // namespace sandlark
