#pragma once

#include "core/Coordinate.h"
#include "core/ProcessCommand.h"
#include "core/Route.h"

namespace sandlark {

// Every command line the system issues to drive the simulator, argument by argument. Building a
// command never runs it and never fails; the paths are used as given (no search, no existence check).
class SimctlCommandBuilder {
public:
    SimctlCommandBuilder(QString xcrunPath, QString openPath);

    const QString& xcrunPath() const { return m_xcrunPath; }
    const QString& openPath() const { return m_openPath; }

    ProcessCommand listAvailableDevices() const;
    // The same list as text, for when the JSON one comes back empty.
    ProcessCommand listAvailableDevicesAsText() const;
    ProcessCommand boot(const QString& deviceID) const;
    ProcessCommand bootStatus(const QString& deviceID) const;
    ProcessCommand launchSimulator(const QString& deviceID) const;
    // `url` is the address's complete text, passed on unchanged.
    ProcessCommand openURL(const QString& deviceID, const QString& url) const;
    ProcessCommand setLocation(const QString& deviceID, const Coordinate& coordinate) const;
    // Ends a route too.
    ProcessCommand clearLocation(const QString& deviceID) const;
    // Moves the device along the waypoints: "location", deviceID, "start", then "--speed=<m/s>" and
    // "--distance=<m>" or "--interval=<s>" when given, then one "<lat>,<lon>" argument per waypoint.
    ProcessCommand startRoute(const QString& deviceID, const Route& route, std::optional<double> speed,
                              std::optional<RouteUpdateSpacing> spacing) const;

    // Adds the certificate in the file (PEM or DER) to the device's trusted roots.
    ProcessCommand addRootCertificate(const QString& deviceID, const QString& certificatePath) const;
    // Forgets the location permission the application with that bundle identifier was given or refused.
    ProcessCommand resetLocationPermission(const QString& deviceID, const QString& bundleIdentifier) const;
    ProcessCommand screenshot(const QString& deviceID, const QString& path) const;
    // Asks to be ended with an interrupt, which finishes the file.
    ProcessCommand recordVideo(const QString& deviceID, const QString& path) const;
    // 9:41, Wi-Fi and cellular at full strength, a full, charged battery.
    ProcessCommand overrideStatusBar(const QString& deviceID) const;
    ProcessCommand clearStatusBar(const QString& deviceID) const;

    bool operator==(const SimctlCommandBuilder&) const = default;

private:
    ProcessCommand xcrun(QStringList arguments) const;

    QString m_xcrunPath;
    QString m_openPath;
};

} // namespace sandlark
