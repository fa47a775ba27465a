#pragma once

#include "platform/simulated/SimulatedMacStore.h"

#include <QByteArray>
#include <QStringList>

#include <functional>

namespace sandlark {

struct ToolOutcome {
    int status = 0;
    QByteArray standardOutput;
    QByteArray standardError;
};

// What a command needs of its device: to be in `state` (any state when empty); `action` is what the refusal
// says could not be done otherwise.
struct DeviceNeed {
    QString state;
    QString action;
};

// The developer tools of the simulated Mac (xcrun with simctl, xcodebuild, open, xcode-select, and osascript for
// the administrator prompt), answering from the store
// as the real tools answer: same arguments, same JSON shapes, non-zero statuses with messages on standard
// error. Faults armed in the state take precedence over the real behaviour.
class SimulatedTools {
public:
    // `standardInput` reads the whole of standard input; it is called only for a command that reads it.
    // `frameIntervalMs`: how often a recording grows.
    explicit SimulatedTools(SimulatedMacStore store, std::function<QByteArray()> standardInput = {},
                            int frameIntervalMs = 100);

    // `tool` is the name the program was called under: "xcrun", "xcodebuild", "open", "xcode-select" or
    // "osascript".
    ToolOutcome run(const QString& tool, const QStringList& arguments);

private:
    ToolOutcome xcrun(const QStringList& arguments);
    ToolOutcome simctl(const QStringList& arguments);
    ToolOutcome xcodebuild(const QStringList& arguments);
    ToolOutcome open(const QStringList& arguments);

    ToolOutcome list(const QStringList& arguments);
    ToolOutcome boot(const QStringList& arguments);
    ToolOutcome bootStatus(const QStringList& arguments);
    ToolOutcome openUrl(const QStringList& arguments);
    ToolOutcome location(const QStringList& arguments);
    ToolOutcome startRoute(const QString& udid, const QStringList& arguments);
    ToolOutcome keychain(const QStringList& arguments);
    ToolOutcome privacy(const QStringList& arguments);
    ToolOutcome erase(const QStringList& arguments);
    // -p prints the developer folder; -s changes it, as root only (`asAdministrator`).
    ToolOutcome xcodeSelect(const QStringList& arguments, bool asAdministrator);
    // Only the script that runs xcode-select -s with administrator privileges.
    ToolOutcome osascript(const QStringList& arguments);
    ToolOutcome io(const QStringList& arguments);
    ToolOutcome screenshot(const QString& udid, const QStringList& arguments);
    ToolOutcome recordVideo(const QString& udid, const QStringList& arguments);
    ToolOutcome statusBar(const QStringList& arguments);
    ToolOutcome openApplication(const QString& name, const QStringList& applicationArguments);

    std::optional<ToolOutcome> injectedFault(const QString& command);

    using DeviceChange = std::function<ToolOutcome(SimulatedMacState&, SimulatedDevice&)>;
    // Lets `change` act on the device `udid` in one update of the store, once simctl is present and the device
    // is as `need` says; otherwise the refusal the real tool gives.
    ToolOutcome changeDevice(const QString& udid, const DeviceNeed& need, const DeviceChange& change);
    // The same after any fault injected for `command`.
    ToolOutcome onDevice(const QString& command, const QString& udid, const DeviceNeed& need,
                         const DeviceChange& change);

    SimulatedMacStore m_store;
    std::function<QByteArray()> m_standardInput;
    int m_frameIntervalMs;
};

} // namespace sandlark
