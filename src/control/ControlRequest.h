#pragma once

#include "core/Coordinate.h"
#include "core/Project.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace sandlark {

// What a client asks the running instance to do.
enum class ControlCommand {
    start,
    reload,
    stop,
    status,
    devices,
    // The saved projects.
    projects,
    check,
    locationSet,
    locationClear,
    locationRoute,
    // A screenshot of each workspace device (or the named one); a recording started or stopped.
    capture,
    recordStart,
    recordStop,
    // Local development: the development certificates and Safari's location permission.
    certificateAdd,
    certificateList,
    certificateRemove,
    resetPermissions,
    // A sandlark:// link handed on by a second launch: the window asks before it starts.
    link,
    // A second launch without a command: bring the window forward.
    show,
    // Close the window as the menu's Quit does.
    quit,
    // Stop the run under way at once, as the Stop button does (a command's Ctrl-C).
    cancelRun,
};

// "start", "location-set", ... as the messages name them.
QString rawValue(ControlCommand command);
std::optional<ControlCommand> controlCommandFromRawValue(const QString& rawValue);

// One command with its arguments. Which members a command uses: start (device or devices, url), reload (url),
// location set (coordinate, device, devices, allDevices), location clear (device, devices, allDevices),
// location route (file, speed, device, devices, allDevices),
// capture and record start (device, file: the folder to save in instead of the capture folder), link (url:
// the whole link), start also (waitForServer), certificate add (file, device), certificate remove (name: a
// fingerprint or a subject), reset-permissions (device). The others take none.
struct ControlRequest {
    ControlCommand command = ControlCommand::status;
    // A UDID or a device name.
    std::optional<QString> device;
    // As typed: the instance normalizes it as the address field does.
    std::optional<QString> url;
    std::optional<Coordinate> coordinate;
    // The route file, or the folder a capture goes to; the whole path.
    std::optional<QString> file;
    // Metres per second.
    std::optional<double> speed;
    // Whether a start waits for a server on this machine; none: as the settings say.
    std::optional<bool> waitForServer = std::nullopt;
    std::optional<QString> name = std::nullopt;
    // start: the saved project to start, by name; or a project read from a file, which is saved (under
    // its name, replacing one of that name) and started. The url and device given beside it win.
    std::optional<QString> project = std::nullopt;
    std::optional<Project> projectData = std::nullopt;
    // The location commands and start: several devices by UDID or name (one goes in `device`); the location
    // commands also every device of the workspace. Neither beside `device`.
    QStringList devices = {};
    bool allDevices = false;

    bool operator==(const ControlRequest&) const = default;
};

// The message, "version" included.
QJsonObject toJson(const ControlRequest& request);
// Checks the version, the command and every member's type and range; unknown members are ignored.
// Throws ControlProtocolError.
ControlRequest controlRequestFromJson(const QJsonObject& message);

// Whether the coordinate is on the globe: latitude -90 to 90, longitude -180 to 180, both finite.
bool isValidCoordinate(const Coordinate& coordinate);

} // namespace sandlark
