#pragma once

#include "core/CommandRunning.h"
#include "core/SimctlCommandBuilder.h"
#include "core/SimulatorControlError.h"
#include "core/SimulatorCapturing.h"
#include "core/SimulatorControlling.h"

#include <QThreadPool>

namespace sandlark {

// The simulator driven through `xcrun simctl` and `open`: one command per operation, no retries, no
// state of its own but whether the last device list came from the text listing. A command that exits with a
// non-zero status fails with commandFailed; the only failure tolerated is booting a device that is already booted
// or still booting. Some Xcode versions print an empty JSON device list while the text listing shows the devices:
// the text listing is read then.
class SimctlService final : public SimulatorControlling, public SimulatorCapturing {
public:
    // The scheduler is the UI thread's: the device list is parsed off it.
    SimctlService(CommandRunning& runner, SimctlCommandBuilder builder, Scheduler& scheduler);

    Task<QList<SimulatorDevice>> availableIOSDevices() override;
    Task<void> boot(SimulatorDevice device) override;
    Task<void> waitUntilBooted(QString deviceID) override;
    Task<void> launchSimulator(QString deviceID) override;
    Task<void> openURL(QString deviceID, QString url) override;
    Task<void> setLocation(QString deviceID, Coordinate coordinate) override;
    Task<void> clearLocation(QString deviceID) override;
    Task<void> startRoute(QString deviceID, Route route, double speed) override;
    bool lastListReadFromText() const override { return m_listReadFromText; }
    Task<void> addRootCertificate(QString deviceID, QString certificatePath) override;
    Task<void> resetLocationPermission(QString deviceID, QString bundleIdentifier) override;

    Task<void> screenshot(QString deviceID, QString path) override;
    Task<void> recordVideo(QString deviceID, QString path) override;
    Task<void> overrideStatusBar(QString deviceID) override;
    Task<void> clearStatusBar(QString deviceID) override;

private:
    Task<ProcessResult> run(ProcessCommand command);
    Task<void> runIgnoringOutput(ProcessCommand command);
    // The text listing's devices; none when it cannot be read.
    Task<QList<SimulatorDevice>> textListedDevices();

    CommandRunning& m_runner;
    const SimctlCommandBuilder m_builder;
    Scheduler& m_scheduler;
    bool m_listReadFromText = false;
    // Parses device lists (waits for one in progress when destroyed).
    QThreadPool m_parser;
};

} // namespace sandlark
