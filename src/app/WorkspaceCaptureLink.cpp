/*
 * Tells the capture what the workspace knows of a device and ends a recording when the workspace
 * goes idle. Both functions read the coordinator through its getters and hold no state of their
 * own.
 */
#include "app/WorkspaceCaptureLink.h"

#include "app/WorkspaceCapture.h"
#include "app/WorkspaceCoordinator.h"

namespace sandlark {

namespace {

std::optional<QString> locationText(const WorkspaceCoordinator& coordinator, const QString& deviceID) {
    // A route on this device comes first, since it moves the device away from the place last sent.
    if (const std::optional<RouteRun>& run = coordinator.activeRoute(); run && run->runsOn(deviceID)) {
        QString text = QStringLiteral("Route of %1 waypoints at %2 m/s")
                           .arg(run->route.waypoints.size())
                           .arg(CoordinateFormatter::decimalString(run->metresPerSecond));
        if (const std::optional<Coordinate>& position = coordinator.routePosition())
            text += QStringLiteral(", near %1").arg(CoordinateFormatter::coordinatePair(*position));
        return text;
    }
    // The recent places are not kept per device, so this entry may have been sent to another one.
    if (coordinator.recents().isEmpty())
        return std::nullopt;
    const StoredLocation& last = coordinator.recents().first();
    QString text = CoordinateFormatter::coordinatePair(last.coordinate);
    if (!last.name.isEmpty())
        text += QStringLiteral(" (%1)").arg(last.name);
    return text + QStringLiteral(", the place last sent");
}

} // namespace

QList<CaptureSubject> workspaceCaptureSubjects(const WorkspaceCoordinator& coordinator,
                                               const std::optional<QString>& deviceID) {
    const std::optional<SimulatorDevice> workspaceDevice = coordinator.selectedDevice();
    std::optional<SimulatorDevice> device = workspaceDevice;
    if (deviceID) {
        // An unknown UDID leaves the device empty and gives an empty list, not the workspace's
        // device in its place.
        device.reset();
        for (const SimulatorDevice& listed : coordinator.devices()) {
            if (listed.udid == *deviceID)
                device = listed;
        }
    }
    if (!device)
        return {};
    CaptureSubject subject{*device, std::nullopt, std::nullopt, locationText(coordinator, device->udid)};
    // Asking for the workspace's device by its UDID gives the same details as asking without one.
    if (workspaceDevice && workspaceDevice->udid == device->udid) {
        if (coordinator.activeURL())
            subject.address = coordinator.activeURL()->text();
        if (coordinator.inspectedPage())
            subject.pageTitle = coordinator.inspectedPage()->title;
    }
    return {subject};
}

void stopRecordingWhenWorkspaceStops(WorkspaceCoordinator& coordinator, WorkspaceCapture& capture) {
    // With capture as the context object the connection ends when either side is destroyed. A
    // restart passes through idle as well, so it also ends a recording.
    QObject::connect(&coordinator, &WorkspaceCoordinator::phaseChanged, &capture, [&coordinator, &capture] {
        if (coordinator.phase() == WorkspacePhase::idle)
            capture.requestStopRecording();
    });
}

} // namespace sandlark
