#pragma once

#include "core/Async.h"

#include <QString>

namespace sandlark {

// Pictures and recordings of a device's screen. Every operation suspends its caller and may fail with
// SimulatorControlError for a command that failed, or with the runner's LaunchError when a program could
// not be started. The paths are written as given.
class SimulatorCapturing {
public:
    virtual ~SimulatorCapturing() = default;

    // Writes what the device shows as a PNG file.
    virtual Task<void> screenshot(QString deviceID, QString path) = 0;
    // Records the device's screen (H.264) into the file until the caller is cancelled, then returns once the
    // file is finished: the recorder is interrupted, never killed first, so that it can write the file's end.
    virtual Task<void> recordVideo(QString deviceID, QString path) = 0;
    // The status bar a screenshot for a bug report wants: 9:41, full signal, full battery.
    virtual Task<void> overrideStatusBar(QString deviceID) = 0;
    virtual Task<void> clearStatusBar(QString deviceID) = 0;
};

} // namespace sandlark
