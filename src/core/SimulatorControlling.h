#pragma once

#include "core/Async.h"
#include "core/Coordinate.h"
#include "core/Route.h"
#include "core/SimulatorDevice.h"

#include <QList>

namespace sandlark {

// The simulator as the workspace sees it. Every operation suspends its caller and may fail:
// with SimulatorControlError for a command that failed or a list that could not be read, or with
// the runner's LaunchError, unchanged, when a program could not be started.
class SimulatorControlling {
public:
    virtual ~SimulatorControlling() = default;

    // The available iOS devices, in display order.
    virtual Task<QList<SimulatorDevice>> availableIOSDevices() = 0;
    // Whether the last list came from the text listing, because the JSON one was empty while the text
    // listing showed devices.
    virtual bool lastListReadFromText() const = 0;
    // Makes sure the device is booted or booting.
    virtual Task<void> boot(SimulatorDevice device) = 0;
    // Returns once the device has finished booting (booting it first if needed).
    virtual Task<void> waitUntilBooted(QString deviceID) = 0;
    // Brings the Simulator application up, showing that device.
    virtual Task<void> launchSimulator(QString deviceID) = 0;
    // Opens the address (its complete text) in the device's browser.
    virtual Task<void> openURL(QString deviceID, QString url) = 0;
    virtual Task<void> setLocation(QString deviceID, Coordinate coordinate) = 0;
    // Removes the simulated position; ends a route too.
    virtual Task<void> clearLocation(QString deviceID) = 0;
    // Moves the device along the route's waypoints at the speed (metres per second), until cleared.
    virtual Task<void> startRoute(QString deviceID, Route route, double speed) = 0;
    // Adds the certificate in the file (PEM or DER) to the booted device's trusted roots.
    virtual Task<void> addRootCertificate(QString deviceID, QString certificatePath) = 0;
    // Forgets the location permission the application was given or refused on the booted device, so that it
    // asks again.
    virtual Task<void> resetLocationPermission(QString deviceID, QString bundleIdentifier) = 0;
};

} // namespace sandlark
